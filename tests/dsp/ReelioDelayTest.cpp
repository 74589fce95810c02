#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>

#include "AlgorithmStress.h"
#include "DspTestUtils.h"
#include "SpectrumTestUtils.h"
#include "TapeTestUtils.h"
#include "dsp/ReelioDelay.h"

using namespace vexiltest;
using vexildelay::ReelioDelay;
using Bq = ReelioDelay::Bq;

namespace
{
constexpr float kRate = 48000.0f;
constexpr std::size_t kDelay = 19200; // 400 ms after Init
constexpr int kSettle = 48000;        // long enough for every smoother to arrive

Bq playbackFilter() { return tapePlaybackFilter(kRate); }

// Magnitude of a biquad's response at freq.
double magnitude(const Bq& bq, double freq)
{
    const double w = 2.0 * M_PI * freq / kRate;
    const double c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(2 * w), s2 = std::sin(2 * w);
    const double nr = bq.b0 + bq.b1 * c1 + bq.b2 * c2, ni = -(bq.b1 * s1 + bq.b2 * s2);
    const double dr = 1.0 + bq.a1 * c1 + bq.a2 * c2, di = -(bq.a1 * s1 + bq.a2 * s2);
    return std::sqrt((nr * nr + ni * ni) / (dr * dr + di * di));
}

double sum(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    return std::accumulate(x.begin() + static_cast<long>(from), x.begin() + static_cast<long>(to), 0.0);
}

class ReelioDelayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        delay = std::make_unique<ReelioDelay>();
        delay->Init(kRate);
        delay->SetFeedback(0.0f);
    }

    void settle()
    {
        float l, r;
        for (int n = 0; n < kSettle; ++n)
            delay->Process(0.0f, 0.0f, l, r);
    }

    // Plays an impulse on both inputs and returns what follows it.
    void renderImpulse(std::size_t length)
    {
        const auto in = impulse(length);
        render(*delay, in, in, outL, outR);
    }

    std::unique_ptr<ReelioDelay> delay;
    std::vector<float> outL, outR;
};
} // namespace

TEST_F(ReelioDelayTest, FirstEchoArrivesAtTheDelayTimeThroughThePlaybackAndToneFilters)
{
    renderImpulse(kDelay + 100);

    // After Init the tone sits at 35: the playback and tone filters in series, times the make-up.
    const float expected = playbackFilter().b0 * delay->ToneFilter(0).b0 * delay->ToneGain();
    EXPECT_EQ(maxAbs(outL, 0, kDelay), 0.0f);
    EXPECT_NEAR(outL[kDelay], expected, 1e-7f);
    EXPECT_EQ(outL, outR);
}

TEST_F(ReelioDelayTest, WithoutWowAndFlutterTheDelayIsStatic)
{
    // Two impulses a second apart give identical echoes although the oscillators kept running.
    const auto in = [] {
        auto x = impulse(48000 + kDelay + 400);
        x[48000] = 1.0f;
        return x;
    }();
    render(*delay, in, in, outL, outR);
    EXPECT_EQ(firstAbove(outL, 0.0f), kDelay);
    for (std::size_t n = 0; n < 400; ++n)
        ASSERT_NEAR(outL[48000 + kDelay + n], outL[kDelay + n], 1e-9f) << n;
}

TEST_F(ReelioDelayTest, FullWowMovesTheEchoWithAnRmsOfAbout1_25Ms)
{
    delay->SetModRate(1.0f);
    settle();

    // An impulse every 250 ms for 60 s; each echo's offset from 400 ms samples the wow.
    const std::size_t spacing = 12000;
    const std::size_t count = 240;
    std::vector<float> in(count * spacing + kDelay + 1000, 0.0f);
    for (std::size_t i = 0; i < count; ++i)
        in[i * spacing] = 1.0f;
    render(*delay, in, in, outL, outR);

    double sq = 0.0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::size_t expected = i * spacing + kDelay;
        const double offset = static_cast<double>(peakIndex(outL, expected - 400, expected + 400))
                              - static_cast<double>(expected);
        sq += offset * offset;
    }
    const double rmsMs = std::sqrt(sq / count) * 1000.0 / kRate;
    EXPECT_NEAR(rmsMs, 1.2484, 0.03 * 1.2484);
}

TEST_F(ReelioDelayTest, ToneKnobFollowsTheMeasuredCurve)
{
    struct Case { float knob, cutoffHz, q, gainDb; };
    const Case cases[] = {
        { 0.5f, 3350.0f, 0.308f, 1.07f },
        { 0.0f, 451.0f, 0.456f, 2.83f },
    };
    for (const auto& c : cases)
    {
        delay->Init(kRate);
        delay->SetTone(c.knob);
        settle();
        const Bq& tone = delay->ToneFilter(0);
        EXPECT_NEAR(magnitude(tone, 0.0), 1.0, 1e-4) << c.knob;
        EXPECT_NEAR(magnitude(tone, c.cutoffHz), c.q, 2e-3) << c.knob;
        EXPECT_NEAR(20.0f * std::log10(delay->ToneGain()), c.gainDb, 1e-3f) << c.knob;
        EXPECT_EQ(delay->ToneFilter(1).b0, tone.b0);
        EXPECT_EQ(delay->ToneFilter(1).a1, tone.a1);
    }
}

