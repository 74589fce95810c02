/*
 * Checks the building blocks of a tape echo one at a time against closed-form or tabulated
 * numbers: tone curve and biquad, oscillator, saturator, feedback curve, smoothing, wow and
 * flutter, mono sensing and a complete playback path. Pure functions are compared with tables that
 * also hold out-of-range inputs. Stateful parts are set up first and then stepped sample by
 * sample, because their filters, envelopes and phases carry over from call to call. Where start-up
 * would disturb a peak reading, the helpers measure the second half of the output. Several tests
 * read a part's public fields directly to see its state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DspTestUtils.h"
#include "dsp/TapeParts.h"

using namespace vexiltest;
using namespace vexildelay::tape;

namespace
{
// Sample counts written as literals below belong to this rate: 48 samples are 1 ms, 720 are 15 ms
// and 2400 are 50 ms. Changing the rate alone would break those tests.
constexpr float kRate = 48000.0f;

// Steady-state amplitude of a sine at freq after it has passed the filter.
float sineGain(Bq bq, float freq)
{
    // The filter arrives by value, so running it here leaves the caller's states untouched. One
    // second of signal is used.
    const auto in = sine(static_cast<std::size_t>(kRate), freq, kRate);
    std::vector<float> out(in.size());
    for (std::size_t n = 0; n < in.size(); ++n)
        out[n] = bq.Process(in[n]);
    // The first half second is skipped so that the start-up transient does not count as gain.
    return maxAbs(out, in.size() / 2);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Tone curve and biquad

TEST(ToneCurve, MeasuredPointsAtOpenMiddleAndClosed)
{
    // The value runs against the knob: 0 is the open end and 100 the closed one.
    struct Case { float value, cutoffHz, q, gainDb; };
    const Case cases[] = {
        { 0.0f, 20000.0f, 0.707f, 0.0f },    // tone knob fully up
        { 50.0f, 3350.0f, 0.308f, 1.07f },   // knob at the middle
        { 100.0f, 451.0f, 0.456f, 2.83f },   // knob fully down
        { -5.0f, 20000.0f, 0.707f, 0.0f },   // held to 0..100
        { 250.0f, 451.0f, 0.456f, 2.83f },
    };
    for (const auto& c : cases)
    {
        const ToneShape s = ToneCurve(c.value);
        // The cutoff tolerance is relative because the values span 451 to 20000 Hz: it allows 2 Hz
        // at the top but 0.045 Hz at the bottom.
        EXPECT_NEAR(s.cutoffHz, c.cutoffHz, 1e-4f * c.cutoffHz) << c.value;
        EXPECT_NEAR(s.q, c.q, 1e-5f) << c.value;
        EXPECT_NEAR(s.gainDb, c.gainDb, 1e-5f) << c.value;
    }
}

TEST(ToneCurve, IsContinuousAtTheMiddle)
{
    // The two points straddle the middle by 0.001. Between the tabulated points the cutoff falls
    // on average 333 Hz per unit below 50, about 0.33 Hz over that distance, so a 1 Hz limit
    // tolerates the slope but catches a jump.
    const ToneShape below = ToneCurve(49.999f);
    const ToneShape above = ToneCurve(50.001f);
    EXPECT_NEAR(below.cutoffHz, above.cutoffHz, 1.0f);
    EXPECT_NEAR(below.q, above.q, 1e-4f);
    EXPECT_NEAR(below.gainDb, above.gainDb, 1e-4f);
}

TEST(Bq, LowPassPassesDcAndGivesItsQAtTheCutoff)
{
    // The expected columns hold the values after limiting, such as 0.45 x 48000 = 21600 Hz for a
    // requested 30000 Hz.
    struct Case { float fc, q, expectedFc, expectedQ; };
    const Case cases[] = {
        { 1000.0f, 0.707f, 1000.0f, 0.707f },
        { 3350.0f, 0.308f, 3350.0f, 0.308f },
        { 451.0f, 0.456f, 451.0f, 0.456f },
        { 2000.0f, 0.05f, 2000.0f, 0.1f },    // q held to 0.1 .. 4
        { 2000.0f, 10.0f, 2000.0f, 4.0f },
        { 30000.0f, 0.707f, 21600.0f, 0.707f }, // cutoff held to 0.45 x rate
    };
    for (const auto& c : cases)
    {
        Bq bq;
        bq.SetLowPass(kRate, c.fc, c.q);
        // At DC z is 1, so the transfer function reduces to the sum of the b terms over 1 + a1 +
        // a2.
        EXPECT_NEAR((bq.b0 + bq.b1 + bq.b2) / (1.0f + bq.a1 + bq.a2), 1.0f, 1e-4f) << c.fc;
        // A second-order low-pass has a gain equal to its q at the cutoff, so one sine measures
        // both: a requested q of 10 must read 4.
        EXPECT_NEAR(sineGain(bq, c.expectedFc), c.expectedQ, 0.01f * c.expectedQ) << c.fc << " " << c.q;
    }
}

TEST(Bq, CutoffBelow10HzIsHeldAt10Hz)
{
    Bq low, ten;
    low.SetLowPass(kRate, 2.0f, 0.707f);
    ten.SetLowPass(kRate, 10.0f, 0.707f);
    // Exact equality is right here: once 2 Hz is held at 10 Hz, both filters go through the same
    // arithmetic.
    EXPECT_EQ(low.b0, ten.b0);
    EXPECT_EQ(low.a1, ten.a1);
    EXPECT_EQ(low.a2, ten.a2);
}

TEST(Bq, DecayingStatesAreFlushedToZeroInsteadOfTurningDenormal)
{
    Bq bq;
    bq.SetLowPass(kRate, 500.0f, 0.707f);
    bq.Process(1.0f);
    // This tail decays roughly as exp(-2220 t) and leaves the normal float range after about 40
    // ms, so a second of silence is ample. The states must then be exactly zero, not merely tiny.
    for (int n = 0; n < 48000; ++n)
        bq.Process(0.0f);
    EXPECT_EQ(bq.z1, 0.0f);
    EXPECT_EQ(bq.z2, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Oscillator

TEST(Osc, StartsAtItsPhaseAndRunsAtItsFrequencyWithUnitAmplitude)
{
    // At flutter rates the quadrature pair stays within 0.2 % of unit amplitude.
    Osc osc;
    // The arguments are frequency, sample rate and starting phase in radians.
    osc.Init(25.0f, kRate, 0.5f);
    EXPECT_FLOAT_EQ(osc.sinPart, std::sin(0.5f));
    EXPECT_FLOAT_EQ(osc.cosPart, std::cos(0.5f));

    int upwardCrossings = 0;
    float peak = 0.0f;
    float previous = osc.sinPart;
    // 25 Hz over 4 s gives 100 cycles; the count may be off by one because the run starts partway
    // through a cycle.
    for (int n = 0; n < 4 * 48000; ++n)
    {
        const float s = osc.Step();
        // Testing strictly below zero and then at or above it counts a sample that lands exactly
        // on zero once.
        if (previous < 0.0f && s >= 0.0f)
            ++upwardCrossings;
        peak = std::max(peak, std::fabs(s));
        previous = s;
    }
    EXPECT_NEAR(upwardCrossings, 100, 1);
    EXPECT_NEAR(peak, 1.0f, 2e-3f);
}

// ---------------------------------------------------------------------------------------------
// Saturator

TEST(SatCoeffs, ThresholdDriveAndMakeUpAtBothEnds)
{
    struct Case { float amount, threshold, drive, makeup; };
    const Case cases[] = {
        { 0.0f, 0.70794578f, 0.0f, 1.0f },           // -3 dB, no tanh stage
        { 10.0f, 0.33496544f, 3.3347912f, 1.2589254f }, // -9.5 dB, +2 dB
        { -1.0f, 0.70794578f, 0.0f, 1.0f },          // held to 0..10
        { 30.0f, 0.33496544f, 3.3347912f, 1.2589254f },
    };
    for (const auto& c : cases)
    {
        const SatCoeffs s = SatCoeffsFor(c.amount);
        EXPECT_NEAR(s.threshold, c.threshold, 1e-6f) << c.amount;
        EXPECT_NEAR(s.drive, c.drive, 1e-5f) << c.amount;
        EXPECT_NEAR(s.makeup, c.makeup, 1e-6f) << c.amount;
    }
    EXPECT_NEAR(20.0f * std::log10(SatCoeffsFor(0.0f).threshold), -3.0f, 1e-5f);
    EXPECT_NEAR(20.0f * std::log10(SatCoeffsFor(10.0f).threshold), -9.5f, 1e-5f);
}

TEST(FastTanh, StaysWithin1e6RelativeOfTanhOverTheWholeRange)
{
    // The saturator feeds it y x drive: any level a host or a runaway loop can produce.
    double worst = 0.0;
    auto check = [&worst](float x) {
        // The reference is computed in double so that its own rounding stays far below the 1e-6
        // limit. An exact zero is skipped because relative error is undefined there.
        const double exact = std::tanh(static_cast<double>(x));
        if (exact != 0.0)
            worst = std::max(worst, std::fabs(FastTanh(x) - exact) / std::fabs(exact));
    };
    for (double x = -40.0; x <= 40.0; x += 1e-4)
        check(static_cast<float>(x));
    // The even sweep above steps too coarsely near zero, so this one grows by 0.1 % a step from
    // 1e-38 and covers each small magnitude range in both signs.
    for (float x = 1e-38f; x < 1.0f; x *= 1.001f)
    {
        check(x);
        check(-x);
    }
    EXPECT_LT(worst, 1e-6);
    EXPECT_EQ(FastTanh(0.0f), 0.0f);
    // The square of 1e30 overflows a float, so a formula that squares its input must limit it
    // first to return 1 here instead of infinity or NaN.
    EXPECT_NEAR(FastTanh(1e30f), 1.0f, 1e-6f);
    EXPECT_NEAR(FastTanh(-1e30f), -1.0f, 1e-6f);
}

namespace
{
// Peak of the second half of a 100 Hz sine of the given amplitude through a saturator.
float saturatedPeak(float amplitude, float amount)
{
    Sat sat;
    sat.Init(kRate);
    const SatCoeffs c = SatCoeffsFor(amount);
    // Half a second holds 50 cycles, and the envelope settles during the first 25.
    const auto in = sine(24000, 100.0f, kRate, amplitude);
    std::vector<float> out(in.size());
    for (std::size_t n = 0; n < in.size(); ++n)
        out[n] = sat.Process(in[n], amount, c.threshold, c.drive, c.makeup);
    return maxAbs(out, in.size() / 2);
}
} // namespace

TEST(Sat, LoudSignalIsHeldAtTheThresholdWhateverItsLevel)
{
    // Without drive the peak is scaled down to the threshold by its own envelope, which lags
    // a 100 Hz peak by its 0.5 ms attack and so lets about 3 % more through.
    const float threshold = 0.70794578f;
    // An amount of 1e-3 is large enough to keep the saturator in circuit, yet leaves its
    // coefficients practically at their zero-amount values.
    const float at0dB = saturatedPeak(1.0f, 1e-3f);
    const float at10dB = saturatedPeak(3.16f, 1e-3f);
    EXPECT_GT(at0dB, threshold);
    EXPECT_LT(at0dB, 1.04f * threshold);
    EXPECT_NEAR(at10dB, at0dB, 1e-4f);

    // At full amount the threshold is -9.5 dB and the tanh stage and +2 dB make-up follow.
    const float expected = 1.2589254f * std::tanh(0.33496544f * 3.3347912f) / 3.3347912f;
    // The peak held at 0.335 goes through tanh(0.335 x 3.335) / 3.335 = 0.242, and the make-up
    // gain brings it to about 0.304.
    EXPECT_NEAR(saturatedPeak(1.0f, 10.0f), expected, 0.03f * expected);
}

TEST(Sat, QuietSignalBelowTheKneeOnlyGetsTheMakeUpGain)
{
    Sat sat;
    sat.Init(kRate);
    const SatCoeffs c = SatCoeffsFor(1e-3f);
    const auto in = sine(4800, 1000.0f, kRate, 0.5f); // below 0.9 x 0.708
    for (float x : in)
        ASSERT_NEAR(sat.Process(x, 1e-3f, c.threshold, c.drive, c.makeup), c.makeup * x, 1e-7f);
}

TEST(Sat, BelowTheMinimumAmountItIsOutOfCircuitAndItsEnvelopeRests)
{
    Sat sat;
    sat.Init(kRate);
    // With these coefficients an active saturator would pull 3.0 well down, so getting it back
    // exactly proves the bypass.
    EXPECT_EQ(sat.Process(3.0f, 0.5e-4f, 0.7f, 1.0f, 1.0f), 3.0f);
    EXPECT_EQ(sat.env, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Feedback curve, smoothing, control clock

TEST(FeedbackGain, DeadAtTheBottomUnityAt97PercentAbove1AtTheTop)
{
    // Feedback runs from 0 to 110, so the corner points are fractions of 110: dead up to 4.18 and
    // unity at 107.03.
    struct Case { float feedback, gain; };
    const Case cases[] = {
        { 0.0f, 0.0f },
        { 0.038f * 110.0f, 0.0f },
        { 55.0f, 0.4943f },
        { 0.973f * 110.0f, 1.0f },
        { 110.0f, 1.0289f },
        { 500.0f, 1.0289f }, // held to 0..110
        { -20.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(FeedbackGain(c.feedback), c.gain, 5e-4f) << c.feedback;
}

TEST(Smoother, ReachesTwoThirdsOfAStepInItsTimeConstant)
{
    Smoother s;
    s.Init(0.0f, 0.015f, kRate);
    s.target = 1.0f;
    // 720 samples are one time constant, 0.015 s x 48000, after which a one-pole has covered 1 -
    // 1/e = 0.632 of the step.
    for (int n = 0; n < 720; ++n)
        s.Next();
    EXPECT_NEAR(s.value, 1.0f - std::exp(-1.0f), 1e-4f);
}

TEST(ControlClock, FiresOnTheThirtySecondTickAndEvery32After)
{
    ControlClock clock;
    std::vector<int> fired;
    // Counting from 1 makes the stored numbers tick counts, and comparing the whole list also
    // rules out extra firings.
    for (int n = 1; n <= 100; ++n)
        if (clock.Tick())
            fired.push_back(n);
    EXPECT_EQ(fired, (std::vector<int> { 32, 64, 96 }));
}

// ---------------------------------------------------------------------------------------------
// Wow and flutter

namespace
{
// RMS in milliseconds of the displacement over the given number of seconds.
double displacementRmsMs(float wow, float flutter, int seconds)
{
    WowFlutter wf;
    wf.Init(kRate);
    // The sum is a double because two minutes add up 5.76 million squares, too many for a float to
    // keep its precision.
    double sum = 0.0;
    const int n = seconds * static_cast<int>(kRate);
    for (int i = 0; i < n; ++i)
    {
        const double d = wf.Next(wow, flutter);
        sum += d * d;
    }
    // Next returns the displacement in samples, so dividing by the rate and multiplying by 1000
    // gives milliseconds.
    return std::sqrt(sum / n) * 1000.0 / kRate;
}
} // namespace

TEST(WowFlutter, FullWowHasAnRmsOf1_2484Ms)
{
    EXPECT_NEAR(displacementRmsMs(10.0f, 0.0f, 120), 1.2484, 0.003 * 1.2484);
}

TEST(WowFlutter, FullFlutterHasAnRmsOf0_04123Ms)
{
    EXPECT_NEAR(displacementRmsMs(0.0f, 10.0f, 120), 0.04123, 0.003 * 0.04123);
}

TEST(WowFlutter, BothAtFullAddInPower)
{
    // Unrelated motions add as squares, giving 1.2491 ms. Adding the amplitudes would give 1.2896
    // ms, far outside the tolerance of 0.0037 ms.
    EXPECT_NEAR(displacementRmsMs(10.0f, 10.0f, 120), std::hypot(1.2484, 0.04123), 0.003 * 1.2484);
}

TEST(WowFlutter, FullWowPeaksNearThreeMilliseconds)
{
    WowFlutter wf;
    wf.Init(kRate);
    float peak = 0.0f;
    for (int i = 0; i < 60 * 48000; ++i)
        peak = std::max(peak, std::fabs(wf.Next(10.0f, 0.0f)));
    // A single sine with an RMS of 1.2484 ms would peak at 1.77 ms, so passing 2.5 ms takes a
    // waveform with higher crests.
    EXPECT_GT(peak / 48.0f, 2.5f);
    EXPECT_LT(peak / 48.0f, 3.3f);
}

TEST(WowFlutter, ZeroAmountsGiveNoDisplacementButTheWaveformRunsOn)
{
    // Both instances are stepped in lockstep. If Next skipped its waveform at zero amount, the
    // first would lag behind and the exact comparison at the end would fail.
    WowFlutter quietFirst, fullAllAlong;
    quietFirst.Init(kRate);
    fullAllAlong.Init(kRate);
    for (int i = 0; i < 10000; ++i)
    {
        EXPECT_EQ(quietFirst.Next(0.0f, 0.0f), 0.0f);
        fullAllAlong.Next(10.0f, 10.0f);
    }
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(quietFirst.Next(10.0f, 10.0f), fullAllAlong.Next(10.0f, 10.0f));
}

// ---------------------------------------------------------------------------------------------
// Mono sensing

TEST(MonoSense, OneSidedInputFadesIntoTheSilentSideWithA50MsTimeConstant)
{
    MonoSense mono;
    mono.Init(kRate);
    float l = 0.0f, r = 0.0f;
    // The right side has been silent since Init, so no earlier peak delays the fade, and 2400
    // samples are exactly one time constant.
    for (int n = 0; n < 2400; ++n) // 50 ms
    {
        mono.Process(0.5f, 0.0f, l, r);
        EXPECT_EQ(l, 0.5f);
    }
    EXPECT_NEAR(r / 0.5f, 1.0f - std::exp(-1.0f), 1e-3f);

    // Fully copied after a second (the float smoother settles 7e-5 short of unity, -83 dB).
    for (int n = 0; n < 48000; ++n)
        mono.Process(0.5f, 0.0f, l, r);
    EXPECT_NEAR(r, 0.5f, 1e-4f);
}

TEST(MonoSense, StereoAndSilentInputsPassUnchanged)
{
    MonoSense mono;
    mono.Init(kRate);
    // Different seeds keep the two channels unlike each other, so any leak from one side to the
    // other would show up in the exact comparison.
    Noise a(1), b(2);
    float l, r;
    for (int n = 0; n < 48000; ++n)
    {
        const float x = a.next(), y = b.next();
        mono.Process(x, y, l, r);
        ASSERT_EQ(l, x);
        ASSERT_EQ(r, y);
    }
    // A fresh instance is used so that peaks remembered from the noise cannot affect the silent
    // case.
    MonoSense silent;
    silent.Init(kRate);
    silent.Process(0.0f, 0.0f, l, r);
    EXPECT_EQ(l, 0.0f);
    EXPECT_EQ(r, 0.0f);
}

TEST(MonoSense, MixingStartsOnlyOnceTheSilentSidesPeakHasDecayedFor300MsTimeConstants)
{
    MonoSense mono;
    mono.Init(kRate);
    float l, r;
    // One second with both sides at 0.5 gives the right side a peak that must decay before it
    // counts as silent.
    for (int n = 0; n < 48000; ++n)
        mono.Process(0.5f, 0.5f, l, r);

    // A 0.5 peak falls below -80 dB after 0.3 s x ln(5000) = 2.555 s = 122648 samples.
    int firstMixed = -1;
    // The loop ends at the first mixed sample. If none comes within 200000, firstMixed stays -1
    // and the check below fails.
    for (int n = 0; n < 200000 && firstMixed < 0; ++n)
    {
        mono.Process(0.5f, 0.0f, l, r);
        if (r != 0.0f)
            firstMixed = n;
    }
    EXPECT_NEAR(firstMixed, 122648, 200);
}

// ---------------------------------------------------------------------------------------------
// One tape path

TEST(TapePath, PlaybackFilterIsFixedAt15_5KHzAndTheToneFilterIsBypassedWhenOpen)
{
    TapePath path;
    path.Init(kRate);
    // This separate filter is the reference: with the tone filter bypassed, the path must match it
    // bit for bit over an impulse response of 64 samples.
    Bq fixed;
    fixed.SetLowPass(kRate, 15500.0f, 0.707f);
    for (int n = 0; n < 64; ++n)
    {
        const float x = n == 0 ? 1.0f : 0.0f;
        const float y = path.Play(x, kToneBypass, 2.0f);
        EXPECT_EQ(y, fixed.Process(x));
        EXPECT_EQ(path.last, y); // the feedback source
    }
}
