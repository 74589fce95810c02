/*
 * Runs a stereo delay whose read signal is resampled by a slow clock and rounded to a coarse grid
 * inside the feedback loop. Each Process call moves the delay time, reads both lines, updates the
 * held values, and only then writes the input plus the filtered, scaled held values back. The
 * setters precompute the step, its reciprocal and the clock increment, so the sample loop needs no
 * exp2 or pow.
 */
#include "LofiDelay.h"

#include <cmath>

#include "DspMath.h"

namespace vexildelay
{
using namespace QueltCore_DSP;

namespace
{
// The right channel samples half a reduced period after the left.
constexpr float kLeftHoldPhase = 0.0f;
constexpr float kRightHoldPhase = 0.5f;
} // namespace

void LofiDelay::Init(float rate)
{
    sampleRate = rate;
    lines.Clear();
    for (int ch = 0; ch < 2; ++ch)
    {
        tone[ch].Reset();
        tone[ch].coef = OpenToneCoef(rate);
        reverseRead[ch].Restart();
    }
    hold[0] = { 0.0f, kLeftHoldPhase };
    hold[1] = { 0.0f, kRightHoldPhase };
    time.Init(rate, 0.4f * rate);
    feedbackSetting = feedback = 0.4f;
    loopEntry = 1.0f;
    // Both knobs at 0.35: 11.8 bits, 15782 Hz.
    step = 0.00056088780f;
    levels = 1782.8878f;
    holdIncrement = Clamp01(15782.192f / rate);
    pingPong = false;
    reverse = false;
}

void LofiDelay::Reset()
{
    Forget();
    lines.Clear();
}

void LofiDelay::Forget()
{
    lines.Forget();
    ClearLoop();
}

void LofiDelay::ClearLoop()
{
    tone[0].Reset();
    tone[1].Reset();
    hold[0] = { 0.0f, kLeftHoldPhase };
    hold[1] = { 0.0f, kRightHoldPhase };
}

void LofiDelay::SetFeedback(float v)
{
    feedbackSetting = Clamp01(v) * 1.05f;
    feedback = feedbackSetting * loopEntry;
}

void LofiDelay::SetLoopEntry(float g)
{
    loopEntry = Clamp01(g);
    feedback = feedbackSetting * loopEntry;
}

void LofiDelay::SetModRate(float v)
{
    // Twelve octaves of step size: v = 0 gives 2^-15, v = 1 gives 2^-3 = 0.125, or 8 steps per
    // unit of amplitude. levels must change with step, or the rounding would also change the gain.
    step = std::exp2(12.0f * Clamp01(v) - 15.0f);
    levels = 1.0f / step;
}

void LofiDelay::SetModDepth(float v)
{
    const float reducedRate = 48000.0f * std::pow(1.0f / 24.0f, Clamp01(v));
    // Above 48 kHz the reduced clock still cannot outrun the host's.
    holdIncrement = Clamp01(reducedRate / sampleRate);
}

void LofiDelay::SetTone(float v)
{
    const float c = ToneCoef(v, sampleRate);
    tone[0].coef = tone[1].coef = c;
}

void LofiDelay::SetReverse(bool on)
{
    // Only the change from off to on restarts the readers; repeating the same setting leaves a
    // reverse pass undisturbed.
    if (on && ! reverse)
    {
        reverseRead[0].Restart();
        reverseRead[1].Restart();
    }
    reverse = on;
}

void LofiDelay::Process(float inL, float inR, float& outL, float& outR)
{
    time.Advance();
    const float now = time.Now();

    float out[2];
    float fb[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        const Line& line = lines.channel[ch];
        const float y = reverse ? reverseRead[ch].Read(line, now, 0.0f) : ReadHeads(line, time.Heads(), 1.0f, 0.0f);

        SampleHold& h = hold[ch];
        h.phase += holdIncrement;
        // One subtraction is enough because holdIncrement is at most 1 and the phase starts below
        // 1. With an increment of 0.25 after ClearLoop, the left channel samples on the fourth
        // call and the right on the second, then each on every fourth.
        if (h.phase >= 1.0f)
        {
            h.phase -= 1.0f;
            // Nearest step, half-way values upward.
            h.held = std::floor(y * levels + 0.5f) * step;
        }

        out[ch] = h.held;
        fb[ch] = tone[ch].Process(h.held) * feedback;
    }

    lines.PushWithFeedback(inL, inR, fb, pingPong);
    outL = out[0];
    outR = out[1];
}

} // namespace vexildelay
