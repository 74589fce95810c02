#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace QueltCore_DSP
{

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

// Comparisons written so that a NaN lands on the lower bound instead of passing through:
// a setter fed garbage by a host must still leave the DSP in a playable state.
inline float Clamp(float x, float lo, float hi) noexcept
{
    return x > lo ? (x < hi ? x : hi) : lo;
}

inline float Clamp01(float x) noexcept { return Clamp(x, 0.0f, 1.0f); }

// Everything written into a line with feedback goes through this; it bounds a runaway loop.
inline float WriteClamp(float x) noexcept { return Clamp(x, -4.0f, 4.0f); }

// Infinity and NaN share the all-ones exponent; a bit test avoids libm and survives fast-math.
inline bool IsFiniteSample(float x) noexcept
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits & 0x7f800000u) != 0x7f800000u;
}

// y += (x - y) * g with g = 1 - exp(-2 pi fc / fs).
inline float OnePoleCoef(float fc, float sampleRate) noexcept
{
    return Clamp01(1.0f - std::exp(-kTwoPi * fc / sampleRate));
}

// Tone knob 0..1 as a feedback low-pass from 2 kHz to 20 kHz.
inline float ToneCoef(float tone, float sampleRate) noexcept
{
    return OnePoleCoef(2000.0f * std::pow(10.0f, Clamp01(tone)), sampleRate);
}

// The coefficient every feedback tone filter starts with: fully open at 20 kHz.
inline float OpenToneCoef(float sampleRate) noexcept
{
    return Clamp01(1.0f - std::exp(-125663.71f / sampleRate));
}

// 30 ms one-pole glide of the delay heads.
inline float GlideCoef(float sampleRate) noexcept
{
    return Clamp01(1.0f - std::exp(-33.333336f / sampleRate));
}

// Parabolic approximation of a sine over phase 0..1: 0 at 0 and 0.5, -1 at 0.25, +1 at 0.75.
inline float ParabolicSine(float phase) noexcept
{
    const float x = 2.0f * phase - 1.0f;
    return 4.0f * x * (1.0f - std::fabs(x));
}

// Rational tanh stand-in of the bucket-brigade models: 1 maps to 28/36, |x| > 3 to +/-1.
inline float SoftClip(float x) noexcept
{
    if (x < -3.0f)
        return -1.0f;
    if (x > 3.0f)
        return 1.0f;
    const float x2 = x * x;
    return x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
}

} // namespace QueltCore_DSP
