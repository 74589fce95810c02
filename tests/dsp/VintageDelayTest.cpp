#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "AlgorithmStress.h"
#include "DspTestUtils.h"
#include "SpectrumTestUtils.h"
#include "TapeTestUtils.h"
#include "dsp/VintageDelay.h"

using namespace vexiltest;
using vexildelay::VintageDelay;
using Bq = VintageDelay::Bq;

namespace
{
constexpr float kRate = 48000.0f;
constexpr std::size_t kDelayA = 19200; // 400 ms after Init
constexpr std::size_t kDelayB = 38400; // 800 ms after Init
constexpr int kSettle = 48000;         // long enough for every smoother to arrive

double magnitude(const Bq& bq, double freq)
{
    const double w = 2.0 * M_PI * freq / kRate;
    const double c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(2 * w), s2 = std::sin(2 * w);
    const double nr = bq.b0 + bq.b1 * c1 + bq.b2 * c2, ni = -(bq.b1 * s1 + bq.b2 * s2);
    const double dr = 1.0 + bq.a1 * c1 + bq.a2 * c2, di = -(bq.a1 * s1 + bq.a2 * s2);
    return std::sqrt((nr * nr + ni * ni) / (dr * dr + di * di));
}

class VintageDelayTest : public ::testing::Test
{
protected:
    void SetUp() override { delay = fresh(); }

    // No repeats, so each head shows just its first echo.
    static std::unique_ptr<VintageDelay> fresh()
    {
        auto d = std::make_unique<VintageDelay>();
        d->Init(kRate);
        d->SetFeedback(0.0f);
        d->SetFeedbackB(0.0f);
        return d;
    }

    static void settle(VintageDelay& d)
    {
        float l, r;
        for (int n = 0; n < kSettle; ++n)
            d.Process(0.0f, 0.0f, l, r);
    }

    std::unique_ptr<VintageDelay> delay;
    std::vector<float> outL, outR;
};

// Different material on each side: a positive impulse left, a negative half-size one right.
void renderTwoImpulses(VintageDelay& d, std::vector<float>& outL, std::vector<float>& outR)
{
    const auto inL = impulse(kDelayB + 200, 0, 1.0f);
    const auto inR = impulse(kDelayB + 200, 0, -0.5f);
    render(d, inL, inR, outL, outR);
}
} // namespace

TEST_F(VintageDelayTest, AfterInitHeadARepeatsAt400MsOnTheLeftAndHeadBAt800MsOnTheRight)
{
    renderTwoImpulses(*delay, outL, outR);
    EXPECT_EQ(firstAbove(outL, 0.0f), kDelayA);
    EXPECT_EQ(firstAbove(outR, 0.0f), kDelayB);
    EXPECT_GT(outL[kDelayA], 0.0f);
    EXPECT_LT(outR[kDelayB], 0.0f);
}

TEST_F(VintageDelayTest, HeadMixPlacesTheTwoPlaybacksInTheStereoField)
{
    // The reference: head mix 0.5 is A on the left, B on the right.
    std::vector<float> yA, yB;
    settle(*delay);
    renderTwoImpulses(*delay, yA, yB);

    struct Case { float mix, leftA, leftB, rightA, rightB; };
    const Case cases[] = {
        { 0.0f, 1.0f, 0.0f, 1.0f, 0.0f },   // A / A
        { 0.25f, 1.0f, 0.0f, 0.5f, 0.5f },  // A / half A, half B
        { 0.5f, 1.0f, 0.0f, 0.0f, 1.0f },   // A / B
        { 0.75f, 0.5f, 0.5f, 0.0f, 1.0f },
        { 1.0f, 0.0f, 1.0f, 0.0f, 1.0f },   // B / B
    };
    for (const auto& c : cases)
    {
        auto d = fresh();
        d->SetDelayMix(c.mix);
        settle(*d);
        renderTwoImpulses(*d, outL, outR);
        for (std::size_t n = 0; n < outL.size(); ++n)
        {
            // The float smoother comes to rest a few 1e-5 short of its target.
            ASSERT_NEAR(outL[n], c.leftA * yA[n] + c.leftB * yB[n], 1e-4f) << c.mix << " at " << n;
            ASSERT_NEAR(outR[n], c.rightA * yA[n] + c.rightB * yB[n], 1e-4f) << c.mix << " at " << n;
        }
    }
}

