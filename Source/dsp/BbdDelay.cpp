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
    readClip.Reset();
    writeClip.Reset();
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
    readClip.Reset();
    writeClip.Reset();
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
    float reconstructed[2];
    // What the heads read comes out of the read clip, and what they read went into the write
    // clip, each that clip's latency ago.
    constexpr float kClipLatency = static_cast<float>(2 * OversampledSoftClip::kLatency);

    for (int ch = 0; ch < 2; ++ch)
    {
        filtered[ch] = antiAlias[ch].Process(in[ch]);

        // The LFO runs on at zero depth, so raising the depth picks up an advanced phase.
        float& phase = lfoPhase[ch];
        phase += modRate;
        if (phase >= 1.0f)
            phase -= 1.0f;
        const float m = now + modDepth * ParabolicSine(phase);

        // The grains move through the line at twice the speed of time, so there the read clip's
        // latency cancels the write clip's and they read where they would without either.
        const Line& line = lines.channel[ch];
        const float read
            = reverse ? reverseRead[ch].Read(line, now, Clamp(m, kMinReadDelay, kMaxReadDelay) - now)
                      : ReadHeads(line, time.Heads(), 1.0f,
                                  Clamp(m, kMinReadDelay + kClipLatency, kMaxReadDelay) - now - kClipLatency);
        reconstructed[ch] = recon[ch].Process(read);
    }

    float y[2];
    readClip.Process(reconstructed[0], reconstructed[1], y[0], y[1]);
    const float fb[2] = { feedbackFilter[0].Process(y[0]) * feedback, feedbackFilter[1].Process(y[1]) * feedback };

    // The soft clip bounds what the line holds to +/-1, so no write clamp is needed.
    const int p = pingPong ? 1 : 0;
    float w[2];
    writeClip.Process(filtered[0] + fb[p], filtered[1] + fb[1 - p], w[0], w[1]);
    lines.channel[0].Push(w[0]);
    lines.channel[1].Push(w[1]);
    outL = y[0];
    outR = y[1];
}

} // namespace vexildelay
