#include "BbdDelay.h"

#include <algorithm>
#include <cmath>

namespace vexildelay
{
using namespace QueltCore_DSP;

void BbdDelay::Init(float rate)
{
    sampleRate = rate;
    lines.Clear();
    for (int ch = 0; ch < 2; ++ch)
    {
        antiAlias[ch] = OnePole { 0.0f, OnePoleCoef(9000.0f, rate) };
        feedbackFilter[ch] = OnePole { 0.0f, OnePoleCoef(3200.0f, rate) };
        recon[ch].Reset();
        reverseRead[ch].Restart();
    }
    lfoPhase[0] = 0.0f;
    lfoPhase[1] = 0.25f;
    time.Init(rate, 0.4f * rate);
    feedbackSetting = feedback = 0.4f;
    loopEntry = 1.0f;
    modDepth = 0.0f;
    depthGlide.Reset(0.0f);
    modRate = 0.0f;
    toneCutoff = 9000.0f;
    controlCounter = 0;
    pingPong = false;
    reverse = false;
    UpdateReconCutoff();
}

void BbdDelay::Reset()
{
    Forget();
    lines.Clear();
}

void BbdDelay::Forget()
{
    lines.Forget();
    antiAlias[0].Reset();
    antiAlias[1].Reset();
    ClearLoop();
}

// The anti-aliasing filter is left alone: it runs on the input whether or not the delay is heard.
void BbdDelay::ClearLoop()
{
    for (int ch = 0; ch < 2; ++ch)
    {
        feedbackFilter[ch].Reset();
        recon[ch].Reset();
    }
    controlCounter = 0;
    UpdateReconCutoff();
}

void BbdDelay::SetFeedback(float v)
{
    feedbackSetting = Clamp01(v) * 1.05f;
    feedback = feedbackSetting * loopEntry;
}

void BbdDelay::SetLoopEntry(float g)
{
    loopEntry = Clamp01(g);
    feedback = feedbackSetting * loopEntry;
}

void BbdDelay::SetModRate(float v) { modRate = 0.05f * std::pow(160.0f, Clamp01(v)) / sampleRate; }

void BbdDelay::SetModDepth(float v, bool glide)
{
    depthGlide.SetTarget(Clamp01(v) * 10.0f * 0.001f * sampleRate, glide ? static_cast<int>(0.02f * sampleRate + 0.5f) : 0);
    modDepth = depthGlide.Value();
}

void BbdDelay::SetTone(float v)
{
    toneCutoff = 1500.0f * std::pow(2.0f, 3.0f * Clamp01(v));
    UpdateReconCutoff();
}

void BbdDelay::SetReverse(bool on)
{
    if (on && ! reverse)
    {
        reverseRead[0].Restart();
        reverseRead[1].Restart();
    }
    reverse = on;
}

void BbdDelay::UpdateReconCutoff()
{
    // Nyquist of a 4096-stage line clocked for the current delay.
    const float seconds = time.Now() / sampleRate;
    const float clock = 4096.0f / ((seconds + 0.0001f) * 4.0f);
    const float cutoff = clock < 900.0f ? 900.0f : std::min(toneCutoff, clock);
    const float c = OnePoleCoef(cutoff, sampleRate);
    recon[0].coef = recon[1].coef = c;
}

void BbdDelay::Process(float inL, float inR, float& outL, float& outR)
{
    // Every 32 samples, from the delay of the previous sample.
    if (controlCounter++ > 30)
    {
        controlCounter = 0;
        UpdateReconCutoff();
    }

    time.Advance();
    const float now = time.Now();
    if (depthGlide.Moving())
        modDepth = depthGlide.Next();
    const float in[2] = { inL, inR };
    float filtered[2];
    float y[2];
    float fb[2];

    for (int ch = 0; ch < 2; ++ch)
    {
        filtered[ch] = antiAlias[ch].Process(in[ch]);

        // The LFO runs on at zero depth, so raising the depth picks up an advanced phase.
        float& phase = lfoPhase[ch];
        phase += modRate;
        if (phase >= 1.0f)
            phase -= 1.0f;
        const float m = now + modDepth * ParabolicSine(phase);
        const float offset = Clamp(m, kMinReadDelay, kMaxReadDelay) - now;

        const Line& line = lines.channel[ch];
        const float read = reverse ? reverseRead[ch].Read(line, now, offset)
                                   : ReadHeads(line, time.Heads(), 1.0f, offset);
        y[ch] = SoftClip(recon[ch].Process(read));
        fb[ch] = feedbackFilter[ch].Process(y[ch]) * feedback;
    }

    // The soft clip bounds what the line holds to +/-1, so no write clamp is needed.
    const int p = pingPong ? 1 : 0;
    lines.channel[0].Push(SoftClip(filtered[0] + fb[p]));
    lines.channel[1].Push(SoftClip(filtered[1] + fb[1 - p]));
    outL = y[0];
    outR = y[1];
}

} // namespace vexildelay