TEST_F(VintageDelayTest, OutputTrimRunsFromMinus24To12DbWithUnityAtTwoThirds)
{
    std::vector<float> refL, refR;
    delay->SetOutput(2.0f / 3.0f);
    settle(*delay);
    renderTwoImpulses(*delay, refL, refR);

    struct Case { float v, db; };
    const Case cases[] = { { 0.0f, -24.0f }, { 2.0f / 3.0f, 0.0f }, { 1.0f, 12.0f }, { 0.5f, -6.0f }, { -1.0f, -24.0f } };
    for (const auto& c : cases)
    {
        auto d = fresh();
        d->SetOutput(c.v);
        settle(*d);
        EXPECT_NEAR(20.0f * std::log10(d->OutputGain()), c.db, 1e-3f) << c.v;

        renderTwoImpulses(*d, outL, outR);
        EXPECT_NEAR(outL[kDelayA] / refL[kDelayA], d->OutputGain(), 1e-4f) << c.v;
        EXPECT_NEAR(outR[kDelayB] / refR[kDelayB], d->OutputGain(), 1e-4f) << c.v;
    }
}

TEST_F(VintageDelayTest, OutputTrimGlidesAndWriteDryLeavesItAlone)
{
    EXPECT_EQ(delay->OutputGain(), 1.0f);
    delay->SetOutput(1.0f);
    for (int n = 0; n < 1000; ++n)
        delay->WriteDry(0.1f, 0.1f);
    EXPECT_EQ(delay->OutputGain(), 1.0f);

    float l, r;
    for (int n = 0; n < 720; ++n) // 15 ms
        delay->Process(0.0f, 0.0f, l, r);
    const float expected = 1.0f + (3.9810717f - 1.0f) * (1.0f - std::exp(-1.0f));
    EXPECT_NEAR(delay->OutputGain(), expected, 1e-3f);
}

TEST_F(VintageDelayTest, EachHeadRepeatsOnlyItsOwnInput)
{
    // Full repeats on both paths, wow and flutter and saturation on. Head A alone (head mix 0)
    // is bit for bit the same whatever the right input, and head B alone (head mix 1) whatever
    // the left input.
    auto run = [](std::uint32_t seedL, std::uint32_t seedR, float mix, std::vector<float>& l, std::vector<float>& r) {
        auto d = std::make_unique<VintageDelay>();
        d->Init(kRate);
        d->SetFeedback(0.8f);
        d->SetFeedbackB(0.8f);
        d->SetTone(0.5f);
        d->SetModRate(1.0f);
        d->SetModDepth(1.0f);
        d->SetDelayMix(mix);
        Noise nl(seedL), nr(seedR);
        std::vector<float> inL(3 * kDelayB), inR(3 * kDelayB);
        for (std::size_t n = 0; n < inL.size(); ++n)
        {
            inL[n] = 0.5f * nl.next();
            inR[n] = 0.5f * nr.next();
        }
        render(*d, inL, inR, l, r);
    };

    std::vector<float> headA1, headA2, headB1, headB2, other;
    run(1, 1, 0.0f, headA1, other);
    run(1, 2, 0.0f, headA2, other);
    EXPECT_EQ(headA1, headA2);
    run(1, 1, 1.0f, other, headB1);
    run(2, 1, 1.0f, other, headB2);
    EXPECT_EQ(headB1, headB2);

    // The inputs do reach their own heads.
    std::vector<float> headA3, headB3;
    run(2, 1, 0.0f, headA3, other);
    run(1, 2, 1.0f, other, headB3);
    EXPECT_GT(maxAbs(headA3), 0.1f);
    EXPECT_NE(headA1, headA3);
    EXPECT_NE(headB1, headB3);
}

TEST_F(VintageDelayTest, ALeftOnlySourceIsFadedIntoPathB)
{
    // Steady input on the left only: head B's echo grows with the 50 ms fade of mono sensing.
    const std::vector<float> inL(kDelayB + 48000, 0.5f);
    const std::vector<float> inR(inL.size(), 0.0f);
    render(*delay, inL, inR, outL, outR);

    const float full = outL[kDelayA + 10000];
    EXPECT_NEAR(outR[kDelayB + 2400] / full, 1.0f - std::exp(-1.0f), 0.01f);
    EXPECT_NEAR(outR[kDelayB + 40000] / full, 1.0f, 1e-3f);
}

TEST_F(VintageDelayTest, FilterFollowsTheToneCurveWithoutInversion)
{
    struct Case { float v, cutoffHz, q, gainDb; };
    const Case cases[] = {
        { 0.5f, 3350.0f, 0.308f, 1.07f },
        { 1.0f, 451.0f, 0.456f, 2.83f },
    };
    for (const auto& c : cases)
    {
        auto d = fresh();
        d->SetFilter(c.v);
        settle(*d);
        EXPECT_NEAR(magnitude(d->ToneFilter(0), c.cutoffHz), c.q, 2e-3) << c.v;
        EXPECT_NEAR(magnitude(d->ToneFilter(1), c.cutoffHz), c.q, 2e-3) << c.v;
        EXPECT_NEAR(20.0f * std::log10(d->ToneGain()), c.gainDb, 1e-3f) << c.v;
    }
}

