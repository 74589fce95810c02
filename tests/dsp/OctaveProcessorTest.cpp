#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "DspTestUtils.h"
#include "dsp/Decimator2.h"
#include "dsp/FastMath.h"
#include "dsp/Interpolator.h"
#include "dsp/OctaveProcessor.h"

using namespace vexiltest;
using orvikoctave::OctaveGenerator;
using orvikoctave::OctaveProcessor;

namespace
{
constexpr float kRate = 48000.0f;

// Amplitude of the partial at freq in x[from, end): one DFT bin, exact when the window holds a
// whole number of its periods.
double partial(const std::vector<float>& x, std::size_t from, double freq, double sampleRate)
{
    std::complex<double> sum;
    for (std::size_t n = from; n < x.size(); ++n)
        sum += static_cast<double>(x[n]) * std::polar(1.0, -2.0 * M_PI * freq * static_cast<double>(n) / sampleRate);
    return 2.0 * std::abs(sum) / static_cast<double>(x.size() - from);
}

// Response of a band at freq, from its stored single-precision coefficients.
double bandGain(const orvikoctave::BandShifter& band, double freq, double fs)
{
    using C = std::complex<double>;
    const C z1 = std::polar(1.0, -2.0 * M_PI * freq / fs);
    const C z2 = z1 * z1;
    const C b1(band.b1.re, band.b1.im), b2(band.b2.re, band.b2.im);
    const C a1(band.a1.re, band.a1.im), a2(band.a2.re, band.a2.im);
    return std::abs((static_cast<double>(band.b0) + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2));
}

// The stereo shape the test helpers expect, with nothing fed back.
struct WithoutFeedback
{
    OctaveProcessor& octave;
    void Process(float inL, float inR, float& outL, float& outR) { octave.Process(inL, inR, 0.0f, outL, outR); }
};

// The voice alone: level 1, dry 0, no feedback, octave down.
class OctaveProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        octave.Init(kRate);
        octave.enabled = true;
        octave.mode = 0;
        octave.level = 1.0f;
        octave.dry = 0.0f;
        octave.feedbackGain = 0.0f;
    }

    // Runs proc over in (both channels) with the feedback input fb; returns the left output.
    static std::vector<float> run(OctaveProcessor& proc, const std::vector<float>& in, const std::vector<float>& fb)
    {
        std::vector<float> out(in.size());
        float r;
        for (std::size_t n = 0; n < in.size(); ++n)
            proc.Process(in[n], in[n], fb[n], out[n], r);
        return out;
    }

    std::vector<float> run(const std::vector<float>& in) { return run(octave, in, std::vector<float>(in.size(), 0.0f)); }

    OctaveProcessor octave;
};

std::vector<float> noise(std::size_t length, std::uint32_t seed, float amp = 1.0f)
{
    Noise gen(seed);
    std::vector<float> x(length);
    for (auto& v : x)
        v = amp * gen.next();
    return x;
}
} // namespace

// --- Latency and pass-through ---------------------------------------------------------------

TEST_F(OctaveProcessorTest, LevelZeroAndDryOneGiveTheInputUndelayed)
{
    // The voice plays a whole frame late, but the unshifted input beside it is not held back: a
    // dry path of its own would comb-filter against every other dry path of the effect.
    octave.level = 0.0f;
    octave.dry = 1.0f;
    const auto inL = noise(600, 1u), inR = noise(600, 2u);
    std::vector<float> outL, outR;
    WithoutFeedback stereo { octave };
    render(stereo, inL, inR, outL, outR);

    // Each channel keeps its own dry signal; the voice is mono, the dry path is not.
    EXPECT_EQ(outL, inL);
    EXPECT_EQ(outR, inR);
}

TEST_F(OctaveProcessorTest, ModeBelowZeroSilencesTheVoiceButKeepsTheDry)
{
    octave.mode = -1;
    octave.dry = 0.5f;
    const auto in = sine(3000, 440.0f, kRate, 0.5f);
    const auto out = run(in);
    for (std::size_t n = 0; n < in.size(); ++n)
        ASSERT_EQ(out[n], 0.5f * in[n]) << n;
}

