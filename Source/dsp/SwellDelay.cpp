#include "SwellDelay.h"

#include <cmath>

#include "DspMath.h"

namespace vexildelay
{
using namespace QueltCore_DSP;

namespace
{
// About -54 dBFS: quieter than this counts as silence between phrases.
constexpr float kGateThreshold = 0.002f;

// One-pole coefficient reaching 1 - 1/e of a step after the given time.
float TimeConstantCoef(float ms, float sampleRate) { return Clamp01(1.0f - std::exp(-1000.0f / (ms * sampleRate))); }
} // namespace

void SwellDelay::Init(float rate)
{
    sampleRate = rate;
    lines.Clear();
    for (int ch = 0; ch < 2; ++ch)
    {
        tone[ch].Reset();
        tone[ch].coef = OpenToneCoef(rate);
        swell[ch] = {};
        reverseRead[ch].Restart();
    }
    time.Init(rate, 0.5f * rate);
    feedbackSetting = feedback = 0.4f;
    loopEntry = 1.0f;
    envAttack = 1.0f - std::exp(-500.0f / rate);        // 2 ms
    envRelease = 1.0f - std::exp(-16.666668f / rate);   // 60 ms
    swellAttack = 1.0f - std::exp(-9.215875f / rate);   // 108.5 ms
    swellRelease = envRelease;
    depth = 1.0f;
    pingPong = false;
    reverse = false;
}

void SwellDelay::Reset()
{
    Forget();
    lines.Clear();
}

void SwellDelay::Forget()
{
    lines.Forget();
    ClearLoop();
    swell[0] = {};
    swell[1] = {};
}

// While not heard the lines took the input at full level; the swell carries on from full gain,
// so the level written does not drop at once. Its envelope starts from rest: on an input that is
// playing it opens the gate at once, on silence the gain lets go and the next phrase swells.
void SwellDelay::ClearLoop()
{
    for (int ch = 0; ch < 2; ++ch)
    {
        tone[ch].Reset();
        swell[ch] = { 0.0f, 1.0f };
    }
}

void SwellDelay::SetFeedback(float v)
{
    feedbackSetting = Clamp01(v) * 1.05f;
    feedback = feedbackSetting * loopEntry;
}

void SwellDelay::SetLoopEntry(float g)
{
    loopEntry = Clamp01(g);
    feedback = feedbackSetting * loopEntry;
}

void SwellDelay::SetModRate(float v) { swellAttack = TimeConstantCoef(10.0f * std::pow(200.0f, Clamp01(v)), sampleRate); }

void SwellDelay::SetModDepth(float v) { depth = Clamp01(v); }

void SwellDelay::SetTone(float v)
{
    const float c = ToneCoef(v, sampleRate);
    tone[0].coef = tone[1].coef = c;
}

void SwellDelay::SetReverse(bool on)
{
    if (on && ! reverse)
    {
        reverseRead[0].Restart();
        reverseRead[1].Restart();
    }
    reverse = on;
}

float SwellDelay::SwellInput(Swell& s, float x) const
{
    const float level = std::fabs(x);
    s.envelope += (level - s.envelope) * (level > s.envelope ? envAttack : envRelease);

    const float gate = s.envelope > kGateThreshold ? 1.0f : 0.0f;
    s.gain += (gate - s.gain) * (gate > s.gain ? swellAttack : swellRelease);

    return x * (1.0f - depth * (1.0f - s.gain));
}

void SwellDelay::Process(float inL, float inR, float& outL, float& outR)
{
    time.Advance();
    const float now = time.Now();

    float w[2];
    float y[2];
    float fb[2];
    const float in[2] = { inL, inR };
    for (int ch = 0; ch < 2; ++ch)
    {
        w[ch] = SwellInput(swell[ch], in[ch]);
        const Line& line = lines.channel[ch];
        y[ch] = reverse ? reverseRead[ch].Read(line, now, 0.0f) : ReadHeads(line, time.Heads(), 1.0f, 0.0f);
        fb[ch] = tone[ch].Process(y[ch]) * feedback;
    }

    // Only new input is swelled; the repeats recirculate as they are.
    lines.PushWithFeedback(w[0], w[1], fb, pingPong);
    outL = y[0];
    outR = y[1];
}

} // namespace vexildelay
