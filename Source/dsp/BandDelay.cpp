#include "BandDelay.h"

#include <algorithm>
#include <cmath>

#include "DspMath.h"

namespace vexildelay
{
using namespace QueltCore_DSP;

namespace
{
constexpr int kControlPeriod = 32;

// The most the band may lift a sine anywhere in its pass band.
constexpr float kPeakCap = 1.0f;

// A state this small is a decaying tail the FPU would otherwise crawl through as denormals.
constexpr float kFlush = 1e-24f;

// The Chamberlin filter diverges once f^2 + 2 f d reaches 4, which the top of a sweep or a low
// host rate would otherwise ask for; its gain at Nyquist, 2 f / (4 - 2 f d - f^2), grows without
// bound on the way there. The coefficient is held where that gain is at most 4 (+12 dB); at
// 44.1 kHz and above only the top of a sweep reaches that limit.
float StableCoefLimit(float damping)
{
    const float b = damping + 0.25f;  // 0.25 = 1 / the Nyquist gain allowed
    return std::sqrt(b * b + 4.0f) - b;
}

// The largest gain of the band output over all frequencies,
// |f (1 - z^-1) / (1 - (2 - f d - f^2) z^-1 + (1 - f d) z^-2)|. With c = cos w its square is
// 2 f^2 (1 - c) / (A + B c + C c^2), whose only turning points are the roots of
// c^2 - 2c - (A + B) / C; the ends of the range are c = -1 (Nyquist) and c = 1 (DC, a zero).
// At low centres this is the resonance 1 / d; towards Nyquist it grows well beyond it.
float BandPeakGain(float coef, float damping)
{
    const double f = coef, d = damping;
    const double a1 = -(2.0 - f * d - f * f);
    const double a2 = 1.0 - f * d;
    const double A = (1.0 - a2) * (1.0 - a2) + a1 * a1;
    const double B = 2.0 * a1 * (1.0 + a2);
    const double C = 4.0 * a2;
    const auto squared = [&](double c) { return 2.0 * f * f * (1.0 - c) / (A + B * c + C * c * c); };

    double best = squared(-1.0);
    if (std::fabs(C) > 1e-12)
    {
        const double disc = 1.0 + (A + B) / C;
        if (disc >= 0.0)
            for (const double c : { 1.0 - std::sqrt(disc), 1.0 + std::sqrt(disc) })
                if (c >= -1.0 && c < 1.0)
                    best = std::max(best, squared(c));
    }
    return static_cast<float>(std::sqrt(best));
}
} // namespace

float BandDelay::BandPass::Process(float x, float f, float d) noexcept
{
    band += f * (x - low - d * band);
    if (std::fabs(band) < kFlush)
        band = 0.0f;
    low += f * band;
    if (std::fabs(low) < kFlush)
        low = 0.0f;
    return band;
}

void BandDelay::Init(float rate)
{
    sampleRate = rate;
    lines.Clear();
    for (int ch = 0; ch < 2; ++ch)
    {
        filter[ch].Reset();
        tone[ch].Reset();
        tone[ch].coef = OpenToneCoef(rate);
        reverseRead[ch].Restart();
    }
    time.Init(rate, 0.4f * rate);
    feedbackSetting = feedback = 0.4f;
    loopEntry = 1.0f;
    bandHz = 800.0f;
    damping = 0.25f;
    resonanceKnob = resonanceTarget = std::log(8.0f) / std::log(24.0f);
    sweep = 0.0f;
    sweepPhase = 0.0f;
    bandGain = 1.0f;
    coefLimit = StableCoefLimit(damping);
    centreHz = 800.0f;
    filterCoef = 2.0f * std::sin(kPi * 800.0f / rate);
    UpdateOutputGain();
    controlCounter = 0;
    pingPong = false;
    reverse = false;
}

void BandDelay::Reset()
{
    Forget();
    lines.Clear();
}

void BandDelay::Forget()
{
    lines.Forget();
    ClearLoop();
}

void BandDelay::ClearLoop()
{
    for (int ch = 0; ch < 2; ++ch)
    {
        filter[ch].Reset();
        tone[ch].Reset();
    }
    controlCounter = 0;
}

void BandDelay::SetFeedback(float v)
{
    feedbackSetting = Clamp01(v) * 1.05f;
    feedback = feedbackSetting * loopEntry;
}

void BandDelay::SetLoopEntry(float g)
{
    loopEntry = Clamp01(g);
    feedback = feedbackSetting * loopEntry;
}

void BandDelay::SetModRate(float v) { bandHz = 100.0f * std::pow(50.0f, Clamp01(v)); }

void BandDelay::SetModDepth(float v, bool glide)
{
    resonanceTarget = Clamp01(v);
    if (! glide)
        ApplyResonance(resonanceTarget);
}

void BandDelay::ApplyResonance(float knob)
{
    resonanceKnob = knob;
    const float resonance = 0.5f * std::pow(24.0f, knob);
    damping = 1.0f / resonance;
    bandGain = std::sqrt(resonance);
    coefLimit = StableCoefLimit(damping);
    UpdateOutputGain();
}

void BandDelay::SetSweep(float v) { sweep = 2.0f * Clamp01(v); }

void BandDelay::SetTone(float v)
{
    const float c = ToneCoef(v, sampleRate);
    tone[0].coef = tone[1].coef = c;
}

void BandDelay::SetReverse(bool on)
{
    if (on && ! reverse)
    {
        reverseRead[0].Restart();
        reverseRead[1].Restart();
    }
    reverse = on;
}

void BandDelay::UpdateFilter()
{
    if (resonanceKnob != resonanceTarget)
    {
        // A full turn in 200 ms, a control period at a time.
        const float step = static_cast<float>(kControlPeriod) / (0.2f * sampleRate);
        const float d = resonanceTarget - resonanceKnob;
        ApplyResonance(std::fabs(d) <= step ? resonanceTarget : resonanceKnob + (d > 0.0f ? step : -step));
    }
    float fc = bandHz;
    if (sweep > 0.0f)
        fc *= std::exp2(sweep * ParabolicSine(sweepPhase));
    centreHz = fc < 20.0f ? 20.0f : std::min(fc, 0.45f * sampleRate);
    filterCoef = 2.0f * std::sin(kPi * centreHz / sampleRate);
    UpdateOutputGain();
}

void BandDelay::UpdateOutputGain()
{
    const float peak = BandPeakGain(std::min(filterCoef, coefLimit), damping) * bandGain;
    outGain = peak <= kPeakCap ? bandGain : bandGain * (kPeakCap / peak);
}

void BandDelay::Process(float inL, float inR, float& outL, float& outR)
{
    time.Advance();
    const float now = time.Now();

    // One sweep cycle per delay period.
    if (now > 1.0f)
    {
        sweepPhase += 1.0f / now;
        if (sweepPhase >= 1.0f)
            sweepPhase -= 1.0f;
    }

    if (controlCounter++ > kControlPeriod - 2)
    {
        controlCounter = 0;
        UpdateFilter();
    }

    // Damping acts at once, so the stability limit is applied where the coefficient is used.
    const float f = std::min(filterCoef, coefLimit);

    float o[2];
    float fb[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        const Line& line = lines.channel[ch];
        const float y = reverse ? reverseRead[ch].Read(line, now, 0.0f) : ReadHeads(line, time.Heads(), 1.0f, 0.0f);
        o[ch] = filter[ch].Process(y, f, damping) * outGain;
        fb[ch] = tone[ch].Process(o[ch]) * feedback;
    }

    const int p = pingPong ? 1 : 0;
    lines.channel[0].Push(SoftClip(inL + fb[p]));
    lines.channel[1].Push(SoftClip(inR + fb[1 - p]));
    outL = o[0];
    outR = o[1];
}

} // namespace vexildelay
