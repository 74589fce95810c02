#include "VexilSlot.h"

#include <algorithm>

#include "DspMath.h"

namespace vexildelay
{

void VexilSlot::Init(float rate)
{
    sampleRate = rate;
    delay.Init(rate);
    octave.Init(rate);
    octFeedbackSample = 0.0f;
    // Everything was just reset: push the whole stored record again.
    PushParams(params);
}

void VexilSlot::UpdateParams(const SlotParams& p)
{
    // Every setter is idempotent, so an unchanged record has nothing to say.
    if (p == params)
        return;
    PushParams(p);
}

void VexilSlot::PushParams(const SlotParams& p)
{
    params = p;

    // SetAlgo runs before SetTailTime: an algorithm change rings out with the previous block's tail.
    delay.SetAlgo(static_cast<DelayEngine::Algo>(std::clamp(p.algo, 0, DelayEngine::kNumAlgos - 1)));
    delay.SetTimeV01(p.time);
    delay.SetSubdiv(static_cast<std::uint8_t>(p.subdiv));
    delay.SetFeedback(p.feedback);
    delay.SetModRate(p.modRate);
    delay.SetModDepth(p.modDepth);
    delay.SetWetLevel(p.wet);
    delay.SetDryLevel(p.dry);
    delay.SetTone(p.tone);
    delay.SetLowCut(p.lowCut);
    delay.SetHighCut(p.highCut);
    delay.SetTailTime(p.tail);
    delay.SetActive(p.enabled);
    delay.SetPingPong(p.pingPong ? 1.0f : 0.0f);
    delay.SetReverse(p.reverse ? 1.0f : 0.0f);
    delay.SetDuck(p.duck);
    delay.SetPitch(p.pitch);
    delay.SetDensity(p.density);
    delay.SetPattern(p.pattern);
    delay.SetSweep(p.sweep);
    delay.SetSaturation(p.saturation);
    delay.SetSubdivB(static_cast<std::uint8_t>(p.subdivB));
    delay.SetFeedbackB(p.feedbackB);
    delay.SetDelayMix(p.delayMix);
    delay.SetFilter(p.filter);
    delay.SetOutput(p.output);

    // A voice switched on starts from silence instead of replaying what it held when it went off.
    if (p.octEnabled && ! octave.enabled)
        octave.Clear();
    octave.enabled = p.octEnabled;
    octave.mode = p.octMode > 0 ? 1 : 0;
    octave.level = QueltCore_DSP::Clamp01(p.octLevel);
    octave.dry = QueltCore_DSP::Clamp01(p.octDry);
    octave.feedbackGain = 1.5f * QueltCore_DSP::Clamp01(p.octFeedback);
}

void VexilSlot::Process(float inL, float inR, float& outL, float& outR)
{
    if (! params.enabled)
    {
        float tailL = 0.0f, tailR = 0.0f;
        if (delay.BypassTailCount() > 0)
            delay.ProcessBypassTail(tailL, tailR);
        outL = inL + tailL;
        outR = inR + tailR;
        octFeedbackSample = 0.0f;
        return;
    }

    float xL = inL, xR = inR;
    if (params.octEnabled)
        octave.Process(inL, inR, octFeedbackSample, xL, xR);
    delay.Process(xL, xR, outL, outR);

    // The wet share of this sample, measured against what the delay was fed, is shifted again by
    // the next sample's octave voice.
    const float g = delay.DryGain();
    octFeedbackSample = ((outL - g * xL) + (outR - g * xR)) * 0.5f;
}

} // namespace vexildelay