TEST_F(OctaveProcessorTest, OffPassesTheInputWithoutDelay)
{
    octave.enabled = false;
    const auto inL = noise(300, 3u), inR = noise(300, 4u);
    std::vector<float> outL, outR;
    WithoutFeedback stereo { octave };
    render(stereo, inL, inR, outL, outR);
    EXPECT_EQ(outL, inL);
    EXPECT_EQ(outR, inR);
}

TEST_F(OctaveProcessorTest, OffFreezesTheVoiceWhereItWas)
{
    const auto before = sine(1003, 300.0f, kRate, 0.5f); // ends mid-frame
    const auto after = sine(2000, 500.0f, kRate, 0.5f);
    const std::vector<float> zeros(2000, 0.0f);

    OctaveProcessor paused = octave, straight = octave;
    run(paused, before, zeros);
    run(straight, before, zeros);

    paused.enabled = false;
    run(paused, noise(777, 5u), zeros);
    paused.enabled = true;

    EXPECT_EQ(run(paused, after, zeros), run(straight, after, zeros));
}

TEST_F(OctaveProcessorTest, InitClearsEverythingAndSwitchesOff)
{
    run(sine(1001, 440.0f, kRate, 0.5f));
    octave.Init(kRate);
    EXPECT_FALSE(octave.enabled);

    octave.enabled = true;
    octave.dry = 1.0f;
    const auto in = impulse(4000, 0, 0.5f);
    const auto out = run(in);
    // Nothing left over from before (the voice itself only answers after the resampling filters'
    // delay).
    for (std::size_t n = 0; n < 48; ++n)
        ASSERT_EQ(out[n], n == 0 ? 0.5f : 0.0f) << n;
}

TEST_F(OctaveProcessorTest, ClearForgetsTheSignalButKeepsTheSettings)
{
    octave.dry = 0.5f;
    octave.feedbackGain = 1.0f;
    const auto noisy = noise(1003, 7u, 0.5f); // ends mid-frame
    run(octave, noisy, noisy);
    octave.Clear();

    OctaveProcessor fresh;
    fresh.Init(kRate);
    fresh.enabled = true;
    fresh.mode = octave.mode;
    fresh.level = octave.level;
    fresh.dry = octave.dry;
    fresh.feedbackGain = octave.feedbackGain;

    const auto in = sine(3000, 330.0f, kRate, 0.4f);
    const auto fb = sine(3000, 210.0f, kRate, 0.2f);
    EXPECT_EQ(run(octave, in, fb), run(fresh, in, fb));
}

// --- The band bank --------------------------------------------------------------------------

struct BandCase
{
    float sampleRate;
    int band;
    double centreHz;
    double widthHz; // the harmonic mean of the gaps to both neighbours
};

TEST(OctaveBands, AreDesignedAtASixthOfTheRateWithTheirCentresAndWidths)
{
    const BandCase cases[] = {
        { 48000.0f, 0, 60.0, 8.9829 },
        { 48000.0f, 1, 69.0678, 9.1526 },
        { 48000.0f, 40, 594.737, 18.990 },
        { 48000.0f, 79, 1685.417, 39.402 },
        { 96000.0f, 0, 60.0, 8.9829 },
        { 44100.0f, 79, 1685.417, 39.402 },
    };
    for (const auto& c : cases)
    {
        OctaveProcessor octave;
        octave.Init(c.sampleRate);
        const auto band = octave.Generator().Band(c.band);
        const double fs = c.sampleRate / 6.0;

        // Every z^-1 is turned by the centre frequency: b1 = 2 t e^{j w0}.
        const double centre = std::arg(std::complex<double>(band.b1.re, band.b1.im)) * fs / (2.0 * M_PI);
        EXPECT_NEAR(centre, c.centreHz, 1e-3) << c.sampleRate << " band " << c.band;

        // Unity at the centre, -3 dB half a width either side. The single-precision coefficients
        // of the narrowest bands at high rates account for the tolerance (about 1 % at 96 kHz).
        const double peak = bandGain(band, c.centreHz, fs);
        EXPECT_NEAR(peak, 1.0, 0.02) << c.sampleRate << " band " << c.band;
        EXPECT_NEAR(bandGain(band, c.centreHz + 0.5 * c.widthHz, fs) / peak, std::sqrt(0.5), 0.015);
        EXPECT_NEAR(bandGain(band, c.centreHz - 0.5 * c.widthHz, fs) / peak, std::sqrt(0.5), 0.015);
        EXPECT_EQ(band.polarity, 1.0f);
    }
}

