/*
 * Sums a rhythm of taps read from two delay lines and feeds a single mono signal back into both.
 * Process advances the time once, reads every tap through the same heads, pans and adds them, then
 * writes the input and feedback last. The tap count and pattern are independent settings, and
 * together they decide which tap closes the loop.
 */
#include "MultitapDelay.h"

#include <cmath>

#include "DspMath.h"

namespace vexildelay
{
using namespace QueltCore_DSP;

namespace
{
// 0..1 knob to one of four steps, rounded to the nearest.
int FourSteps(float v) { return static_cast<int>(3.0f * Clamp01(v) + 0.5f); }
} // namespace

void MultitapDelay::Init(float rate)
{
    sampleRate = rate;
    lines.Clear();
    tone.Reset();
    tone.coef = OpenToneCoef(rate);
    time.Init(rate, 0.6f * rate);
    feedbackSetting = feedback = 0.35f;
    loopEntry = 1.0f;
    spread = 0.7f;
    taps = 4;
    tapNorm = 2.0f;
    pattern = 0;
}

void MultitapDelay::Reset()
{
    Forget();
    lines.Clear();
}

void MultitapDelay::Forget()
{
    lines.Forget();
    ClearLoop();
}

void MultitapDelay::ClearLoop() { tone.Reset(); }

void MultitapDelay::SetFeedback(float v)
{
    feedbackSetting = Clamp01(v) * 1.05f;
    feedback = feedbackSetting * loopEntry;
}

void MultitapDelay::SetLoopEntry(float g)
{
    loopEntry = Clamp01(g);
    feedback = feedbackSetting * loopEntry;
}

void MultitapDelay::SetModRate(float v)
{
    // For v = 0.5 FourSteps gives 2, hence 3 taps. The clamp inside it keeps the count within 1 to
    // 4, which bounds the index into kPatterns.
    taps = FourSteps(v) + 1;
    tapNorm = std::sqrt(static_cast<float>(taps));
}

void MultitapDelay::SetModDepth(float v) { spread = Clamp01(v); }

void MultitapDelay::SetTone(float v) { tone.coef = ToneCoef(v, sampleRate); }

void MultitapDelay::SetPattern(float v) { pattern = FourSteps(v); }

void MultitapDelay::Process(float inL, float inR, float& outL, float& outR)
{
    time.Advance();
    const TimeHeads& heads = time.Heads();

    float sumL = 0.0f, sumR = 0.0f, mono = 0.0f;
    for (int t = 0; t < taps; ++t)
    {
        const Tap& tap = kPatterns[pattern][t];
        const float yL = ReadHeads(lines.channel[0], heads, tap.ratio, 0.0f);
        const float yR = ReadHeads(lines.channel[1], heads, tap.ratio, 0.0f);

        // Linear balance: the far side fades out, the near side stays at full level.
        const float u = tap.pan * spread;
        // A pan of -0.5 with spread 0.7 gives u = -0.35: left stays at 1, right drops to 0.65. At
        // zero spread both gains are 1.
        const float gainL = u <= 0.0f ? 1.0f : 1.0f - u;
        const float gainR = u >= 0.0f ? 1.0f : 1.0f + u;
        sumL += yL * tap.gain * gainL;
        sumR += yR * tap.gain * gainR;

        // The last tap sets the recirculation period.
        mono = (yL + yR) * 0.5f;
    }

    outL = sumL / tapNorm;
    outR = sumR / tapNorm;

    // The loop takes the tap before its gain, pan and tapNorm, so those shape only the output.
    // With two taps of pattern 0 it recirculates at half the delay time.
    const float fb = tone.Process(mono) * feedback;
    const float fbPair[2] = { fb, fb };
    lines.PushWithFeedback(inL, inR, fbPair, false);
}

} // namespace vexildelay
