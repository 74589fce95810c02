#include <gtest/gtest.h>

#include <cmath>

#include "DspTestUtils.h"
#include "SpectrumTestUtils.h"
#include "dsp/DspMath.h"
#include "dsp/OversampledSaturator.h"
#include "dsp/OversampledSoftClip.h"
#include "dsp/Oversampler2x.h"

using namespace vexiltest;
using QueltCore_DSP::OversampledSoftClip;
using QueltCore_DSP::Oversampler2x;
using QueltCore_DSP::SoftClip;
using vexildelay::tape::OversampledSaturator;
using vexildelay::tape::SatCoeffs;
using vexildelay::tape::SatCoeffsFor;
using vexildelay::tape::TapePath;

namespace
{
constexpr float kRate = 48000.0f;
constexpr std::size_t kSettle = 9600; // the saturator's envelope and the filters settle
constexpr std::size_t kWindow = 4800; // 0.1 s: whole periods of every tone below

// The bright tones of the aliasing figure: at 48 kHz their third or fifth harmonics lie above
// Nyquist and fold back between the harmonics.
constexpr float kBrightTones[] = { 7000.0f, 8500.0f, 10000.0f };

// The left and right outputs of a stereo stage for a sine on both inputs, the right one at half
// the level, over the settling time and the window.
struct StereoTone
{
    std::vector<float> left, right;
};

template <typename Stage>
StereoTone playSine(Stage&& stage, float freq, float amp)
{
    const auto in = sine(kSettle + kWindow, freq, kRate, amp);
    StereoTone out { std::vector<float>(in.size()), std::vector<float>(in.size()) };
    for (std::size_t n = 0; n < in.size(); ++n)
        stage(in[n], 0.5f * in[n], out.left[n], out.right[n]);
    return out;
}

double nonHarmonicDb(const std::vector<float>& x, float freq)
{
    return ToneSpectrum(x, kSettle, kWindow, freq, kRate).NonHarmonicDb();
}

// Both tape paths recording through the oversampled saturators at a saturation amount 0..10.
struct TapeRecord
{
    explicit TapeRecord(float satAmount) : amount(satAmount), coeffs(SatCoeffsFor(satAmount))
    {
        left.Init(kRate);
        right.Init(kRate);
    }

    void operator()(float inL, float inR, float& outL, float& outR)
    {
        stage.Record(left, right, inL, inR, amount, coeffs, outL, outR);
    }

    float amount;
    SatCoeffs coeffs;
    TapePath left, right;
    OversampledSaturator stage;
};

struct SoftClipStage
{
    void operator()(float inL, float inR, float& outL, float& outR) { stage.Process(inL, inR, outL, outR); }
    OversampledSoftClip stage;
};
} // namespace

// ---------------------------------------------------------------------------------------------
// The rate change on its own

TEST(Oversampler2x, BypassDelaysByTheLatencyExactly)
{
    Oversampler2x os;
    const auto in = sine(64, 1000.0f, kRate, 0.7f);
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        float l, r;
        os.Bypass(in[n], -in[n], l, r);
        const float expected = n >= Oversampler2x::kLatency ? in[n - Oversampler2x::kLatency] : 0.0f;
        ASSERT_EQ(l, expected) << n;
        ASSERT_EQ(r, -expected) << n;
    }
}

TEST(Oversampler2x, ALinearStageIsFlatAndTheLatencyLateBelow20KHz)
{
    // Up and down again with nothing between: the input, 4.07 samples late, at full level.
    struct Case { float freq; double toleranceDb; };
    for (const Case c : { Case { 200.0f, 1e-4 }, Case { 5000.0f, 1e-4 }, Case { 15000.0f, 1e-4 }, Case { 20000.0f, 1e-3 } })
    {
        Oversampler2x os;
        const auto out = playSine([&](float l, float r, float& oL, float& oR) {
            os.Process(l, r, oL, oR, [](Oversampler2x::V v) { return v; });
        }, c.freq, 0.5f);
        const ToneSpectrum spectrum(out.left, kSettle, kWindow, c.freq, kRate);
        EXPECT_NEAR(20.0 * std::log10(spectrum.Harmonic(1) / 0.5), 0.0, c.toleranceDb) << c.freq;
    }

    Oversampler2x os;
    const auto out = playSine([&](float l, float r, float& oL, float& oR) {
        os.Process(l, r, oL, oR, [](Oversampler2x::V v) { return v; });
    }, 200.0f, 0.5f);
    for (std::size_t n = kSettle; n < kSettle + kWindow; ++n)
    {
        const double late = 0.5 * std::sin(2.0 * M_PI * 200.0 * (static_cast<double>(n) - 4.069) / kRate);
        ASSERT_NEAR(out.left[n], late, 2e-4) << n;
    }
}