TEST(OctaveBands, CentresRunFromSixtyHzToAbout1685Hz)
{
    EXPECT_DOUBLE_EQ(OctaveGenerator::BandCentreHz(0), 60.0);
    EXPECT_NEAR(OctaveGenerator::BandCentreHz(79), 1685.42, 0.01);
    for (int i = 0; i < OctaveGenerator::kNumBands; ++i)
        EXPECT_LT(OctaveGenerator::BandCentreHz(i), OctaveGenerator::BandCentreHz(i + 1));
}

TEST(OctaveFastMath, InverseSquareRootIsTheBitTrickWithOneNewtonStep)
{
    // The magic-constant estimate of 1 is 0.966215; one Newton step brings it to 0.998307.
    EXPECT_NEAR(orvikoctave::FastRsqrt(1.0f), 0.998307f, 1e-6f);
    // A factor of 4 only moves the exponent, so the estimate scales exactly.
    EXPECT_EQ(orvikoctave::FastRsqrt(4.0f), 0.5f * orvikoctave::FastRsqrt(1.0f));
    EXPECT_EQ(orvikoctave::FastSqrt(0.0f), 0.0f);

    float worst = 0.0f;
    for (float v = 1e-6f; v < 1e6f; v *= 1.01f)
        worst = std::max(worst, std::fabs(orvikoctave::FastRsqrt(v) * std::sqrt(v) - 1.0f));
    EXPECT_LT(worst, 0.00176f);
    EXPECT_GT(worst, 0.0017f);
}

// --- Resampling ---------------------------------------------------------------------------

TEST(OctaveResampling, DecimatorIsLinearPhaseAroundSample45WithItsFixedGain)
{
    // The full-rate impulse response, one sample position of the frame at a time: an impulse at
    // position p of the first frame has age 6 m + 5 - p when frame m is decimated.
    std::vector<double> h(96, 0.0);
    for (int p = 0; p < 6; ++p)
    {
        orvikoctave::Decimator2 decimator;
        for (int m = 0; m < 16; ++m)
        {
            float frame[6] = {};
            if (m == 0)
                frame[p] = 1.0f;
            h[static_cast<std::size_t>(6 * m + 5 - p)] = decimator.Process(frame);
        }
    }
    // 3:1 stage centred on age 21, 2:1 stage on its age 8 (24 input samples): 21 + 24 = 45.
    double sum = 0.0;
    for (std::size_t n = 0; n < h.size(); ++n)
    {
        sum += h[n];
        if (n < 14 || n > 76)
        {
            EXPECT_EQ(h[n], 0.0) << n;
        }
        if (n <= 45)
        {
            EXPECT_EQ(h[45 - n], h[45 + n]) << n;
        }
    }
    EXPECT_NEAR(sum, 1.128712, 1e-6); // the 3:1 taps sum to 1.12881, the half-band to 0.99991
}

TEST(OctaveResampling, InterpolatorIsLinearPhaseAroundSample145WithItsFixedGain)
{
    orvikoctave::Interpolator interpolator;
    std::vector<float> h;
    for (int m = 0; m < 45; ++m)
    {
        float six[6];
        interpolator.Process(m == 0 ? 1.0f : 0.0f, six);
        h.insert(h.end(), six, six + 6);
    }
    EXPECT_EQ(firstAbove(h, 0.0f), 57u);
    EXPECT_EQ(maxAbs(h, 234), 0.0f);
    for (std::size_t j = 0; j <= 88; ++j)
        EXPECT_NEAR(h[145 - j], h[145 + j], 1e-7f) << j;

    // A constant settles to the same level in all six phases (0.877 x 0.875 per phase).
    float six[6];
    for (int m = 0; m < 45; ++m)
        interpolator.Process(1.0f, six);
    for (int j = 0; j < 6; ++j)
        EXPECT_NEAR(six[j], j % 3 == 1 ? 0.7677008f : 0.7676369f, 1e-6f) << j;
}

// --- The octave voice -----------------------------------------------------------------------

struct VoiceCase
{
    int mode;
    float inHz;
    double wantedHz;
};

