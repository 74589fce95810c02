#pragma once

#include "DspMath.h"
#include "Float4.h"
#include "Ramp.h"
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
// with optional spillover of tails.
//
// In parallel both slots get the input and each slot's dry part counts half, so the input
// reaches the output once; in series slot B gets slot A's panned output. Under master bypass the
// input passes at unity and the slots take no new input: with spillover on, their echoes ring on
// and drain away within the spillover tail time, and fade back in over the fade-in time on
// release; with spillover off they stop. The master level, the routing and the bypass move over
// short ramps, so no change steps the output.
class VexilEngine
{
public:
    VexilEngine();

    void Init(float sampleRate);
    // The two times are the spillover fade-in (5 to 1000 ms) and tail drain (500 to 10000 ms).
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
    void FollowSettings();
    void HoldTailsUnderBypass();
    void ProcessSteady(float inL, float inR, float& outL, float& outR);
    void ProcessMoving(float inL, float inR, float& outL, float& outR);

    float sampleRate = 48000.0f;
    bool spillover = true;
    float spillFadeInMs = 80.0f;
    float spillTailMs = 800.0f;
    VexilSlot slotA, slotB;
    float panA = 0.5f, panB = 0.5f;
    PanGains gainsA, gainsB;

    QueltCore_DSP::Ramp master;   // the master level heard
    QueltCore_DSP::Ramp series;   // 0 parallel, 1 series
    QueltCore_DSP::Ramp engaged;  // 1 playing, 0 bypassed
    bool bypassed = false;
    float seenLevel = 1.0f;       // the settings as last followed
    int seenRouting = 0;
    int levelRampSamples = 960;   // 20 ms
    int bypassRampSamples = 240;  // 5 ms
    bool fresh = true;            // Init ran and nothing has been played since
    bool steady = false;          // nothing moved in the last sample and nothing will until a setting changes
    float steadyPanA = 0.5f, steadyPanB = 0.5f;   // the pan settings steady holds for
};

// Per sample, so inline: the processor's loop then calls only the slots' delay engines.
VEXIL_ALWAYS_INLINE void VexilEngine::ProcessSteady(float inL, float inR, float& outL, float& outR)
{
    const float level = master.Value();
    float aL, aR, bL, bR;
    if (series.Value() <= 0.0f)
    {
        slotA.Process(inL, inR, 0.5f, aL, aR);
        slotB.Process(inL, inR, 0.5f, bL, bR);
        outL = (aL * gainsA.left + bL * gainsB.left) * level;
        outR = (aR * gainsA.right + bR * gainsB.right) * level;
        return;
    }
    slotA.Process(inL, inR, 1.0f, aL, aR);
    slotB.Process(aL * gainsA.left, aR * gainsA.right, 1.0f, bL, bR);
    outL = bL * gainsB.left * level;
    outR = bR * gainsB.right * level;
}

inline void VexilEngine::Process(float inL, float inR, float& outL, float& outR)
{
    // A host sample that is not a number would stay in the feedback lines for good.
    if (! QueltCore_DSP::IsFiniteSample(inL))
        inL = 0.0f;
    if (! QueltCore_DSP::IsFiniteSample(inR))
        inR = 0.0f;

    if (fresh || masterLevel != seenLevel || routing != seenRouting || masterBypass != bypassed)
        FollowSettings();

    if (steady && slotA.Params().pan == steadyPanA && slotB.Params().pan == steadyPanB)
        ProcessSteady(inL, inR, outL, outR);
    else
        ProcessMoving(inL, inR, outL, outR);
}

} // namespace vexildelay