TEST_F(VintageDelayTest, FilterAtZeroBypassesTheToneFilter)
{
    delay->SetFilter(0.0f);
    settle(*delay);
    renderTwoImpulses(*delay, outL, outR);

    Bq fixed = tapePlaybackFilter(kRate);
    for (std::size_t n = 0; n < 64; ++n)
        ASSERT_EQ(outL[kDelayA + n], fixed.Process(n == 0 ? 1.0f : 0.0f)) << n;
}

TEST_F(VintageDelayTest, FeedAAndFeedBSetEachPathsRepeatsApart)
{
    delay->SetFilter(0.0f);
    delay->SetFeedback(0.5f); // J = 0.4943
    settle(*delay);
    renderTwoImpulses(*delay, outL, outR);

    // Head A repeats one sample later each trip; head B, with Feed B at 0, does not repeat.
    double first = 0.0, second = 0.0;
    for (std::size_t n = 0; n < 150; ++n)
    {
        first += outL[kDelayA + n];
        second += outL[2 * kDelayA + 1 + n];
    }
    EXPECT_NEAR(second / first, 0.4943, 1e-3);
    EXPECT_LT(maxAbs(outR, kDelayB + 150), 1e-6f);
}

TEST_F(VintageDelayTest, FullSaturationFoldsBackAtMost60DbBelowTheEchoOfABrightTone)
{
    // Both record heads saturate at twice the rate: a 10 kHz tone at -6 dBFS, filter open.
    delay->SetTone(1.0f); // the saturation amount
    delay->SetFilter(0.0f);
    const auto in = sine(kDelayB + 14400, 10000.0f, kRate, 0.5f);
    render(*delay, in, in, outL, outR);
    EXPECT_LE(ToneSpectrum(outL, kDelayB + 9600, 4800, 10000.0, kRate).NonHarmonicDb(), -60.0);
    EXPECT_LE(ToneSpectrum(outR, kDelayB + 9600, 4800, 10000.0, kRate).NonHarmonicDb(), -60.0);
}

TEST_F(VintageDelayTest, WithoutSaturationFullFeedbackIsBoundedOnBothPaths)
{
    delay->SetFeedback(1.0f); // loop gain 1.0289
    delay->SetFeedbackB(1.0f);
    delay->SetFilter(0.0f);

    // The lines never hold more than 4, so the output stays within the playback filter's bound.

    // Thirty seconds of full-scale noise; a non-finite sample reads as an infinite peak.
    const float peak = peakOverNoise(*delay, 30 * 48000);
    EXPECT_LE(peak, tapeOutputBound(kRate));
    EXPECT_GT(peak, 3.5f); // both loops did run away into the clamp
}

TEST_F(VintageDelayTest, SaturationHoldsALoudSignalDown)
{
    const auto in = sine(kDelayA + 4800, 200.0f, kRate, 2.0f);
    delay->SetFilter(0.0f);
    settle(*delay);
    render(*delay, in, in, outL, outR);
    const float clean = maxAbs(outL, kDelayA + 2400);

    auto saturated = fresh();
    saturated->SetFilter(0.0f);
    saturated->SetTone(1.0f); // full saturation: -9.5 dB threshold with the tanh stage
    settle(*saturated);
    render(*saturated, in, in, outL, outR);
    EXPECT_NEAR(clean, 2.0f, 0.02f);
    EXPECT_NEAR(maxAbs(outL, kDelayA + 2400), 0.3044f, 0.02f);
}

TEST_F(VintageDelayTest, WriteDryFillsBothLinesSoBothHeadsAreReadyWhenSwitchedIn)
{
    std::vector<float> refL, refR;
    renderTwoImpulses(*delay, refL, refR);

    auto d = fresh();
    const auto inL = impulse(kDelayB + 200, 0, 1.0f);
    const auto inR = impulse(kDelayB + 200, 0, -0.5f);
    outL.assign(inL.size(), 0.0f);
    outR.assign(inL.size(), 0.0f);
    for (std::size_t n = 0; n < inL.size(); ++n)
    {
        if (n < 5000)
            d->WriteDry(inL[n], inR[n]);
        else
            d->Process(inL[n], inR[n], outL[n], outR[n]);
    }
    EXPECT_EQ(firstAbove(outL, 0.0f), kDelayA);
    EXPECT_EQ(firstAbove(outR, 0.0f), kDelayB);
    EXPECT_NEAR(outL[kDelayA], refL[kDelayA], 1e-7f);
    EXPECT_NEAR(outR[kDelayB], refR[kDelayB], 1e-7f);
}

TEST_F(VintageDelayTest, SecondHeadTimeIsSetApart)
{
    delay->SetTimeBMs(250.0f, true);
    delay->SetTimeMs(100.0f, true);
    float l, r;
    for (int n = 0; n < 4000; ++n) // past the 40 ms cross-fades
        delay->Process(0.0f, 0.0f, l, r);
    renderTwoImpulses(*delay, outL, outR);
    EXPECT_EQ(firstAbove(outL, 0.0f), 4800u);
    EXPECT_EQ(firstAbove(outR, 0.0f), 12000u);
}
