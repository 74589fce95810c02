#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AlgorithmStress.h"
#include "DspTestUtils.h"
#include "dsp/LofiDelay.h"

using namespace vexiltest;
using vexildelay::LofiDelay;

namespace
{
constexpr float kRate = 48000.0f;
constexpr std::size_t kDelay = 19200;  // 400 ms after Init

std::unique_ptr<LofiDelay> makeLofi(float rate = kRate)
{
    auto lofi = std::make_unique<LofiDelay>();
    lofi->Init(rate);
    lofi->SetFeedback(0.0f);
    lofi->SetModRate(0.0f);   // 16 bits
    lofi->SetModDepth(0.0f);  // 48 kHz
    return lofi;
}

// Samples at which the held value changed, from `from` on.
std::vector<std::size_t> changes(const std::vector<float>& out, std::size_t from)
{
    std::vector<std::size_t> at;
    for (std::size_t n = from; n < out.size(); ++n)
        if (out[n] != out[n - 1])
            at.push_back(n);
    return at;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Bit depth

struct QuantiseCase
{
    float bitsKnob;
    float in;
    float out;
};

TEST(LofiBits, TheEchoIsRoundedToTheNearestStepWithHalfWayValuesUpward)
{
    const QuantiseCase cases[] = {
        { 1.0f, 0.05f, 0.0f },        // 4 bits: steps of 0.125
        { 1.0f, 0.07f, 0.125f },
        { 1.0f, 0.0625f, 0.125f },    // half way: up
        { 1.0f, -0.0625f, 0.0f },     // half way: up, towards zero here
        { 1.0f, -0.07f, -0.125f },
        { 1.0f, -0.1875f, -0.125f },
        { 0.5f, 0.3f, 154.0f / 512.0f },      // 10 bits: steps of 2^-9
        { 0.0f, 0.3f, 9830.0f / 32768.0f },   // 16 bits: steps of 2^-15
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "bits knob " << c.bitsKnob << ", input " << c.in);
        auto lofi = makeLofi();
        lofi->SetModRate(c.bitsKnob);
        const std::vector<float> in(kDelay + 10, c.in);
        std::vector<float> outL, outR;
        render(*lofi, in, in, outL, outR);
        EXPECT_EQ(outL.back(), c.out);
        EXPECT_EQ(outR.back(), c.out);
    }
}

TEST(LofiBits, EachRepeatIsCrushedAgainUntilItFallsBelowHalfAStep)
{
    // 4 bits, feedback 0.42: a 0.2 burst echoes as 0.25; its repeat (0.105) is rounded to 0.125;
    // the next (0.0525) is under half a step and vanishes.
    auto lofi = makeLofi();
    lofi->SetModRate(1.0f);
    lofi->SetFeedback(0.4f);
    lofi->SetTone(1.0f);
    std::vector<float> in(4 * kDelay, 0.0f);
    std::fill(in.begin(), in.begin() + 2000, 0.2f);
    std::vector<float> outL, outR;
    render(*lofi, in, in, outL, outR);

    EXPECT_EQ(outL[kDelay + 1000], 0.25f);
    EXPECT_EQ(outL[2 * kDelay + 1000], 0.125f);
    EXPECT_EQ(maxAbs(outL, 3 * kDelay), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Held-sample rate

struct HoldCase
{
    float rate;
    float rateKnob;
    std::size_t period;  // samples between new values
};

TEST(LofiRate, NewValuesAreTakenAtTheReducedRateTheRightChannelHalfAPeriodAfterTheLeft)
{
    const HoldCase cases[] = {
        { 48000.0f, 0.0f, 1 },   // 48 kHz: every sample
        { 48000.0f, 1.0f, 24 },  // 2 kHz
        { 96000.0f, 0.0f, 2 },   // capped at the host rate's half
        { 8000.0f, 1.0f, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, rate knob " << c.rateKnob);
        auto lofi = makeLofi(c.rate);
        lofi->SetModDepth(c.rateKnob);

        // A ramp steep enough that every new value differs from the last at 16 bits.
        const std::size_t delay = static_cast<std::size_t>(0.4f * c.rate);
        std::vector<float> in(delay + 100 * c.period + 10);
        for (std::size_t n = 0; n < in.size(); ++n)
            in[n] = -1.0f + 5e-5f * static_cast<float>(n);
        std::vector<float> outL, outR;
        render(*lofi, in, in, outL, outR);

        const auto left = changes(outL, delay + 1);
        const auto right = changes(outR, delay + 1);
        ASSERT_GE(left.size(), 90u);
        ASSERT_GE(right.size(), 90u);
        for (std::size_t k = 1; k < left.size(); ++k)
            ASSERT_EQ(left[k] - left[k - 1], c.period) << "left, change " << k;
        for (std::size_t k = 1; k < right.size(); ++k)
            ASSERT_EQ(right[k] - right[k - 1], c.period) << "right, change " << k;
        // The left clock starts at 0 and the right at half a period, so the left takes its first
        // value a full period in and the right half a period in.
        EXPECT_EQ((left[0] + 1) % c.period, 0u);
        EXPECT_EQ((right[0] + 1 + c.period / 2) % c.period, 0u);
    }
}

// ---------------------------------------------------------------------------------------------
// Switching in and safety

TEST(LofiSwitching, WriteDryKeepsTheLineCurrentSoTheFirstEchoIsReady)
{
    auto lofi = makeLofi();
    const auto in = impulse(kDelay + 200, 100, 0.5f);
    std::vector<float> outL(in.size(), 0.0f), outR(in.size(), 0.0f);
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        if (n < 5000)
            lofi->WriteDry(in[n], in[n]);
        else
            lofi->Process(in[n], in[n], outL[n], outR[n]);
    }
    EXPECT_EQ(outL[kDelay + 100], 0.5f);
    EXPECT_EQ(peakIndex(outL), kDelay + 100);
}

TEST(LofiSafety, StaysFiniteAndBoundedAtFullFeedbackWithEveryKnobAtEitherEnd)
{
    // Bits, rate, tone, time (20 ms or 400 ms), reverse, ping-pong.
    auto lofi = std::make_unique<LofiDelay>();
    for (unsigned combo = 0; combo < 64; ++combo)
    {
        SCOPED_TRACE(testing::Message() << "combination " << combo);
        lofi->Init(kRate);
        lofi->SetFeedback(1.0f);
        lofi->SetModRate(knobEnd(combo, 0));
        lofi->SetModDepth(knobEnd(combo, 1));
        lofi->SetTone(knobEnd(combo, 2));
        lofi->SetTimeMs(switchOn(combo, 3) ? 20.0f : 400.0f, true);
        lofi->SetReverse(switchOn(combo, 4));
        lofi->SetPingPong(switchOn(combo, 5));

        // The line holds at most 4; a Hermite read overshoots by at most 1.25 and the two reverse
        // windows sum to at most 1.5; rounding adds half a step (1/16 at 4 bits).
        const float peak = peakOverNoise(*lofi, 96000);
        EXPECT_LE(peak, 4.0f * 1.25f * 1.5f + 0.0625f);
        EXPECT_GT(peak, 0.01f);
    }
}
