#include "TapeParts.h"

#include <algorithm>
#include <cstring>

namespace vexildelay::tape
{
using namespace QueltCore_DSP;

namespace
{
// Oscillator constants P (k = 2 sin(P / sampleRate), so f = P / pi) and weights. The wow group
// is the first eight harmonics of 0.7413 Hz with falling weights; the flutter group a cluster
// at 12 to 15 Hz and a weaker one at 24.5 to 27.5 Hz.
constexpr float kOscP[WowFlutter::kNumOsc] = {
    2.3288627f, 4.6577253f, 6.9865875f, 9.3154507f, 11.644314f, 13.973175f, 16.302038f, 18.630901f,
    40.826881f, 45.484295f, 43.155746f, 47.813156f, 38.498333f, 79.325218f, 81.653763f, 86.311493f, 76.996353f,
};
constexpr float kOscWeight[WowFlutter::kNumOsc] = {
    1.0f, 0.463f, 0.27f, 0.168f, 0.106f, 0.0653f, 0.0384f, 0.0208f,
    1.0f, 0.8184f, 0.6027f, 0.5372f, 0.6515f, 0.2636f, 0.2154f, 0.1828f, 0.2001f,
};

// Start phases step by the golden angle, so no two oscillators line up at the start.
constexpr float kGoldenAngle = 2.3999632f;

// Reciprocals of the RMS of each weighted sum, sqrt(sum of w^2 / 2): both groups get unit RMS.
constexpr float kWowNorm = 1.2249438f;
constexpr float kFlutterNorm = 0.82543212f;

float DbToGain(float db) noexcept { return std::pow(10.0f, db * 0.05f); }
} // namespace

void Bq::SetLowPass(float sampleRate, float fc, float q) noexcept
{
    const float f = Clamp(fc, 10.0f, 0.45f * sampleRate);
    const float w = kTwoPi * f / sampleRate;
    const float alpha = std::sin(w) / (2.0f * Clamp(q, 0.1f, 4.0f));
    const float cosW = std::cos(w);
    const float a0 = 1.0f + alpha;
    b0 = (1.0f - cosW) / 2.0f / a0;
    b1 = (1.0f - cosW) / a0;
    b2 = b0;
    a1 = -2.0f * cosW / a0;
    a2 = (1.0f - alpha) / a0;
}

void Bq::CopyCoefficients(const Bq& other) noexcept
{
    b0 = other.b0;
    b1 = other.b1;
    b2 = other.b2;
    a1 = other.a1;
    a2 = other.a2;
}

void Osc::Init(float freq, float sampleRate, float phase) noexcept
{
    k = 2.0f * std::sin(kPi * freq / sampleRate);
    sinPart = std::sin(phase);
    cosPart = std::cos(phase);
}

void Sat::Init(float sampleRate) noexcept
{
    env = 0.0f;
    attack = std::exp(-1.0f / (0.0005f * sampleRate));
    release = std::exp(-1.0f / (0.05f * sampleRate));
}

float Sat::Process(float x, float amount, float threshold, float drive, float makeup) noexcept
{
    if (amount < kSatMinAmount)
        return x;

    const float ax = std::fabs(x);
    env = (env - ax) * (ax > env ? attack : release) + ax;

    // Smoothstep knee from 0.9 to 1.02 times the threshold.
    const float lo = 0.9f * threshold;
    const float hi = 1.02f * threshold;
    float g;
    if (lo >= hi)
    {
        g = env >= hi ? 1.0f : 0.0f;
    }
    else
    {
        const float t = Clamp01((env - lo) / (hi - lo));
        g = t * t * (3.0f - 2.0f * t);
    }

    float y = env > threshold ? x * threshold / env : x;
    if (drive > 1e-5f)
        y = FastTanh(y * drive) / drive;
    return makeup * (x + g * (y - x));
}

namespace
{
// FastTanh, four lanes at a time, operation for operation.
simd::Float4 FastTanh4(simd::Float4 v) noexcept
{
    using V = simd::Float4;
    const V nine = V::Splat(9.0f), minusNine = V::Splat(-9.0f);
    const V x = V::Select(V::Less(minusNine, v), V::Select(V::Less(v, nine), v, nine), minusNine);
    const V t = x * x;
    const V p = (((((V::Splat(-8.4953877e-14f) * t + V::Splat(5.2812370e-11f)) * t - V::Splat(2.0233535e-8f)) * t
                   + V::Splat(1.1156684e-5f)) * t + V::Splat(3.1042044e-3f)) * t + V::Splat(0.13084239f)) * t
                + V::Splat(1.0f);
    const V q = ((V::Splat(2.5464937e-4f) * t + V::Splat(0.024496188f)) * t + V::Splat(0.46417567f)) * t + V::Splat(1.0f);
    return x * p / q;
}
} // namespace

simd::Float4 SatQuad(Sat& left, Sat& right, simd::Float4 x, float amount, const SatCoeffs& c) noexcept
{
    using V = simd::Float4;
    alignas(16) float in[4];
    x.Store(in);
    const float lo = 0.9f * c.threshold;
    const float hi = 1.02f * c.threshold;
    if (amount < kSatMinAmount || lo >= hi || left.attack != right.attack || left.release != right.release)
    {
        const float l0 = left.Process(in[0], amount, c.threshold, c.drive, c.makeup);
        const float r0 = right.Process(in[1], amount, c.threshold, c.drive, c.makeup);
        const float l1 = left.Process(in[2], amount, c.threshold, c.drive, c.makeup);
        const float r1 = right.Process(in[3], amount, c.threshold, c.drive, c.makeup);
        return V::Set(l0, r0, l1, r1);
    }

    // The envelope is the one part that runs sample after sample: each channel's earlier lane
    // first. Everything after it is Sat::Process in four lanes.
    const auto follow = [&](float env, float v) {
        const float a = std::fabs(v);
        return (env - a) * (a > env ? left.attack : left.release) + a;
    };
    const float envL0 = follow(left.env, in[0]);
    const float envR0 = follow(right.env, in[1]);
    left.env = follow(envL0, in[2]);
    right.env = follow(envR0, in[3]);
    const V env = V::Set(envL0, envR0, left.env, right.env);

    // Two of Process's divisions become multiplies by a reciprocal: a rounding apart.
    const V zero = V::Splat(0.0f), one = V::Splat(1.0f);
    const V u = (env - V::Splat(lo)) * V::Splat(1.0f / (hi - lo));
    const V t = V::Select(V::Less(zero, u), V::Select(V::Less(u, one), u, one), zero);
    const V g = t * t * (V::Splat(3.0f) - V::Splat(2.0f) * t);

    const V threshold = V::Splat(c.threshold);
    V y = V::Select(V::Less(threshold, env), x * threshold / env, x);
    if (c.drive > 1e-5f)
        y = FastTanh4(y * V::Splat(c.drive)) * V::Splat(1.0f / c.drive);
    return V::Splat(c.makeup) * (x + g * (y - x));
}

SatCoeffs SatCoeffsFor(float amount) noexcept
{
    const float s = Clamp(amount, 0.0f, 10.0f);
    SatCoeffs c;
    c.threshold = DbToGain(-0.65f * s - 3.0f);
    c.drive = (std::exp(0.4013f * s) - 1.0f) * 0.0614f;
    c.makeup = DbToGain(0.2f * s);
    return c;
}

ToneShape ToneCurve(float value) noexcept
{
    const float x = Clamp(value, 0.0f, 100.0f);
    if (x <= 50.0f)
    {
        const float a = x / 50.0f;
        return { std::exp(9.903487f - 1.7867718f * a), 0.707f - 0.399f * a, 1.07f * a };
    }
    const float e = (x - 50.0f) / 50.0f;
    return { std::exp(8.116715f - 2.005248f * e), 0.308f + 0.148f * e, 1.07f + 1.76f * e };
}

void MonoSense::Init(float sampleRate) noexcept
{
    peak[0] = peak[1] = 0.0f;
    peakDecay = std::exp(-1.0f / (0.3f * sampleRate));
    mix[0] = mix[1] = 0.0f;
    mixStay = std::exp(-1.0f / (0.05f * sampleRate));
}

bool MonoSense::SameState(const MonoSense& other) const noexcept
{
    return std::memcmp(peak, other.peak, sizeof peak) == 0 && std::memcmp(mix, other.mix, sizeof mix) == 0
           && peakDecay == other.peakDecay && mixStay == other.mixStay;
}

void WowFlutter::Init(float sampleRate) noexcept
{
    for (int n = 0; n < kLanes; ++n)
    {
        // Lanes past the seventeenth stand still at phase 0 and weigh nothing.
        Osc o;
        if (n < kNumOsc)
            o.Init(kOscP[n] / kPi, sampleRate, -static_cast<float>(n) * kGoldenAngle);
        sinPart[n] = o.sinPart;
        cosPart[n] = o.cosPart;
        k[n] = o.k;
        weight[n] = n < kNumOsc ? kOscWeight[n] : 0.0f;
    }

    // Amounts run 0..10; a tenth of the full amount per step.
    wowScale = 0.001f * sampleRate * 0.1f * kWowRmsMs * kWowNorm;
    flutterScale = 0.001f * sampleRate * 0.1f * kFlutterRmsMs * kFlutterNorm;
}

float WowFlutter::Next(float wow, float flutter) noexcept
{
    using V = simd::Float4;
    // Every oscillator steps as Osc::Step does, four at a time; the weighted terms are then
    // summed one by one in oscillator order.
    alignas(16) float term[kLanes];
    for (int n = 0; n < kLanes; n += 4)
    {
        const V kn = V::Load(k + n);
        const V s = V::Load(sinPart + n) + kn * V::Load(cosPart + n);
        const V c = V::Load(cosPart + n) - kn * s;
        s.Store(sinPart + n);
        c.Store(cosPart + n);
        (V::Load(weight + n) * s).Store(term + n);
    }
    float wowSum = 0.0f;
    for (int n = 0; n < kNumWow; ++n)
        wowSum += term[n];
    float flutterSum = 0.0f;
    for (int n = kNumWow; n < kNumOsc; ++n)
        flutterSum += term[n];
    return wow * wowScale * wowSum + flutter * flutterScale * flutterSum;
}

void TapePath::Init(float sampleRate) noexcept
{
    sat.Init(2.0f * sampleRate);
    playback.SetLowPass(sampleRate, std::min(0.45f * sampleRate, 15500.0f), 0.707f);
    tone.SetLowPass(sampleRate, std::min(0.45f * sampleRate, 20000.0f), 0.707f);
    Reset();
}

void TapePath::Reset() noexcept
{
    sat.Reset();
    playback.Reset();
    tone.Reset();
    last = 0.0f;
}

float ApplyToneCurve(float value, float sampleRate, TapePath& left, TapePath& right) noexcept
{
    const ToneShape shape = ToneCurve(value);
    Bq design;
    design.SetLowPass(sampleRate, shape.cutoffHz, shape.q);
    left.tone.CopyCoefficients(design);
    right.tone.CopyCoefficients(design);
    return DbToGain(shape.gainDb);
}

} // namespace vexildelay::tape