TEST(Oversampler2x, ComingIntoCircuitTakesUpFromTheBypassWithoutAJump)
{
    // A stage switched in after a stretch out of circuit (or after a silence it was not fed)
    // starts from the state the input gives it, not from silence: the output stays within the
    // small difference of the two delays (0.07 samples) of the bypassed input, both ways.
    const auto in = sine(6000, 1000.0f, kRate, 0.5f);
    Oversampler2x os;
    const auto identity = [](Oversampler2x::V v) { return v; };
    float worst = 0.0f;
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        float l, r;
        const bool inCircuit = (n >= 1000 && n < 3000) || n >= 3010;
        if (inCircuit)
            os.Process(in[n], in[n], l, r, identity);
        else
            os.Bypass(in[n], in[n], l, r);
        if (n >= 500)
            worst = std::max(worst, std::fabs(l - in[n - Oversampler2x::kLatency]));
    }
    EXPECT_LT(worst, 0.006f);
}

// ---------------------------------------------------------------------------------------------
// The tape's record saturators

TEST(OversampledSaturator, OutOfCircuitTheRecordIsLinearUpToTheWriteClampAndTheLatencyLate)
{
    TapeRecord record(0.0f);
    struct Case { float in, written; };
    const Case cases[] = { { 0.9f, 0.9f }, { -3.5f, -3.5f }, { 7.0f, 4.0f }, { -7.0f, -4.0f } };
    for (const Case& c : cases)
    {
        float l = 0.0f, r = 0.0f;
        record(c.in, -c.in, l, r);
        for (int n = 0; n < OversampledSaturator::kLatency; ++n)
            record(0.0f, 0.0f, l, r);
        EXPECT_EQ(l, c.written) << c.in;
        EXPECT_EQ(r, -c.written) << c.in;
    }
}

TEST(OversampledSaturator, FullSaturationFoldsBackAtMost60DbBelowABrightTone)
{
    // -6 dBFS at full saturation: per sample at 48 kHz this left -21 to -41 dB of folded energy.
    for (float freq : kBrightTones)
    {
        TapeRecord record(10.0f);
        const auto out = playSine(record, freq, 0.5f);
        EXPECT_LE(nonHarmonicDb(out.left, freq), -60.0) << freq;
        EXPECT_LE(nonHarmonicDb(out.right, freq), -60.0) << freq;
    }
}

TEST(OversampledSaturator, ALowToneKeepsTheLevelAndHarmonicsOfTheCurve)
{
    // The same saturator run sample by sample at 48 kHz folds nothing back from a 200 Hz tone;
    // twice the rate must not change its sound: each harmonic within 0.5 dB. Both levels are
    // above the threshold of their amount.
    struct Case { float amount, level; };
    for (const Case c : { Case { 3.0f, 0.9f }, Case { 10.0f, 0.5f } })
    {
        const float amount = c.amount;
        TapeRecord record(amount);
        const auto out = playSine(record, 200.0f, c.level);

        vexildelay::tape::Sat plain;
        plain.Init(kRate);
        const auto in = sine(kSettle + kWindow, 200.0f, kRate, c.level);
        std::vector<float> reference(in.size());
        for (std::size_t n = 0; n < in.size(); ++n)
            reference[n] = plain.Process(in[n], amount, record.coeffs.threshold, record.coeffs.drive,
                                         record.coeffs.makeup);

        const ToneSpectrum got(out.left, kSettle, kWindow, 200.0, kRate);
        const ToneSpectrum want(reference, kSettle, kWindow, 200.0, kRate);
        const double fundamental = want.Harmonic(1);
        for (int k = 1; k <= 9; ++k)
        {
            if (want.Harmonic(k) < 1e-3 * fundamental)
                continue; // below -60 dB: not part of the sound
            EXPECT_NEAR(20.0 * std::log10(got.Harmonic(k) / want.Harmonic(k)), 0.0, 0.5)
                << "amount " << amount << ", harmonic " << k;
        }
        EXPECT_GT(want.Harmonic(3), 1e-3 * fundamental) << "the curve should be nonlinear at this level";
    }
}

// ---------------------------------------------------------------------------------------------
// The bucket-brigade's soft clip

TEST(OversampledSoftClip, FoldsBackAtMost60DbBelowABrightTone)
{
    for (float amp : { 0.5f, 1.0f })
        for (float freq : kBrightTones)
        {
            SoftClipStage clip;
            const auto out = playSine(clip, freq, amp);
            EXPECT_LE(nonHarmonicDb(out.left, freq), -60.0) << freq << " Hz at " << amp;
        }
}

TEST(OversampledSoftClip, KeepsTheStaticCurveAndTheBoundOfOne)
{
    // A steady input settles to exactly the curve: 1 maps to 28/36, beyond 3 to 1.
    for (float x : { 0.5f, 1.0f, -2.0f, 5.0f })
    {
        SoftClipStage clip;
        float l = 0.0f, r = 0.0f;
        for (int n = 0; n < 2000; ++n)
            clip(x, -x, l, r);
        EXPECT_NEAR(l, SoftClip(x), 1e-5f) << x;
        EXPECT_NEAR(r, -SoftClip(x), 1e-5f) << x;
    }

    // Driven hard by loud noise the clipped waveform is nearly square, and the decimator rings
    // past it; what comes out still stays within +/-1.
    SoftClipStage clip;
    Noise noise;
    float peak = 0.0f;
    for (int n = 0; n < 48000; ++n)
    {
        const float x = 8.0f * noise.next();
        float l, r;
        clip(x, -x, l, r);
        peak = std::max({ peak, std::fabs(l), std::fabs(r) });
    }
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.99f);
}
