#include <gtest/gtest.h>

#include <cmath>

#include "dsp/TimeHeads.h"

using QueltCore_DSP::DelayTime;

namespace
{
constexpr float kRate = 48000.0f;

DelayTime timeAt400ms()
{
    DelayTime t;
    t.Init(kRate, 0.4f * kRate);
    return t;
}

int samplesUntilFadeEnds(DelayTime& t)
{
    int n = 0;
    while (t.Fading() && n < 100000)
    {
        t.Advance();
        ++n;
    }
    return n;
}
} // namespace

TEST(DelayTime, RequestsAreClampedTo20And2000Ms)
{
    auto t = timeAt400ms();
    t.SetTarget(10.0f, false);
    EXPECT_FLOAT_EQ(t.Requested(), 960.0f);
    t.SetTarget(5000.0f, false);
    EXPECT_FLOAT_EQ(t.Requested(), 96000.0f);
}

TEST(DelayTime, ChangeWithoutImmediateGlidesWithA30MsTimeConstant)
{
    auto t = timeAt400ms();
    t.SetTarget(500.0f, false);
    EXPECT_FALSE(t.Fading());

    for (int n = 0; n < 1440; ++n) // 30 ms
        t.Advance();

    const float expected = 19200.0f + (24000.0f - 19200.0f) * (1.0f - std::exp(-1.0f));
    EXPECT_NEAR(t.Now(), expected, 4.0f);
    EXPECT_FALSE(t.Fading());
}

TEST(DelayTime, ImmediateChangeBelowOnePercentGlides)
{
    auto t = timeAt400ms();
    t.SetTarget(403.0f, true); // 0.75 %
    EXPECT_FALSE(t.Fading());
}

TEST(DelayTime, ImmediateJumpCrossFadesFor40MsWithEqualPowerGains)
{
    auto t = timeAt400ms();
    t.SetTarget(500.0f, true);
    ASSERT_TRUE(t.Fading());

    int n = 0;
    while (t.Fading())
    {
        t.Advance();
        ++n;
        const auto& h = t.Heads();
        EXPECT_NEAR(h.gainA * h.gainA + h.gainB * h.gainB, 1.0f, 1e-5f);
        if (t.Fading())
        {
            // Head A stays at the old time, head B holds the new one, and the effective time is B.
            EXPECT_FLOAT_EQ(h.timeA, 19200.0f);
            EXPECT_FLOAT_EQ(t.Now(), h.timeB);
        }
        ASSERT_LT(n, 3000);
    }
    EXPECT_NEAR(n, 1920, 1);
    EXPECT_NEAR(t.Now(), 24000.0f, 1.0f);
    EXPECT_FLOAT_EQ(t.Heads().gainA, 1.0f);
    EXPECT_FLOAT_EQ(t.Heads().gainB, 0.0f);
}

TEST(DelayTime, SecondJumpWithinTwoSamplesRetargetsHeadB)
{
    auto t = timeAt400ms();
    t.SetTarget(500.0f, true);
    t.Advance();
    t.Advance();
    t.SetTarget(800.0f, true);
    EXPECT_NEAR(t.Heads().timeB, 38400.0f, 0.01f);
}

TEST(DelayTime, LaterJumpDuringAFadeLetsHeadBGlide)
{
    auto t = timeAt400ms();
    t.SetTarget(500.0f, true);
    for (int n = 0; n < 3; ++n)
        t.Advance();
    const float before = t.Heads().timeB;
    t.SetTarget(800.0f, true);
    EXPECT_FLOAT_EQ(t.Heads().timeB, before); // not restarted

    const int fadeLeft = samplesUntilFadeEnds(t);
    EXPECT_NEAR(fadeLeft, 1917, 2);
    // Head B glided towards 800 ms during the rest of the fade but has not arrived.
    EXPECT_GT(t.Now(), 24000.0f);
    EXPECT_LT(t.Now(), 38400.0f);
}

// A float one-pole stalls once its step is below half a float step; the glide must still arrive.
TEST(DelayTime, GlideLandsExactlyOnItsTarget)
{
    struct Case { float rate, fromMs, toMs; };
    const Case cases[] = {
        { 48000.0f, 400.0f, 2000.0f },   // used to stop 5.6 samples short
        { 192000.0f, 400.0f, 2000.0f },  // used to stop 90 samples short
        { 44100.0f, 2000.0f, 100.0f },
        { 96000.0f, 20.0f, 1234.5f },
    };
    for (const auto& c : cases)
    {
        DelayTime t;
        t.Init(c.rate, c.fromMs * 0.001f * c.rate);
        t.SetTarget(c.toMs, false);
        const float target = t.Requested();
        float previous = t.Now();
        const int samples = static_cast<int>(c.rate); // 1 s: 33 time constants
        for (int n = 0; n < samples; ++n)
        {
            t.Advance();
            // Always towards the target, never past it.
            ASSERT_LE(std::fabs(target - t.Now()), std::fabs(target - previous)) << c.rate << " " << n;
            previous = t.Now();
        }
        EXPECT_EQ(t.Now(), target) << c.rate << " Hz, " << c.fromMs << " to " << c.toMs << " ms";
    }
}