TEST_F(ReelioDelayTest, ToneKnobFullyUpLeavesOnlyTheFixedPlaybackFilter)
{
    delay->SetTone(1.0f);
    settle();
    renderImpulse(kDelay + 64);

    Bq fixed = playbackFilter();
    for (std::size_t n = 0; n < 64; ++n)
        ASSERT_EQ(outL[kDelay + n], fixed.Process(n == 0 ? 1.0f : 0.0f)) << n;
}

TEST_F(ReelioDelayTest, ToneFilterComesBackIntoThePathWithoutAClick)
{
    // Echoes of a sine with the tone filter in the path, then the knob fully up (filter out of the
    // path) for a second, then the knob down a touch: the filter re-enters in step with the signal.
    const auto in = sine(static_cast<std::size_t>(2.5f * kRate), 440.0f, kRate, 0.5f);
    const std::size_t knobUp = 24000, knobBack = 96000;
    delay->SetTone(0.6f);
    std::vector<float> out(in.size());
    float r;
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        if (n == knobUp)
            delay->SetTone(1.0f);
        if (n == knobBack)
            delay->SetTone(0.99f);
        delay->Process(in[n], in[n], out[n], r);
    }
    const auto largestStep = [&out](std::size_t from, std::size_t to) {
        float m = 0.0f;
        for (std::size_t n = from; n < to; ++n)
            m = std::max(m, std::fabs(out[n] - out[n - 1]));
        return m;
    };
    const float own = largestStep(knobBack - 960, knobBack);
    ASSERT_GT(own, 0.02f); // the echo is playing
    EXPECT_LT(largestStep(knobBack, knobBack + 960), 1.05f * own);
}

TEST_F(ReelioDelayTest, FilterAndSaturatorDesignsFollowEvery32Samples)
{
    const float b0 = delay->ToneFilter(0).b0;
    const float threshold = delay->SatCoefficients().threshold;
    delay->SetTone(0.0f);
    delay->SetSaturation(1.0f);
    float l, r;
    for (int n = 0; n < 31; ++n)
        delay->Process(0.0f, 0.0f, l, r);
    EXPECT_EQ(delay->ToneFilter(0).b0, b0);
    EXPECT_EQ(delay->SatCoefficients().threshold, threshold);

    delay->Process(0.0f, 0.0f, l, r);
    EXPECT_LT(delay->ToneFilter(0).b0, b0);
    EXPECT_LT(delay->SatCoefficients().threshold, threshold);
}

TEST_F(ReelioDelayTest, FeedbackKnobSetsTheRepeatLevelThroughTheCurve)
{
    // With the tone open the loop is flat at DC, so each repeat carries J times the area of the
    // one before: J = 0.4943 at the middle of the knob.
    delay->SetTone(1.0f);
    delay->SetFeedback(0.5f);
    settle();
    renderImpulse(2 * kDelay + 200);

    const double first = sum(outL, kDelay, kDelay + 150);
    const double second = sum(outL, 2 * kDelay + 1, 2 * kDelay + 151);
    EXPECT_EQ(firstAbove(outL, 1e-6f, kDelay + 150), 2 * kDelay + 1); // a sample more per trip round the loop
    EXPECT_NEAR(second / first, 0.4943, 1e-3);
}

TEST_F(ReelioDelayTest, WithoutSaturationFullFeedbackIsBoundedByTheWriteClamp)
{
    delay->SetFeedback(1.0f); // loop gain 1.0289
    delay->SetTone(1.0f);

    // The line never holds more than 4, so the output stays within the playback filter's bound.

    // Thirty seconds of full-scale noise; a non-finite sample reads as an infinite peak.
    const float peak = peakOverNoise(*delay, 30 * 48000);
    EXPECT_LE(peak, tapeOutputBound(kRate));
    EXPECT_GT(peak, 3.5f); // the loop did run away into the clamp
}

TEST_F(ReelioDelayTest, WithSaturationFullFeedbackStaysNearTheThreshold)
{
    delay->SetFeedback(1.0f);
    delay->SetTone(1.0f);
    delay->SetSaturation(0.5f);
    Noise noise;
    float peak = 0.0f;
    float l, r;
    for (int n = 0; n < 30 * 48000; ++n)
    {
        const float x = 0.5f * noise.next();
        delay->Process(x, -x, l, r);
        if (n > 20 * 48000)
            peak = std::max({ peak, std::fabs(l), std::fabs(r) });
    }
    EXPECT_LT(peak, 1.2f);
    EXPECT_GT(peak, 0.3f);
}

