#pragma once

#include "DelayEngine.h"
#include "OctaveProcessor.h"
#include "Ramp.h"
#include "SlotParams.h"

namespace vexildelay
{

// One delay slot: the octave voice ahead of the algorithm host, the on/off switch with its
// ring-out tail, and the octave feedback send. Switching the slot or its octave voice on or off,
// and the octave levels, move over 20 ms.
class VexilSlot
{
public:
    void Init(float sampleRate);
    void UpdateParams(const SlotParams& p);

    void Process(float inL, float inR, float& outL, float& outR) { Process(inL, inR, 1.0f, outL, outR); }
    // dryShare scales the slot's dry part, including the input a switched-off slot passes.
    void Process(float inL, float inR, float dryShare, float& outL, float& outR)
    {
        // The two usual states inline, exactly as ProcessAny plays them: switched on without the
        // octave voice, and switched off with the tail over.
        if (! fresh && ! on.Moving() && ! octave.enabled)
        {
            if (on.Value() >= 1.0f && ! delay.Silent())
            {
                const float g = delay.Process(inL, inR, dryShare, outL, outR);
                octFeedbackSample = ((outL - g * inL) + (outR - g * inR)) * 0.5f;
                return;
            }
            if (on.Value() <= 0.0f && delay.BypassTailCount() <= 0)
            {
                delay.Idle();
                outL = inL * dryShare + 0.0f;
                outR = inR * dryShare + 0.0f;
                octFeedbackSample = 0.0f;
                return;
            }
        }
        ProcessAny(inL, inR, dryShare, outL, outR);
    }
    void SetMonoSource(bool mono) { delay.SetMonoSource(mono); }

    const SlotParams& Params() const { return params; }
    DelayEngine& Delay() { return delay; }
    const DelayEngine& Delay() const { return delay; }
    const orvikoctave::OctaveProcessor& Octave() const { return octave; }
    float OctaveFeedbackSample() const { return octFeedbackSample; }

private:
    void ProcessAny(float inL, float inR, float dryShare, float& outL, float& outR);
    void PushParams(const SlotParams& p);
    void FollowOctaveSettings();

    float sampleRate = 48000.0f;
    SlotParams params;
    DelayEngine delay;
    orvikoctave::OctaveProcessor octave;
    float octFeedbackSample = 0.0f;

    QueltCore_DSP::Ramp on;           // 1 switched on, 0 off
    QueltCore_DSP::Ramp octaveOn;     // the octave voice's share of what the delay hears
    QueltCore_DSP::Ramp octaveLevel;
    QueltCore_DSP::Ramp octaveDry;
    QueltCore_DSP::Ramp octaveFeedback;
    int rampSamples = 960;            // 20 ms
    bool fresh = true;                // Init ran and nothing has been played since
    bool octaveSilent = false;        // the voice was cleared for silence and has not run since
};

} // namespace vexildelay
