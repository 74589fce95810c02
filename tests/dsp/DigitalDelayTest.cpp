#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "AlgorithmStress.h"
#include "DspTestUtils.h"
#include "dsp/DigitalDelay.h"

using namespace vexiltest;
using vexildelay::DigitalDelay;

namespace
{
constexpr float kRate = 48000.0f;
constexpr std::size_t kDelay = 19200; // 400 ms after Init

class DigitalDelayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        delay = std::make_unique<DigitalDelay>();
        delay->Init(kRate);
        delay->SetFeedback(0.0f);
    }

    std::unique_ptr<DigitalDelay> delay;
    std::vector<float> outL, outR;
};
} // namespace

TEST_F(DigitalDelayTest, FirstEchoOfAnImpulseIsTheImpulseItselfAtTheDelayTime)
{
    const auto in = impulse(kDelay + 100);
    render(*delay, in, in, outL, outR);

    EXPECT_EQ(peakIndex(outL), kDelay);
    EXPECT_EQ(outL[kDelay], 1.0f);
    EXPECT_EQ(outR[kDelay], 1.0f);
    EXPECT_EQ(maxAbs(outL, 0, kDelay), 0.0f);
    EXPECT_EQ(maxAbs(outL, kDelay + 1), 0.0f);
}

TEST_F(DigitalDelayTest, ToneFiltersTheRepeatsButNotTheFirstEcho)
{
    delay->SetFeedback(0.5f);
    delay->SetTone(0.0f); // 2 kHz
    const auto in = impulse(2 * kDelay + 10);
    render(*delay, in, in, outL, outR);

    const float g = 1.0f - std::exp(-6.2831855f * 2000.0f / kRate);
    const float fb = 0.5f * 1.05f;
    EXPECT_EQ(outL[kDelay], 1.0f);
    EXPECT_NEAR(outL[2 * kDelay], fb * g, 1e-6f);
    EXPECT_NEAR(outL[2 * kDelay + 1], fb * g * (1.0f - g), 1e-6f);
}

TEST_F(DigitalDelayTest, PingPongSendsTheSecondEchoOfALeftSignalToTheRight)
{
    delay->SetFeedback(0.5f);
    delay->SetTone(1.0f);
    delay->SetPingPong(true);
    const auto inL = impulse(2 * kDelay + 10);
    const std::vector<float> inR(inL.size(), 0.0f);
    render(*delay, inL, inR, outL, outR);

    EXPECT_EQ(outL[kDelay], 1.0f);
    EXPECT_EQ(outR[kDelay], 0.0f);
    EXPECT_EQ(maxAbs(outL, kDelay + 1), 0.0f);
    EXPECT_GT(outR[2 * kDelay], 0.3f);
}

TEST_F(DigitalDelayTest, ReversePlaysThePastBackwardsFromTheWriteHead)
{
    // An impulse 10000 samples before reverse starts. Grain one reads 4 + 2 (k + 1) samples back
    // at the k-th sample after the switch, so it meets the impulse at k = 9994.
    const std::size_t switchAt = 10000;
    playImpulseThenReverse(*delay, switchAt, switchAt + 12000, outL, outR);

    // The grain phase is a float accumulator, so the read position drifts by a few samples.
    const std::size_t expected = switchAt + 9994;
    EXPECT_NEAR(static_cast<double>(peakIndex(outL, switchAt)), static_cast<double>(expected), 4.0);
    // Grain one's window there, over the sum of both windows (the other grain is at u - 0.5).
    const float u = 9995.0f / 19200.0f;
    const float m = u - 0.5f;
    EXPECT_NEAR(maxAbs(outL, switchAt), u * (1.0f - u) / (u * (1.0f - u) + m * (1.0f - m)), 0.02f);
    // The forward echo at 19200 is gone.
    EXPECT_LT(std::fabs(outL[kDelay]), 1e-3f);
}

TEST_F(DigitalDelayTest, ModulationIsInQuadratureSoAMonoInputGainsWidth)
{
    delay->SetModDepth(1.0f);
    delay->SetModRate(1.0f);
    const auto in = sine(kDelay + 4800, 440.0f, kRate);
    render(*delay, in, in, outL, outR);

    float diff = 0.0f;
    for (std::size_t n = kDelay + 2000; n < in.size(); ++n)
        diff = std::max(diff, std::fabs(outL[n] - outR[n]));
    EXPECT_GT(diff, 0.1f);
}

TEST_F(DigitalDelayTest, WithoutModDepthBothChannelsStayIdentical)
{
    delay->SetModRate(1.0f);
    const auto in = sine(kDelay + 2000, 440.0f, kRate);
    render(*delay, in, in, outL, outR);
    EXPECT_EQ(outL, outR);
}

TEST_F(DigitalDelayTest, FullFeedbackIsBoundedByTheWriteClamp)
{
    delay->SetFeedback(1.0f);
    delay->SetTone(1.0f);
    // Thirty seconds of full-scale noise; a non-finite sample reads as an infinite peak.
    const float peak = peakOverNoise(*delay, 30 * 48000);
    EXPECT_LE(peak, 4.0f);
    EXPECT_GT(peak, 3.9f); // the loop did run away into the clamp
}

TEST_F(DigitalDelayTest, WriteDryFillsTheLinesSoTheFirstEchoIsReadyWhenSwitchedIn)
{
    const auto in = impulse(kDelay + 200, 100);
    outL.assign(in.size(), 0.0f);
    outR.assign(in.size(), 0.0f);
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        if (n < 5000)
            delay->WriteDry(in[n], in[n]);
        else
            delay->Process(in[n], in[n], outL[n], outR[n]);
    }
    EXPECT_EQ(outL[kDelay + 100], 1.0f);
}
