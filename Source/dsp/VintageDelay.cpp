#include "VintageDelay.h"

#include <cmath>

namespace vexildelay
{
using namespace QueltCore_DSP;

void VintageDelay::Init(float rate)
{
    sampleRate = rate;
    lines.Clear();
    path[0].Init(rate);
    path[1].Init(rate);
    recordSat.Reset();
    timeA.Init(rate, 0.4f * rate);
    timeB.Init(rate, 0.8f * rate);

    feedbackA.Init(38.5f, 0.015f, rate);
    feedbackB.Init(38.5f, 0.015f, rate);
    headMix.Init(0.5f, 0.015f, rate);
    saturation.Init(0.0f, 0.02f, rate);
    filter.Init(35.0f, 0.02f, rate);
    wow.Init(0.0f, 0.03f, rate);
    flutter.Init(0.0f, 0.03f, rate);
    outputGain.Init(1.0f, 0.015f, rate);

    satCoeffs = tape::SatCoeffs {};
    control = tape::ControlClock {};
    monoSense.Init(rate);
    wowFlutter.Init(rate);
    loopEntry = 1.0f;
    UpdateVariableFilter(35.0f);
}

void VintageDelay::Reset()
{
    Forget();
    lines.Clear();
}

void VintageDelay::Forget()
{
    lines.Forget();
    recordSat.Reset();
    ClearLoop();
}

// Mono sensing is left alone: it follows the input whether or not the tape is heard.
void VintageDelay::ClearLoop()
{
    path[0].Reset();
    path[1].Reset();
    control = tape::ControlClock {};
}

void VintageDelay::SetFeedback(float v) { feedbackA.target = Clamp01(v) * 110.0f; }
void VintageDelay::SetFeedbackB(float v) { feedbackB.target = Clamp01(v) * 110.0f; }
void VintageDelay::SetLoopEntry(float g) { loopEntry = Clamp01(g); }
void VintageDelay::SetDelayMix(float v) { headMix.target = Clamp01(v); }
void VintageDelay::SetFilter(float v) { filter.target = Clamp01(v) * 100.0f; }
void VintageDelay::SetOutput(float v) { outputGain.target = std::pow(10.0f, (36.0f * Clamp01(v) - 24.0f) * 0.05f); }
void VintageDelay::SetModRate(float v) { wow.target = Clamp01(v) * 10.0f; }
void VintageDelay::SetModDepth(float v) { flutter.target = Clamp01(v) * 10.0f; }
void VintageDelay::SetTone(float v) { saturation.target = Clamp01(v) * 10.0f; }

void VintageDelay::UpdateSatCoeffs(float amount) { satCoeffs = tape::SatCoeffsFor(amount); }

void VintageDelay::UpdateVariableFilter(float value)
{
    toneGain = tape::ApplyToneCurve(value, sampleRate, path[0], path[1]);
}

void VintageDelay::Process(float inL, float inR, float& outL, float& outR)
{
    timeA.Advance();
    timeB.Advance();

    const float gainA = tape::FeedbackGain(feedbackA.Next()) * loopEntry;
    const float gainB = tape::FeedbackGain(feedbackB.Next()) * loopEntry;
    const float mix = headMix.Next();
    const float satAmount = saturation.Next();
    const float filterValue = filter.Next();
    const float wowAmount = wow.Next();
    const float flutterAmount = flutter.Next();
    const float trim = outputGain.Next();

    if (control.Tick())
    {
        UpdateSatCoeffs(satAmount);
        UpdateVariableFilter(filterValue);
    }

    // One displacement moves both heads together; the paths never exchange signal. Each path
    // records before it plays, hence the extra sample in the offset, and what it records comes the
    // record stage's latency late, which the heads read that much sooner.
    const float offset = wowFlutter.Next(wowAmount, flutterAmount) + 1.0f
                         - static_cast<float>(tape::OversampledSaturator::kLatency);
    float monoL, monoR;
    SenseMono(inL, inR, monoL, monoR);

    // The paths share nothing, so both record heads run together.
    float recA, recB;
    recordSat.Record(path[0], path[1], monoL + path[0].last * gainA, monoR + path[1].last * gainB, satAmount,
                     satCoeffs, recA, recB);
    lines.channel[0].Push(recA);
    const float yA = path[0].Play(ReadHeads(lines.channel[0], timeA.Heads(), 1.0f, offset), filterValue, toneGain);
    lines.channel[1].Push(recB);
    const float yB = path[1].Play(ReadHeads(lines.channel[1], timeB.Heads(), 1.0f, offset), filterValue, toneGain);

    // Up to the middle the right side moves from A to B; past it the left side follows.
    if (mix <= 0.5f)
    {
        outL = yA;
        outR = yA + (yB - yA) * 2.0f * mix;
    }
    else
    {
        outL = yA + (yB - yA) * 2.0f * (mix - 0.5f);
        outR = yB;
    }
    outL *= trim;
    outR *= trim;
}

} // namespace vexildelay