TEST_F(ReelioDelayTest, SaturationComesIntoCircuitFromTheSmallestAmount)
{
    // A loud sine is echoed linearly at saturation 0 and held near -3 dB from 1e-4 upward.
    const auto in = sine(kDelay + 4800, 200.0f, kRate, 2.0f);
    delay->SetTone(1.0f);
    settle();
    render(*delay, in, in, outL, outR);
    EXPECT_NEAR(maxAbs(outL, kDelay + 2400), 2.0f, 0.02f);

    delay->Init(kRate);
    delay->SetFeedback(0.0f);
    delay->SetTone(1.0f);
    delay->SetSaturation(0.0001f);
    settle();
    render(*delay, in, in, outL, outR);
    EXPECT_NEAR(maxAbs(outL, kDelay + 2400), 0.708f, 0.03f);
}

TEST_F(ReelioDelayTest, FullSaturationFoldsBackAtMost60DbBelowTheEchoOfABrightTone)
{
    // -6 dBFS with the tone open and no repeats: the echo is the saturated tone, and all that is
    // not one of its harmonics is what the record head folded back from above Nyquist.
    for (float freq : { 7000.0f, 8500.0f, 10000.0f })
    {
        delay->Init(kRate);
        delay->SetFeedback(0.0f);
        delay->SetSaturation(1.0f);
        delay->SetTone(1.0f);
        const auto in = sine(kDelay + 14400, freq, kRate, 0.5f);
        render(*delay, in, in, outL, outR);
        EXPECT_LE(ToneSpectrum(outL, kDelay + 9600, 4800, freq, kRate).NonHarmonicDb(), -60.0) << freq;
    }
}

TEST_F(ReelioDelayTest, ALeftOnlySignalIsEchoedOnBothSides)
{
    const auto inL = sine(kDelay + 48000, 300.0f, kRate, 0.5f);
    const std::vector<float> inR(inL.size(), 0.0f);
    render(*delay, inL, inR, outL, outR);

    // Copied to the right with a 50 ms fade-in: about 63 % after 2400 samples, all of it later.
    EXPECT_NEAR(maxAbs(outR, kDelay + 2350, kDelay + 2450) / maxAbs(outL, kDelay + 2350, kDelay + 2450),
                0.632f, 0.02f);
    EXPECT_NEAR(maxAbs(outR, kDelay + 43200), maxAbs(outL, kDelay + 43200), 1e-3f);
}

TEST_F(ReelioDelayTest, PingPongSendsTheSecondEchoOfALeftSignalToTheRight)
{
    delay->SetFeedback(0.8f);
    delay->SetTone(1.0f);
    settle();
    delay->SetPingPong(true);
    const auto inL = impulse(2 * kDelay + 200);
    const std::vector<float> inR(inL.size(), 0.0f);
    render(*delay, inL, inR, outL, outR);

    // Mono sensing lets a trace of the first sample through to the right (its fade starts there).
    EXPECT_GT(maxAbs(outL, kDelay, kDelay + 100), 0.5f);
    EXPECT_LT(maxAbs(outR, kDelay, kDelay + 100), 1e-3f);
    EXPECT_GT(maxAbs(outR, 2 * kDelay, 2 * kDelay + 100), 0.3f);
    EXPECT_LT(maxAbs(outL, 2 * kDelay, 2 * kDelay + 100), 1e-3f);
}

TEST_F(ReelioDelayTest, ReversePlaysThePastBackwardsFromTheWriteHead)
{
    // The record head writes before the grains read, which their base of 4 + 1 samples
    // compensates: an impulse 10000 samples old is met 9994 samples after the switch.
    const std::size_t switchAt = 10000;
    playImpulseThenReverse(*delay, switchAt, switchAt + 12000, outL, outR);
    EXPECT_NEAR(static_cast<double>(peakIndex(outL, switchAt)), static_cast<double>(switchAt + 9994), 4.0);
    EXPECT_LT(maxAbs(outL, kDelay - 10, kDelay + 10), 1e-3f);
}

TEST_F(ReelioDelayTest, WriteDryFillsTheLinesSoTheFirstEchoIsReadyWhenSwitchedIn)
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
    const float expected = playbackFilter().b0 * delay->ToneFilter(0).b0 * delay->ToneGain();
    EXPECT_EQ(firstAbove(outL, 0.0f), kDelay + 100);
    EXPECT_NEAR(outL[kDelay + 100], expected, 1e-7f);
}

TEST_F(ReelioDelayTest, ResetClearsTheLinesAndTheLoop)
{
    delay->SetFeedback(0.9f);
    const auto in = impulse(3 * kDelay);
    outL.assign(in.size(), 0.0f);
    outR.assign(in.size(), 0.0f);
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        if (n == kDelay + 50)
            delay->Reset();
        delay->Process(in[n], in[n], outL[n], outR[n]);
    }
    EXPECT_GT(maxAbs(outL, kDelay, kDelay + 50), 0.1f);
    EXPECT_EQ(maxAbs(outL, kDelay + 50), 0.0f);
}
