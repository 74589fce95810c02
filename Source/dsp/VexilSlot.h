#pragma once

#include "DelayEngine.h"
#include "OctaveProcessor.h"
#include "SlotParams.h"

namespace vexildelay
{

// One delay slot: the octave voice ahead of the algorithm host, the on/off switch with its
// ring-out tail, and the octave feedback send.
class VexilSlot
{
public:
    void Init(float sampleRate);
    void UpdateParams(const SlotParams& p);
    void Process(float inL, float inR, float& outL, float& outR);
    void SetMonoSource(bool on) { delay.SetMonoSource(on); }

    const SlotParams& Params() const { return params; }
    DelayEngine& Delay() { return delay; }
    const DelayEngine& Delay() const { return delay; }
    const orvikoctave::OctaveProcessor& Octave() const { return octave; }
    float OctaveFeedbackSample() const { return octFeedbackSample; }

private:
    void PushParams(const SlotParams& p);

    float sampleRate = 48000.0f;
    SlotParams params;
    DelayEngine delay;
    orvikoctave::OctaveProcessor octave;
    float octFeedbackSample = 0.0f;
};

} // namespace vexildelay
