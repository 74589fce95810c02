#include "VexilSlot.h"

#include <algorithm>

namespace vexildelay
{

void VexilSlot::Init(float rate)
{
    sampleRate = rate;
    delay.Init(rate);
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

    // The octave voice is not built yet; the slot's input reaches the delay unchanged.
    const float xL = inL, xR = inR;
    delay.Process(xL, xR, outL, outR);

    // The wet share of this sample feeds the next sample's octave voice.
    const float g = delay.DryGain();
    octFeedbackSample = ((outL - g * xL) + (outR - g * xR)) * 0.5f;
}

} // namespace vexildelay
