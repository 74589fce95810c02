#include "VexilSlot.h"

#include <algorithm>

#include "DspMath.h"
#include "TempoSync.h"

namespace vexildelay
{
using QueltCore_DSP::Clamp01;

void VexilSlot::Init(float rate)
{
    sampleRate = rate;
    rampSamples = static_cast<int>(0.02f * rate + 0.5f);
    delay.Init(rate);
    octave.Init(rate);
    octFeedbackSample = 0.0f;
    on.Reset(1.0f);
    octaveOn.Reset(0.0f);
    octaveLevel.Reset(octave.level);
    octaveDry.Reset(octave.dry);
    octaveFeedback.Reset(octave.feedbackGain);
    fresh = true;
    octaveSilent = false;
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
    if (const float quarterMs = p.sync ? QuarterNoteMs(p.hostBpm) : 0.0f; quarterMs > 0.0f)
        delay.SetSyncedTime(quarterMs);
    else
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

    const int ramp = fresh ? 0 : rampSamples;

    // A slot coming on from fully off starts its voice from silence, not from what it held.
    const bool wasOff = on.Value() <= 0.0f && ! on.Moving();
    on.SetTarget(p.enabled ? 1.0f : 0.0f, ramp);
    if (p.enabled && wasOff)
    {
        octave.Clear();
        octFeedbackSample = 0.0f;
    }

    octave.mode = p.octMode > 0 ? 1 : 0;
    octaveLevel.SetTarget(Clamp01(p.octLevel), ramp);
    octaveDry.SetTarget(Clamp01(p.octDry), ramp);
    octaveFeedback.SetTarget(1.5f * Clamp01(p.octFeedback), ramp);
    octave.level = octaveLevel.Value();
    octave.dry = octaveDry.Value();
    octave.feedbackGain = octaveFeedback.Value();

    // A voice switched on starts from silence instead of replaying what it held when it went off;
    // one switched off fades out and stops once it is silent (see Process).
    if (p.octEnabled && ! octave.enabled)
    {
        octave.Clear();
        octave.enabled = true;
    }
    octaveOn.SetTarget(p.octEnabled ? 1.0f : 0.0f, ramp);
    if (! p.octEnabled && ! octaveOn.Moving())
        octave.enabled = false;
}

// The voice reads its settings directly; while a ramp moves they follow it sample by sample.
void VexilSlot::FollowOctaveSettings()
{
    octave.level = octaveLevel.Next();
    octave.dry = octaveDry.Next();
    octave.feedbackGain = octaveFeedback.Next();
}

void VexilSlot::ProcessAny(float inL, float inR, float dryShare, float& outL, float& outR)
{
    fresh = false;
    const float a = on.Next();
    if (a <= 0.0f)
    {
        // Off: the input passes, plus the ring-out tail while it lasts.
        float tailL = 0.0f, tailR = 0.0f;
        if (delay.BypassTailCount() > 0)
            delay.ProcessBypassTail(tailL, tailR);
        else
            delay.Idle();
        outL = inL * dryShare + tailL;
        outR = inR * dryShare + tailR;
        octFeedbackSample = 0.0f;
        return;
    }

    // Forgotten lines (a drain under master bypass ended) and silence coming in: nothing to play
    // and nothing to keep running; the voice forgets what it held too.
    if (delay.Silent() && inL == 0.0f && inR == 0.0f && a >= 1.0f && ! octaveOn.Moving())
    {
        if (! octaveSilent)
        {
            octave.Clear();
            octaveSilent = true;
        }
        delay.Idle();
        outL = outR = 0.0f;
        octFeedbackSample = 0.0f;
        return;
    }

    float xL = inL, xR = inR;
    if (octave.enabled)
    {
        octaveSilent = false;
        if (octaveLevel.Moving() || octaveDry.Moving() || octaveFeedback.Moving())
            FollowOctaveSettings();
        float vL, vR;
        octave.Process(inL, inR, octFeedbackSample, vL, vR);
        const float share = octaveOn.Next();
        if (share >= 1.0f)
        {
            xL = vL;
            xR = vR;
        }
        else
        {
            xL = inL + (vL - inL) * share;
            xR = inR + (vR - inR) * share;
            if (share <= 0.0f)
                octave.enabled = false;
        }
    }

    if (a >= 1.0f)
    {
        // The wet share of this sample, measured against what the delay was fed, is shifted again
        // by the next sample's octave voice.
        const float g = delay.Process(xL, xR, dryShare, outL, outR);
        octFeedbackSample = ((outL - g * xL) + (outR - g * xR)) * 0.5f;
    }
    else
    {
        // Switching on or off: the delay's input fades in or out (so no step is recorded), and the
        // dry path crosses over between the plain input and the slot's own dry signal.
        float wetL, wetR;
        if (params.enabled)
            delay.ProcessWetPart(xL * a, xR * a, wetL, wetR);
        else
            delay.ProcessBypassTail(xL * a, xR * a, wetL, wetR);
        const float g = delay.DryGain() * a;
        outL = dryShare * (inL * (1.0f - a) + xL * g) + wetL;
        outR = dryShare * (inR * (1.0f - a) + xR * g) + wetR;
        octFeedbackSample = (wetL + wetR) * 0.5f;
    }
}

} // namespace vexildelay
