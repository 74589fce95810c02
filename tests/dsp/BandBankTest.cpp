#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "DspTestUtils.h"
#include "dsp/BandBank.h"
#include "dsp/OctaveGenerator.h"

using orvikoctave::BandBank;
using orvikoctave::BandShifter;
using orvikoctave::OctaveGenerator;
namespace simd = QueltCore_DSP::simd;

namespace
{
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The input of the bank at 8 kHz: tones inside the band range that come and go, noise, a stretch
// of silence and one of very small values, so that phases wrap, polarities flip and states decay.
std::vector<float> bankInput()
{
    vexiltest::Noise noise(99u);
    std::vector<float> x(24000);
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        const double t = static_cast<double>(n) / 8000.0;
        double v = 0.4 * std::sin(2.0 * M_PI * 220.0 * t) + 0.3 * std::sin(2.0 * M_PI * 97.0 * t);
        v += 0.2 * noise.next();
        if (n >= 9000 && n < 13000)
            v = 0.0;
        if (n >= 13000 && n < 15000)
            v *= 1e-30;
        x[n] = static_cast<float>(v);
    }
    return x;
}

// Eighty single bands as BandShifter runs them, summed in band order: what the bank must give.
struct OneByOne
{
    std::vector<BandShifter> bands;

    explicit OneByOne(const BandBank& bank)
    {
        for (int i = 0; i < BandBank::kNumBands; ++i)
            bands.push_back(bank.Get(i));
    }

    float Update(float x, int mode)
    {
        float sum = 0.0f;
        for (auto& band : bands)
        {
            if (mode == 0)
            {
                band.UpdateDownOnly(x);
                sum += band.downOut.re;
            }
            else
            {
                band.UpdateUpOnly(x);
                sum += band.upOut;
            }
        }
        return sum;
    }
};

template <typename V>
void expectSameAsOneBandAtATime()
{
    OctaveGenerator designed;
    designed.Init(8000.0f);
    auto bank = std::make_unique<BandBank>(designed.bank);
    OneByOne reference(*bank);

    const auto x = bankInput();
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        // Octave down, then up, then down again: each band keeps its state across the change.
        const int mode = n < 10000 ? 0 : (n < 17000 ? 1 : 0);
        const float sum = mode == 0 ? bank->template UpdateDown<V>(x[n]) : bank->template UpdateUp<V>(x[n]);
        const float expected = reference.Update(x[n], mode);
        ASSERT_TRUE(sameBits(sum, expected)) << "sample " << n << ": " << sum << " instead of " << expected;
    }
    for (int i = 0; i < BandBank::kNumBands; ++i)
    {
        const BandShifter a = bank->Get(i), &b = reference.bands[static_cast<std::size_t>(i)];
        for (const auto& [p, q] : { std::pair { a.s1.re, b.s1.re }, { a.s1.im, b.s1.im }, { a.s2.re, b.s2.re },
                                    { a.s2.im, b.s2.im }, { a.y.re, b.y.re }, { a.downOut.im, b.downOut.im },
                                    { a.polarity, b.polarity } })
            ASSERT_TRUE(sameBits(p, q)) << "band " << i;
    }
}
} // namespace

// The bank runs four bands at a time; band for band and in the sum it gives the bits that one
// band at a time gives, in the portable form and (where the compiler targets it) in SSE2.
TEST(BandBank, FourAtATimeGivesTheBitsOfOneBandAtATimePortably)
{
    expectSameAsOneBandAtATime<simd::Float4Scalar>();
}

#if VEXIL_HAVE_SSE2
TEST(BandBank, FourAtATimeGivesTheBitsOfOneBandAtATimeInSse2)
{
    expectSameAsOneBandAtATime<simd::Float4Sse>();
}
#endif
