#pragma once

#include "BandShifter.h"
#include "Float4.h"

namespace orvikoctave
{

// The octave bank's bands stored field by field, so that four bands run at once. Each band does
// exactly what BandShifter does for one, operation for operation, and the bands' outputs are
// summed one by one in band order as before: the voice comes out the same to the bit, whatever
// the vector width. V is QueltCore_DSP::simd::Float4 (SSE2) or its portable twin.
struct BandBank
{
    static constexpr int kNumBands = 80;
    static_assert(kNumBands % 4 == 0, "the bands run four at a time");

    // Design and state of band i, as a BandShifter holds them.
    void Set(int i, const BandShifter& band) noexcept;
    BandShifter Get(int i) const noexcept;

    // Forgets the signal, keeps the designs.
    void ClearState() noexcept;

    // One decimated sample through every band: the sum of the bands' octave-down outputs (the
    // real parts of y turned back by half its phase), or of their octave-up outputs.
    template <typename V>
    float UpdateDown(float x) noexcept;
    template <typename V>
    float UpdateUp(float x) noexcept;

    alignas(16) float b0[kNumBands];
    alignas(16) float b1re[kNumBands], b1im[kNumBands], b2re[kNumBands], b2im[kNumBands];
    alignas(16) float a1re[kNumBands], a1im[kNumBands], a2re[kNumBands], a2im[kNumBands];
    alignas(16) float s1re[kNumBands], s1im[kNumBands], s2re[kNumBands], s2im[kNumBands];
    alignas(16) float yre[kNumBands], yim[kNumBands];
    alignas(16) float upOut[kNumBands];
    alignas(16) float downRe[kNumBands], downIm[kNumBands];
    alignas(16) float polarity[kNumBands];

private:
    // The filter step of four bands from k, with the polarity that keeps their half phase
    // continuous; leaves the new outputs in yre/yim and returns them.
    template <typename V>
    VEXIL_ALWAYS_INLINE void Filter(int k, V x, V& re, V& im) noexcept;

    template <typename V>
    VEXIL_ALWAYS_INLINE static V FastRsqrt(V v) noexcept
    {
        const V r = V::RsqrtGuess(v);
        return r * (V::Splat(1.5f) - V::Splat(0.5f) * v * r * r);
    }
};

template <typename V>
VEXIL_ALWAYS_INLINE void BandBank::Filter(int k, V x, V& re, V& im) noexcept
{
    // Transposed direct form II with a real input, in BandShifter::Filter's order of operations.
    const V s1r = V::Load(s1re + k), s1i = V::Load(s1im + k);
    const V a1r = V::Load(a1re + k), a1i = V::Load(a1im + k);
    const V a2r = V::Load(a2re + k), a2i = V::Load(a2im + k);
    re = V::Load(b0 + k) * x + s1r;
    im = s1i;
    const V nextRe = V::Load(b1re + k) * x + V::Load(s2re + k) - (a1r * re - a1i * im);
    const V nextIm = V::Load(b1im + k) * x + V::Load(s2im + k) - (a1r * im + a1i * re);
    (V::Load(b2re + k) * x - (a2r * re - a2i * im)).Store(s2re + k);
    (V::Load(b2im + k) * x - (a2r * im + a2i * re)).Store(s2im + k);
    nextRe.Store(s1re + k);
    nextIm.Store(s1im + k);

    // Through +-pi (real part negative, imaginary part changing sign) the polarity flips.
    const V sign = QueltCore_DSP::simd::SignBits<V>();
    const V flip = V::Less(re, V::Splat(0.0f)) & ((im ^ V::Load(yim + k)) & sign);
    (V::Load(polarity + k) ^ flip).Store(polarity + k);
    re.Store(yre + k);
    im.Store(yim + k);
}

template <typename V>
float BandBank::UpdateDown(float x) noexcept
{
    const V vx = V::Splat(x);
    const V zero = V::Splat(0.0f), half = V::Splat(0.5f);
    const V sign = QueltCore_DSP::simd::SignBits<V>();
    alignas(16) float lanes[4];
    float sum = 0.0f;
    for (int k = 0; k < kNumBands; k += 4)
    {
        V re, im;
        Filter(k, vx, re, im);
        const V q = FastRsqrt(re * re + im * im + V::Splat(1e-12f));
        const V h = half * re * q;  // half the cosine of the phase
        const V c = half + h;
        const V s = half - h;
        const V cosHalf = V::Select(V::Less(zero, c), c * FastRsqrt(c), zero);
        const V sinHalf = V::Select(V::Less(zero, s), s * FastRsqrt(s), zero) ^ (im & sign);
        const V pol = V::Load(polarity + k);
        const V dRe = pol * (re * cosHalf + im * sinHalf);
        (pol * (im * cosHalf - re * sinHalf)).Store(downIm + k);
        dRe.Store(downRe + k);

        dRe.Store(lanes);
        sum += lanes[0];
        sum += lanes[1];
        sum += lanes[2];
        sum += lanes[3];
    }
    return sum;
}

template <typename V>
float BandBank::UpdateUp(float x) noexcept
{
    const V vx = V::Splat(x);
    alignas(16) float lanes[4];
    float sum = 0.0f;
    for (int k = 0; k < kNumBands; k += 4)
    {
        V re, im;
        Filter(k, vx, re, im);
        const V re2 = re * re, im2 = im * im;
        const V up = (re2 - im2) * FastRsqrt(re2 + im2 + V::Splat(1e-12f));
        up.Store(upOut + k);

        up.Store(lanes);
        sum += lanes[0];
        sum += lanes[1];
        sum += lanes[2];
        sum += lanes[3];
    }
    return sum;
}

} // namespace orvikoctave