TEST_F(OctaveProcessorTest, ASineComesOutAnOctaveDownOrUp)
{
    const VoiceCase cases[] = {
        { 0, 440.0f, 220.0 }, { 0, 100.0f, 50.0 }, { 0, 1500.0f, 750.0 },
        { 1, 440.0f, 880.0 }, { 1, 100.0f, 200.0 }, { 1, 1000.0f, 2000.0 },
    };
    for (const auto& c : cases)
    {
        SetUp();
        octave.mode = c.mode;
        const float amp = 0.5f;
        const auto out = run(sine(36000, c.inHz, kRate, amp));

        // The last half second, past the bands' settling: every frequency below is a whole
        // number of cycles in it.
        const std::size_t from = 12000;
        const double wanted = partial(out, from, c.wantedHz, kRate);
        EXPECT_GT(wanted, 0.5 * amp) << c.mode << " " << c.inHz;
        EXPECT_LT(wanted, 1.5 * amp) << c.mode << " " << c.inHz;
        for (double other : { 0.5 * c.inHz, 1.0 * c.inHz, 1.5 * c.inHz, 2.0 * c.inHz, 3.0 * c.inHz })
        {
            if (other == c.wantedHz)
                continue;
            EXPECT_LT(partial(out, from, other, kRate), 0.03 * wanted)
                << "mode " << c.mode << " in " << c.inHz << " Hz, partial at " << other << " Hz";
        }
    }
}

// --- Feedback -------------------------------------------------------------------------------

TEST_F(OctaveProcessorTest, FeedbackAtUnityGainJoinsTheBandInputLikeTheInput)
{
    const auto x = sine(6000, 440.0f, kRate, 0.5f);
    const std::vector<float> zeros(x.size(), 0.0f);
    OctaveProcessor fromFeedback = octave;
    fromFeedback.feedbackGain = 1.0f;
    EXPECT_EQ(run(fromFeedback, zeros, x), run(octave, x, zeros));
}

TEST_F(OctaveProcessorTest, FeedbackGainZeroIgnoresTheFeedback)
{
    const std::vector<float> zeros(3000, 0.0f);
    const auto out = run(octave, zeros, noise(zeros.size(), 6u, 1e6f));
    EXPECT_EQ(maxAbs(out), 0.0f);
}

TEST_F(OctaveProcessorTest, FeedbackContributionIsBoundedWhateverItsLevel)
{
    // A 1e30 square wave at 1.5 x gain, with a NaN and an infinity in it. Were the fed-back band
    // input not held to +-1 the voice would carry the 1e30; a band input of +-1 peaks near 2.7.
    octave.feedbackGain = 1.5f;
    for (int mode : { 0, 1 })
    {
        OctaveProcessor proc = octave;
        proc.mode = mode;
        std::vector<float> fb(96000);
        for (std::size_t n = 0; n < fb.size(); ++n)
            fb[n] = (n % 109) < 55 ? 1e30f : -1e30f;
        fb[5000] = std::numeric_limits<float>::quiet_NaN();
        fb[6000] = std::numeric_limits<float>::infinity();
        const auto out = run(proc, std::vector<float>(fb.size(), 0.0f), fb);
        for (float v : out)
            ASSERT_TRUE(std::isfinite(v));
        EXPECT_LT(maxAbs(out), 3.0f) << mode;
        EXPECT_GT(maxAbs(out), 1.0f) << mode; // the feedback is heard, at full band level
    }
}

TEST_F(OctaveProcessorTest, ClearFeedbackSideForgetsOnlyTheFedBackSignal)
{
    octave.feedbackGain = 1.5f;
    octave.mode = 1;
    // Mid-frame, so the current frame already holds feedback samples.
    run(octave, sine(4003, 300.0f, kRate, 0.4f), noise(4003, 7u, 0.5f));

    const auto probe = sine(3000, 700.0f, kRate, 0.4f);
    const std::vector<float> silentFeedback(probe.size(), 0.0f);

    OctaveProcessor cleared = octave;
    cleared.ClearFeedbackSide();

    // Without feedback gain nothing of the fed-back side is heard: the reference for the rest.
    OctaveProcessor deaf = octave;
    deaf.feedbackGain = 0.0f;
    const auto reference = run(deaf, probe, silentFeedback);

    EXPECT_EQ(run(cleared, probe, silentFeedback), reference);
    // Not cleared, the old feedback still reaches the bands.
    EXPECT_NE(run(octave, probe, silentFeedback), reference);
}
