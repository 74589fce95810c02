/*
 * Reads one echo per channel at a delay swept by a parabolic LFO, then sends a filtered, scaled
 * copy back into the lines along with the input. Process runs once per sample on state the setters
 * prepare, and several setters scale by sampleRate, so Init has to come first. The loop gain is
 * the product of the feedback setting and the loop entry, recomputed when either changes.
 */
#include "DigitalDelay.h"

#include <cmath>

namespace vexildelay
{
using namespace QueltCore_DSP;

void DigitalDelay::Init(float rate)
{
    sampleRate = rate;
    lines.Clear();
    for (auto& t : tone)
    {
        t.Reset();
        t.coef = OpenToneCoef(rate);
    }
    lfoPhase[0] = 0.0f;
    lfoPhase[1] = 0.25f;
    reverseRead[0].Restart();
    reverseRead[1].Restart();
    time.Init(rate, 0.4f * rate);
    feedbackSetting = feedback = 0.35f;
    loopEntry = 1.0f;
    modDepth = 0.0f;
    depthGlide.Reset(0.0f);
    modRate = 0.0f;
    pingPong = false;
    reverse = false;
}

void DigitalDelay::Reset()
{
    Forget();
    lines.Clear();
}

void DigitalDelay::Forget()
{
    lines.Forget();
    ClearLoop();
}

void DigitalDelay::ClearLoop()
{
    tone[0].Reset();
    tone[1].Reset();
}

void DigitalDelay::SetFeedback(float v)
{
    // Full setting gives 1.05, above unity; the unscaled value is kept so SetLoopEntry can rescale
    // it later.
    feedbackSetting = Clamp01(v) * 1.05f;
    feedback = feedbackSetting * loopEntry;
}

void DigitalDelay::SetLoopEntry(float g)
{
    loopEntry = Clamp01(g);
    feedback = feedbackSetting * loopEntry;
}

// Exponential sweep in cycles per sample: 0 gives 0.05 Hz, 0.5 about 0.63 Hz, 1 gives 8 Hz.
void DigitalDelay::SetModRate(float v) { modRate = 0.05f * std::pow(160.0f, Clamp01(v)) / sampleRate; }

void DigitalDelay::SetModDepth(float v, bool glide)
{
    depthGlide.SetTarget(Clamp01(v) * 10.0f * 0.001f * sampleRate, glide ? static_cast<int>(0.02f * sampleRate + 0.5f) : 0);
    modDepth = depthGlide.Value();
}

void DigitalDelay::SetTone(float v)
{
    const float c = ToneCoef(v, sampleRate);
    tone[0].coef = tone[1].coef = c;
}

void DigitalDelay::SetReverse(bool on)
{
    // Only the change from off to on restarts the readers; repeating the setting leaves a running
    // reverse undisturbed.
    if (on && ! reverse)
    {
        reverseRead[0].Restart();
        reverseRead[1].Restart();
    }
    reverse = on;
}

void DigitalDelay::Process(float inL, float inR, float& outL, float& outR)
{
    time.Advance();
    const float now = time.Now();
    if (depthGlide.Moving())
        modDepth = depthGlide.Next();
    float y[2];
    float fb[2];

    for (int ch = 0; ch < 2; ++ch)
    {
        float m = now;
        if (modDepth > 0.0f)
        {
            float& phase = lfoPhase[ch];
            phase += modRate;
            if (phase >= 1.0f)
                phase -= 1.0f;
            m = now + modDepth * ParabolicSine(phase);
        }
        // The limit applies to the swept position, not the sweep: now = 100 and m = -380 clamp to
        // 4, an offset of -96.
        const float offset = Clamp(m, kMinReadDelay, kMaxReadDelay) - now;
        const Line& line = lines.channel[ch];

        y[ch] = reverse ? reverseRead[ch].Read(line, now, offset)
                        : ReadHeads(line, time.Heads(), 1.0f, offset);

        // The first echo is unfiltered; each further repeat passes the tone filter once more.
        fb[ch] = tone[ch].Process(y[ch]) * feedback;
    }

    // Pushed after both channels are read, since ping-pong needs both feedback values.
    lines.PushWithFeedback(inL, inR, fb, pingPong);
    outL = y[0];
    outR = y[1];
}

} // namespace vexildelay
