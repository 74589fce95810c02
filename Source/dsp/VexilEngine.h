#pragma once

#include "VexilSlot.h"

namespace vexildelay
{

// Equal-power pan gains of one slot, recomputed only when the smoothed position moves.
struct PanGains
{
    float position = -1.0f;
    float left = 1.0f;
    float right = 1.0f;

    void Update(float smoothedPosition);
};

// The two slots in parallel or in series, their pans, the master level, and the master bypass
// with optional spillover of the tails of switched-off slots.
class VexilEngine
{
public:
    VexilEngine();

    void Init(float sampleRate);
    void SetSpillover(bool on, float fadeInMs, float tailMs);
    void Process(float inL, float inR, float& outL, float& outR);

    // A mono source into a stereo output: ping-pong then starts on the left (DelayEngine).
    void SetMonoSource(bool on)
    {
        slotA.SetMonoSource(on);
        slotB.SetMonoSource(on);
    }

    VexilSlot& SlotA() { return slotA; }
    VexilSlot& SlotB() { return slotB; }
    float PanA() const { return panA; }
    float PanB() const { return panB; }
    bool Spillover() const { return spillover; }

    // Written by the processor once per block.
    int routing = 0;            // 0 parallel, 1 series
    bool masterBypass = false;
    float masterLevel = 1.0f;   // linear, 0..2

private:
    void ProcessBypassed(float inL, float inR, float& outL, float& outR);

    float sampleRate = 48000.0f;
    bool spillover = true;
    VexilSlot slotA, slotB;
    float panA = 0.5f, panB = 0.5f;
    PanGains gainsA, gainsB;
};

} // namespace vexildelay
