#include "DelayEngine.h"

#include <algorithm>
#include <cmath>

#include "DspMath.h"

namespace vexildelay
{
using namespace QueltCore_DSP;

void DelayEngine::Init(float rate)
{
    sampleRate = rate;
    ForEachAlgo([rate](auto& a) { a.Init(rate); });

    duckEnv = 0.0f;
    duckAttack = Clamp01(1.0f - std::exp(-200.0f / rate));
    duckRelease = Clamp01(1.0f - std::exp(-5.0f / rate));
    duckAmount = 0.0f;
    wetLevel = 0.5f;
    dryLevel = 1.0f;
    lowCutL = lowCutR = OnePole { 0.0f, OnePoleCoef(20.0f, rate) };
    highCutL = highCutR = OnePole { 0.0f, OnePoleCoef(20000.0f, rate) };
    baseTimeMs = 400.0f;
    timeChangeHold = static_cast<int>(0.15f * rate);
    samplesSinceTimeChange = timeChangeHold;
    subdiv = 2;
    subdivB = 3;
    timeMs = 400.0f;
    timeBMs = 400.0f;
    algo = Digital;
    prevAlgo = Digital;
    xfade = 1.0f;
    xfadeStep = 1.0f / (0.04f * rate);
    prevTailCount = 0;
    active = true;
    pingPong = false;
    tailSamples = 0;
    bypassTailCount = 0;

    PushTime(false);
    PushOneSided();
}

void DelayEngine::SetAlgo(Algo a)
{
    if (a >= kNumAlgos || a == algo)
        return;
    prevAlgo = algo;
    algo = a;
    xfade = 0.0f;
    prevTailCount = tailSamples;
}

void DelayEngine::SetTimeV01(float v)
{
    const float ms = 20.0f * std::pow(100.0f, Clamp01(v));
    if (ms == baseTimeMs)
        return;

    // Small knob moves glide; a big step may jump, but not while the knob is still being turned.
    const float old = baseTimeMs;
    const bool immediate = std::fabs(ms - old) > 0.06f * old && samplesSinceTimeChange >= timeChangeHold;
    samplesSinceTimeChange = 0;
    baseTimeMs = ms;
    PushTime(immediate);
}

void DelayEngine::SetTapMs(float ms)
{
    ms = Clamp(ms, 20.0f, 2000.0f);
    if (ms == baseTimeMs)
        return;
    baseTimeMs = ms;
    PushTime(true);
}

void DelayEngine::SetSubdiv(std::uint8_t s)
{
    if (s > 9 || s == subdiv)
        return;
    subdiv = s;
    PushTime(true);
}

void DelayEngine::SetSubdivB(std::uint8_t s)
{
    if (s > 9 || s == subdivB)
        return;
    subdivB = s;
    PushTime(true);
}

void DelayEngine::PushTime(bool immediate)
{
    timeMs = Clamp(kSubdivMult[subdiv < 10 ? subdiv : 0] * baseTimeMs, 20.0f, 2000.0f);
    digital.SetTimeMs(timeMs, immediate);
    bbd.SetTimeMs(timeMs, immediate);
    tape.SetTimeMs(timeMs, immediate);

    timeBMs = Clamp(kSubdivMult[subdivB < 10 ? subdivB : 0] * baseTimeMs, 20.0f, 2000.0f);
    vintage.SetTimeMs(timeMs, immediate);
    vintage.SetTimeBMs(timeBMs, immediate);

    granular.SetTimeMs(timeMs);
    multitap.SetTimeMs(timeMs, immediate);
    band.SetTimeMs(timeMs, immediate);
    lofi.SetTimeMs(timeMs, immediate);
    swell.SetTimeMs(timeMs, immediate);
}

void DelayEngine::SetWetLevel(float v) { wetLevel = Clamp01(v); }
void DelayEngine::SetDryLevel(float v) { dryLevel = Clamp01(v); }
void DelayEngine::SetDuck(float v) { duckAmount = Clamp01(v); }

void DelayEngine::SetLowCut(float v)
{
    const float c = OnePoleCoef(20.0f * std::pow(50.0f, Clamp01(v)), sampleRate);
    lowCutL.coef = lowCutR.coef = c;
}

void DelayEngine::SetHighCut(float v)
{
    const float c = OnePoleCoef(20000.0f * std::pow(0.025f, Clamp01(v)), sampleRate);
    highCutL.coef = highCutR.coef = c;
}

void DelayEngine::SetTailTime(float v) { tailSamples = static_cast<int>(Clamp01(v) * 10.0f * sampleRate); }

void DelayEngine::SetMonoSource(bool on)
{
    monoSource = on;
    PushOneSided();
}

// The single-head tape spreads a one-sided input over both sides, which would undo the one-sided
// feed of a mono source's ping-pong.
void DelayEngine::PushOneSided()
{
    tape.SetKeepOneSided(monoSource && pingPong);
}

void DelayEngine::SetActive(bool on)
{
    if (on == active)
        return;
    active = on;
    bypassTailCount = on ? 0 : tailSamples;
}

void DelayEngine::SetFeedback(float v) { ForEachAlgo([v](auto& a) { a.SetFeedback(v); }); }
void DelayEngine::SetModRate(float v) { ForEachAlgo([v](auto& a) { a.SetModRate(v); }); }
void DelayEngine::SetModDepth(float v) { ForEachAlgo([v](auto& a) { a.SetModDepth(v); }); }
void DelayEngine::SetTone(float v) { ForEachAlgo([v](auto& a) { a.SetTone(v); }); }

// The dual-head tape and the multitap have neither ping-pong nor reverse.
void DelayEngine::SetPingPong(float v)
{
    const bool on = v > 0.5f;
    pingPong = on;
    PushOneSided();
    digital.SetPingPong(on);
    bbd.SetPingPong(on);
    tape.SetPingPong(on);
    granular.SetPingPong(on);
    band.SetPingPong(on);
    lofi.SetPingPong(on);
    swell.SetPingPong(on);
}

void DelayEngine::SetReverse(float v)
{
    const bool on = v > 0.5f;
    digital.SetReverse(on);
    bbd.SetReverse(on);
    tape.SetReverse(on);
    granular.SetReverse(on);
    band.SetReverse(on);
    lofi.SetReverse(on);
    swell.SetReverse(on);
}

void DelayEngine::SetPitch(float v) { granular.SetPitch(v); }
void DelayEngine::SetDensity(float v) { granular.SetDensity(v); }
void DelayEngine::SetPattern(float v) { multitap.SetPattern(v); }
void DelayEngine::SetSweep(float v) { band.SetSweep(v); }
void DelayEngine::SetSaturation(float v) { tape.SetSaturation(v); }
void DelayEngine::SetFeedbackB(float v) { vintage.SetFeedbackB(v); }
void DelayEngine::SetDelayMix(float v) { vintage.SetDelayMix(v); }
void DelayEngine::SetFilter(float v) { vintage.SetFilter(v); }
void DelayEngine::SetOutput(float v) { vintage.SetOutput(v); }

// The dual-head tape's output trim scales the dry path too while it plays.
float DelayEngine::DryGain() const
{
    return active && algo == DualReelio ? dryLevel * vintage.OutputGain() : dryLevel;
}

void DelayEngine::ProcessWet(float inL, float inR, float& wetL, float& wetR)
{
    if (xfade < 1.0f)
        xfade = std::min(xfade + xfadeStep, 1.0f);

    // With a tail the old algorithm keeps sounding at full level and ramps out over its last 40 ms.
    bool ringing = false;
    float prevGain = 0.0f;
    if (prevTailCount > 0 && prevAlgo != algo)
    {
        --prevTailCount;
        prevGain = std::min(static_cast<float>(prevTailCount) * xfadeStep, 1.0f);
        ringing = true;
    }
    else
    {
        prevTailCount = 0;
    }

    if (samplesSinceTimeChange < timeChangeHold)
        ++samplesSinceTimeChange;

    const bool crossFading = xfade < 1.0f;
    const bool fading = crossFading || ringing;
    const bool oldRuns = fading && prevAlgo != algo;
    const float oldInputGain = crossFading ? 1.0f - xfade : 0.0f;

    float curL = 0.0f, curR = 0.0f, oldL = 0.0f, oldR = 0.0f;
    int index = 0;
    ForEachAlgo([&](auto& a) {
        if (index == algo)
            a.Process(inL, inR, curL, curR);
        else if (oldRuns && index == prevAlgo)
            a.Process(inL * oldInputGain, inR * oldInputGain, oldL, oldR);
        else
            a.WriteDry(inL, inR);
        ++index;
    });

    float wL = curL, wR = curR;
    if (fading)
    {
        const float curGain = crossFading ? std::sqrt(xfade) : 1.0f;
        const float oldGain = ringing ? prevGain : (crossFading ? std::sqrt(1.0f - xfade) : 0.0f);
        wL = curL * curGain + oldL * oldGain;
        wR = curR * curGain + oldR * oldGain;
    }

    if (algo == DualReelio)
    {
        // The dual-head tape shapes its own output.
        wetL = wL;
        wetR = wR;
        return;
    }

    wetL = highCutL.Process(wL - lowCutL.Process(wL));
    wetR = highCutR.Process(wR - lowCutR.Process(wR));
}

void DelayEngine::Process(float inL, float inR, float& outL, float& outR)
{
    float wetL, wetR;
    if (monoSource && pingPong && algo != DualReelio && algo != Multitap)
        ProcessWet(0.5f * (inL + inR), 0.0f, wetL, wetR);
    else
        ProcessWet(inL, inR, wetL, wetR);
    const float dryGain = DryGain();

    float duckGain = 1.0f;
    if (algo <= Reelio && duckAmount > 0.0f)
    {
        const float x = std::fabs(inL) + std::fabs(inR);
        duckEnv += (x - duckEnv) * (x > duckEnv ? duckAttack : duckRelease);
        duckGain = 1.0f - duckAmount * Clamp01(2.5f * duckEnv);
    }

    outL = inL * dryGain + wetL * wetLevel * duckGain;
    outR = inR * dryGain + wetR * wetLevel * duckGain;
}

void DelayEngine::ProcessBypassTail(float& outL, float& outR)
{
    if (bypassTailCount <= 0)
    {
        outL = outR = 0.0f;
        return;
    }
    --bypassTailCount;
    float wetL, wetR;
    ProcessWet(0.0f, 0.0f, wetL, wetR);
    outL = wetL * wetLevel;
    outR = wetR * wetLevel;
}

} // namespace vexildelay
