#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "DspTestUtils.h"
#include "dsp/VexilEngine.h"

using namespace vexiltest;
using vexildelay::SlotParams;
using vexildelay::VexilEngine;

namespace
{
constexpr float kRate = 48000.0f;

class VexilEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = std::make_unique<VexilEngine>();
        engine->Init(kRate);
        a.feedback = b.feedback = 0.0f;
        a.tail = b.tail = 0.0f;
        push();
    }

    void push()
    {
        engine->SlotA().UpdateParams(a);
        engine->SlotB().UpdateParams(b);
    }

    std::unique_ptr<VexilEngine> engine;
    SlotParams a, b;
};
} // namespace

TEST_F(VexilEngineTest, ParallelSumsBothSlotsEachWithItsOwnDry)
{
    float l, r;
    engine->Process(0.3f, 0.3f, l, r);
    // Both slots enabled at dry 1: the input arrives twice before any echo.
    EXPECT_FLOAT_EQ(l, 0.6f);

    b.enabled = false;
    push();
    const auto in = sine(2000, 300.0f, kRate, 0.5f); // shorter than the 80 ms delay
    for (std::size_t n = 1; n < in.size(); ++n)
    {
        engine->Process(in[n], in[n], l, r);
        EXPECT_FLOAT_EQ(l, 2.0f * in[n]) << n; // slot A's dry plus slot B passing its input
    }
}

TEST_F(VexilEngineTest, SeriesFeedsSlotBWithSlotAsPannedOutput)
{
    engine->routing = 1;
    a.enabled = false;
    b.dry = 0.5f;
    push();
    float l, r;
    engine->Process(0.8f, -0.4f, l, r);
    EXPECT_FLOAT_EQ(l, 0.4f);
    EXPECT_FLOAT_EQ(r, -0.2f);
}

TEST_F(VexilEngineTest, PanIsEqualPowerAndSmoothed)
{
    b.enabled = false;
    a.pan = 1.0f;
    push();
    float l, r;
    engine->Process(0.0f, 0.0f, l, r);
    EXPECT_FLOAT_EQ(engine->PanA(), 0.5025f);

    for (int n = 0; n < 20000; ++n)
        engine->Process(0.0f, 0.0f, l, r);
    EXPECT_NEAR(engine->PanA(), 1.0f, 1e-4f);

    // Hard right: slot A's left gain is 0, its right gain sqrt 2; slot B (off) passes at unity.
    engine->Process(0.5f, 0.5f, l, r);
    EXPECT_NEAR(l, 0.5f, 1e-4f);
    EXPECT_NEAR(r, 0.5f + 0.5f * std::sqrt(2.0f), 1e-4f);
}

TEST_F(VexilEngineTest, CentredPanIsUnityGain)
{
    b.enabled = false;
    a.dry = 0.0f;
    push();
    float l, r;
    engine->Process(0.3f, 0.3f, l, r);
    EXPECT_FLOAT_EQ(l, 0.3f);
}

TEST_F(VexilEngineTest, MasterLevelScalesTheOutput)
{
    engine->masterLevel = 2.0f;
    float l, r;
    engine->Process(0.25f, 0.25f, l, r);
    EXPECT_FLOAT_EQ(l, 2.0f * 2.0f * 0.25f);
}

TEST_F(VexilEngineTest, MasterBypassWithoutSpilloverPassesTheInputUnchanged)
{
    engine->SetSpillover(false, 80.0f, 800.0f);
    engine->masterBypass = true;
    engine->masterLevel = 2.0f;
    Noise noise;
    for (int n = 0; n < 1000; ++n)
    {
        const float x = noise.next(), y = noise.next();
        float l, r;
        engine->Process(x, y, l, r);
        ASSERT_EQ(l, x);
        ASSERT_EQ(r, y);
    }
}

TEST_F(VexilEngineTest, MasterBypassWithSpilloverAddsTheTailOfASwitchedOffSlot)
{
    a.feedback = 0.9f;
    a.tail = 0.5f;
    b.enabled = false;
    push();
    float l, r;
    for (int n = 0; n < 48000; ++n)
        engine->Process(0.5f, 0.5f, l, r);

    a.enabled = false;
    push();
    engine->masterBypass = true;
    int lastDifferent = -1;
    for (int n = 0; n < 240100; ++n)
    {
        engine->Process(0.1f, 0.1f, l, r);
        if (l != 0.1f)
            lastDifferent = n;
    }
    EXPECT_GT(lastDifferent, 200000);
    EXPECT_LT(lastDifferent, 240000);
}

TEST_F(VexilEngineTest, MasterBypassFreezesEnabledSlots)
{
    engine->masterBypass = true;
    float l, r;
    for (int n = 0; n < 30000; ++n)
        engine->Process(1.0f, 1.0f, l, r);
    EXPECT_EQ(l, 1.0f);
    EXPECT_EQ(engine->PanA(), 0.5f);
}

TEST_F(VexilEngineTest, NonFiniteInputIsTreatedAsSilence)
{
    a.feedback = 0.8f;
    b.enabled = false;
    push();
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    float l, r;
    for (float x : bad)
    {
        engine->Process(x, 0.2f, l, r);
        EXPECT_EQ(l, 0.0f);
        EXPECT_FLOAT_EQ(r, 0.4f);
    }
    for (int n = 0; n < 96000; ++n)
    {
        engine->Process(0.1f, 0.1f, l, r);
        ASSERT_TRUE(std::isfinite(l) && std::isfinite(r)) << n;
    }
}

TEST_F(VexilEngineTest, OctaveFeedbackSendIsTheSlotsWetShare)
{
    b.enabled = false;
    a.dry = 0.5f;
    a.wet = 1.0f;
    a.feedback = 0.5f;
    push();
    Noise noise;
    float l, r, largest = 0.0f;
    for (int n = 0; n < 12000; ++n)
    {
        const float x = 0.5f * noise.next();
        engine->Process(x, x, l, r);
        // Slot B is off and passes x; slot A gave l - x and r - x, of which 0.5 x is dry.
        const float wetShare = 0.5f * ((l - x) + (r - x)) - 0.5f * x;
        ASSERT_NEAR(engine->SlotA().OctaveFeedbackSample(), wetShare, 1e-5f) << n;
        largest = std::max(largest, std::fabs(wetShare));
    }
    EXPECT_GT(largest, 0.1f);

    a.enabled = false;
    push();
    engine->Process(0.2f, 0.2f, l, r);
    EXPECT_EQ(engine->SlotA().OctaveFeedbackSample(), 0.0f);
}
