#pragma once

#include <cstdint>
#include <cstring>

#include "FastMath.h"

namespace orvikoctave
{

struct Complex
{
    float re = 0.0f;
    float im = 0.0f;
};

// One narrow band of the octave bank: a low-pass prototype shifted up to the band centre, so the
// output is the band's analytic signal. Its phase, halved or doubled at unchanged magnitude,
// makes the octave-down and octave-up voices.
struct BandShifter
{
    // Centre fc and bandwidth bw in Hz at rate fs; designed in double precision. Clears the state.
    void SetCoeffs(float fc, float fs, float bw);

    // Forgets the signal, keeps the design.
    void ClearState() noexcept
    {
        s1 = {};
        s2 = {};
        y = {};
        upOut = 0.0f;
        downOut = {};
        polarity = 1.0f;
    }

    // Octave down: the complex output with half the phase of y.
    void UpdateDownOnly(float x) noexcept
    {
        Filter(x);
        const float re = y.re, im = y.im;
        const float q = FastRsqrt(re * re + im * im + 1e-12f);
        const float h = 0.5f * re * q; // half the cosine of the phase
        const float c = 0.5f + h;
        const float s = 0.5f - h;
        const float cosHalf = c > 0.0f ? FastSqrt(c) : 0.0f;
        float sinHalf = s > 0.0f ? FastSqrt(s) : 0.0f;
        if (SignBit(im))
            sinHalf = -sinHalf;
        // y turned back by half its phase.
        downOut.re = polarity * (re * cosHalf + im * sinHalf);
        downOut.im = polarity * (im * cosHalf - re * sinHalf);
    }

    // Octave up: |y| cos 2phi, the real part of y^2 / |y|.
    void UpdateUpOnly(float x) noexcept
    {
        Filter(x);
        const float re2 = y.re * y.re, im2 = y.im * y.im;
        upOut = (re2 - im2) * FastRsqrt(re2 + im2 + 1e-12f);
    }

    float b0 = 0.0f;
    Complex b1, b2;
    Complex a1, a2;
    Complex s2, s1;
    Complex y;
    float upOut = 0.0f;
    Complex downOut;
    float polarity = 1.0f;

private:
    static bool SignBit(float v) noexcept
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return (bits >> 31) != 0;
    }

    // Transposed direct form II with a real input, then the polarity that keeps the half phase
    // continuous: when the phase wraps through +-pi, the half angle jumps by pi, and flipping the
    // sign undoes that jump.
    void Filter(float x) noexcept
    {
        const Complex out { b0 * x + s1.re, s1.im }; // b0 and x are real
        Complex next;
        next.re = b1.re * x + s2.re - (a1.re * out.re - a1.im * out.im);
        next.im = b1.im * x + s2.im - (a1.re * out.im + a1.im * out.re);
        s2.re = b2.re * x - (a2.re * out.re - a2.im * out.im);
        s2.im = b2.im * x - (a2.re * out.im + a2.im * out.re);
        s1 = next;

        if (out.re < 0.0f && SignBit(out.im) != SignBit(y.im))
            polarity = -polarity;
        y = out;
    }
};

} // namespace orvikoctave
