#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VEXIL_HAVE_SSE2 1
#endif

// Small vector helpers inline even where the compiler's size estimate says no: a call in the
// middle of a vector loop costs more than the loop body.
#if defined(__GNUC__)
#define VEXIL_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define VEXIL_ALWAYS_INLINE inline
#endif

// Four floats worked on together, for code that runs the same arithmetic on many independent
// lanes (the bands of the octave bank). Every operation is the plain IEEE one, lane by lane, with
// no fused or approximate instructions, so the SSE2 form and the portable one give the same bits,
// and both give what the same code in scalar floats gives for each lane.
namespace QueltCore_DSP::simd
{

// The portable form: four plain floats.
struct Float4Scalar
{
    float v[4];

    static Float4Scalar Load(const float* p) noexcept
    {
        Float4Scalar r;
        std::memcpy(r.v, p, sizeof r.v);
        return r;
    }
    static Float4Scalar Splat(float x) noexcept { return { { x, x, x, x } }; }
    static Float4Scalar Set(float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
    void Store(float* p) const noexcept { std::memcpy(p, v, sizeof v); }

    template <typename Op>
    static Float4Scalar Map(const Float4Scalar& a, const Float4Scalar& b, Op op) noexcept
    {
        Float4Scalar r;
        for (int i = 0; i < 4; ++i)
            r.v[i] = op(a.v[i], b.v[i]);
        return r;
    }
    // Bitwise work on the patterns of the floats.
    template <typename Op>
    static Float4Scalar MapBits(const Float4Scalar& a, const Float4Scalar& b, Op op) noexcept
    {
        Float4Scalar r;
        for (int i = 0; i < 4; ++i)
        {
            std::uint32_t x, y;
            std::memcpy(&x, &a.v[i], sizeof x);
            std::memcpy(&y, &b.v[i], sizeof y);
            const std::uint32_t z = op(x, y);
            std::memcpy(&r.v[i], &z, sizeof z);
        }
        return r;
    }

    friend Float4Scalar operator+(Float4Scalar a, Float4Scalar b) noexcept { return Map(a, b, [](float x, float y) { return x + y; }); }
    friend Float4Scalar operator-(Float4Scalar a, Float4Scalar b) noexcept { return Map(a, b, [](float x, float y) { return x - y; }); }
    friend Float4Scalar operator*(Float4Scalar a, Float4Scalar b) noexcept { return Map(a, b, [](float x, float y) { return x * y; }); }
    friend Float4Scalar operator/(Float4Scalar a, Float4Scalar b) noexcept { return Map(a, b, [](float x, float y) { return x / y; }); }
    friend Float4Scalar operator&(Float4Scalar a, Float4Scalar b) noexcept { return MapBits(a, b, [](std::uint32_t x, std::uint32_t y) { return x & y; }); }
    friend Float4Scalar operator|(Float4Scalar a, Float4Scalar b) noexcept { return MapBits(a, b, [](std::uint32_t x, std::uint32_t y) { return x | y; }); }
    friend Float4Scalar operator^(Float4Scalar a, Float4Scalar b) noexcept { return MapBits(a, b, [](std::uint32_t x, std::uint32_t y) { return x ^ y; }); }

    // All ones where a < b (false for NaN), else all zeros.
    static Float4Scalar Less(Float4Scalar a, Float4Scalar b) noexcept
    {
        Float4Scalar r;
        for (int i = 0; i < 4; ++i)
        {
            const std::uint32_t m = a.v[i] < b.v[i] ? 0xffffffffu : 0u;
            std::memcpy(&r.v[i], &m, sizeof m);
        }
        return r;
    }
    // ~mask & a, bit by bit.
    static Float4Scalar AndNot(Float4Scalar mask, Float4Scalar a) noexcept
    {
        return MapBits(mask, a, [](std::uint32_t m, std::uint32_t x) { return ~m & x; });
    }
    // mask ? a : b, bit by bit.
    static Float4Scalar Select(Float4Scalar mask, Float4Scalar a, Float4Scalar b) noexcept
    {
        return MapBits(mask, a, [](std::uint32_t m, std::uint32_t x) { return m & x; })
               | MapBits(mask, b, [](std::uint32_t m, std::uint32_t y) { return ~m & y; });
    }
    // The pattern 0x5f3759df - (bits >> 1) of the fast inverse square root's first guess.
    static Float4Scalar RsqrtGuess(Float4Scalar a) noexcept
    {
        return MapBits(a, a, [](std::uint32_t x, std::uint32_t) { return 0x5f3759dfu - (x >> 1); });
    }
};

#if VEXIL_HAVE_SSE2
// SSE2, the x86-64 baseline.
struct Float4Sse
{
    __m128 v;

    static Float4Sse Load(const float* p) noexcept { return { _mm_load_ps(p) }; }
    static Float4Sse Splat(float x) noexcept { return { _mm_set1_ps(x) }; }
    static Float4Sse Set(float a, float b, float c, float d) noexcept { return { _mm_setr_ps(a, b, c, d) }; }
    void Store(float* p) const noexcept { _mm_store_ps(p, v); }

    friend Float4Sse operator+(Float4Sse a, Float4Sse b) noexcept { return { _mm_add_ps(a.v, b.v) }; }
    friend Float4Sse operator-(Float4Sse a, Float4Sse b) noexcept { return { _mm_sub_ps(a.v, b.v) }; }
    friend Float4Sse operator*(Float4Sse a, Float4Sse b) noexcept { return { _mm_mul_ps(a.v, b.v) }; }
    friend Float4Sse operator/(Float4Sse a, Float4Sse b) noexcept { return { _mm_div_ps(a.v, b.v) }; }
    friend Float4Sse operator&(Float4Sse a, Float4Sse b) noexcept { return { _mm_and_ps(a.v, b.v) }; }
    friend Float4Sse operator|(Float4Sse a, Float4Sse b) noexcept { return { _mm_or_ps(a.v, b.v) }; }
    friend Float4Sse operator^(Float4Sse a, Float4Sse b) noexcept { return { _mm_xor_ps(a.v, b.v) }; }

    static Float4Sse Less(Float4Sse a, Float4Sse b) noexcept { return { _mm_cmplt_ps(a.v, b.v) }; }
    static Float4Sse AndNot(Float4Sse mask, Float4Sse a) noexcept { return { _mm_andnot_ps(mask.v, a.v) }; }
    static Float4Sse Select(Float4Sse mask, Float4Sse a, Float4Sse b) noexcept
    {
        return { _mm_or_ps(_mm_and_ps(mask.v, a.v), _mm_andnot_ps(mask.v, b.v)) };
    }
    static Float4Sse RsqrtGuess(Float4Sse a) noexcept
    {
        const __m128i bits = _mm_castps_si128(a.v);
        return { _mm_castsi128_ps(_mm_sub_epi32(_mm_set1_epi32(0x5f3759df), _mm_srli_epi32(bits, 1))) };
    }
};

using Float4 = Float4Sse;
#else
using Float4 = Float4Scalar;
#endif

// The sign bit alone, as a pattern to mask and flip with.
template <typename V>
V SignBits() noexcept
{
    return V::Splat(-0.0f);
}

} // namespace QueltCore_DSP::simd
