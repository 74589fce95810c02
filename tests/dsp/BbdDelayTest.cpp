#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "AlgorithmStress.h"
#include "DspTestUtils.h"
#include "SpectrumTestUtils.h"
#include "dsp/BbdDelay.h"
#include "dsp/DspMath.h"
#include "dsp/OversampledSoftClip.h"

using namespace vexiltest;
using QueltCore_DSP::OnePoleCoef;
using QueltCore_DSP::OversampledSoftClip;
using QueltCore_DSP::SoftClip;
using vexildelay::BbdDelay;

namespace
{
constexpr float kRate = 48000.0f;
constexpr std::size_t kDelay = 19200; // 400 ms after Init

class BbdDelayTest : public ::testing::Test
{
protected:
    void SetUp() override { delay = fresh(); }

    static std::unique_ptr<BbdDelay> fresh()
    {
        auto d = std::make_unique<BbdDelay>();
        d->Init(kRate);
        d->SetFeedback(0.0f);
        return d;
    }

    void run(int samples, float inL = 0.0f, float inR = 0.0f)
    {
        float l, r;
        for (int n = 0; n < samples; ++n)
            delay->Process(inL, inR, l, r);
    }

    std::unique_ptr<BbdDelay> delay;
    std::vector<float> outL, outR;
};
} // namespace

TEST_F(BbdDelayTest, FirstEchoPassesTheInputFilterTheLineTheReconstructionFilterAndTwoSoftClips)
{
    const auto in = impulse(kDelay + 400);
    render(*delay, in, in, outL, outR);

    // The clips run at twice the rate and the heads read ahead by their latency, so the echo
    // begins a few samples early and peaks just after the delay time, where the input and
    // reconstruction filters and the clips' band-limiting put it.
    const std::size_t lead = 2 * OversampledSoftClip::kLatency;
    EXPECT_EQ(maxAbs(outL, 0, kDelay - lead), 0.0f);
    EXPECT_NEAR(static_cast<double>(peakIndex(outL)), static_cast<double>(kDelay + 1), 1.0);
    EXPECT_EQ(outL, outR);

    // Its area is what the filters pass of the impulse (unity at DC) less what the clips take
    // off its first samples: 7 %, a little less than the same chain clipped sample by sample
    // (9 %), since the band-limited impulse peaks lower.
    const float inputCoef = OnePoleCoef(9000.0f, kRate);
    const float reconCoef = OnePoleCoef(2559.36f, kRate); // 400 ms clock
    double expected = 0.0, written = 0.0, reconState = 0.0;
    for (int n = 0; n < 400; ++n)
    {
        written = n == 0 ? inputCoef : written * (1.0f - inputCoef);
        reconState += (SoftClip(static_cast<float>(written)) - reconState) * reconCoef;
        expected += SoftClip(static_cast<float>(reconState));
    }
    double area = 0.0;
    for (std::size_t n = kDelay - lead; n < outL.size(); ++n)
        area += outL[n];
    EXPECT_NEAR(area, expected, 0.03);
    EXPECT_LT(area, 0.95);
}

TEST_F(BbdDelayTest, SoftClipBoundsWhatIsWrittenAndWhatIsRead)
{
    // A steady input settles through the filters, so the echo shows both clips exactly:
    // 1 is written as 28/36, anything above 3 as 1.
    struct Case { float input, written; };
    const Case cases[] = {
        { 1.0f, 28.0f / 36.0f },
        { 5.0f, 1.0f },
        { -5.0f, -1.0f },
        { 0.5f, 0.5f * (0.25f + 27.0f) / (9.0f * 0.25f + 27.0f) },
    };
    for (const auto& c : cases)
    {
        delay = fresh();
        run(static_cast<int>(kDelay) + 4000, c.input, c.input);
        float l, r;
        delay->Process(c.input, c.input, l, r);
        EXPECT_NEAR(l, SoftClip(c.written), 1e-5f) << c.input;
        EXPECT_NEAR(r, SoftClip(c.written), 1e-5f) << c.input;
    }
    EXPECT_FLOAT_EQ(SoftClip(1.0f), 28.0f / 36.0f);
    EXPECT_EQ(SoftClip(3.5f), 1.0f);
    EXPECT_EQ(SoftClip(-3.5f), -1.0f);
}

TEST_F(BbdDelayTest, TheClipsFoldBackAtMost60DbBelowTheEchoOfABrightTone)
{
    // A 50 ms delay with the tone up keeps the reconstruction filter at 12 kHz, so a -6 dBFS
    // bright tone reaches both clips; all that is not one of its harmonics was folded back.
    for (float freq : { 7000.0f, 8500.0f, 10000.0f })
    {
        delay = fresh();
        delay->SetTone(1.0f);
        delay->SetTimeMs(50.0f, true);
        const auto in = sine(14400, freq, kRate, 0.5f);
        render(*delay, in, in, outL, outR);
        EXPECT_LE(ToneSpectrum(outL, 9600, 4800, freq, kRate).NonHarmonicDb(), -60.0) << freq;
    }
}

TEST_F(BbdDelayTest, ReconstructionCutoffFollowsTheClockOfTheDelayLimitedByTone)
{
    struct Case { float ms, tone, cutoffHz; };
    const Case cases[] = {
        { 400.0f, 0.5f, 2559.36f },   // clock term below the tone cutoff
        { 100.0f, 0.5f, 4242.64f },   // tone limits: 1500 x 2^1.5
        { 100.0f, 1.0f, 10229.77f },  // 12 kHz tone, the clock limits
        { 50.0f, 1.0f, 12000.0f },    // short delays reach the tone cutoff
        { 50.0f, 0.0f, 1500.0f },
        { 1200.0f, 1.0f, 900.0f },    // long delays stay at 900 Hz
        { 2000.0f, 1.0f, 900.0f },
    };
    for (const auto& c : cases)
    {
        delay = fresh();
        delay->SetTone(c.tone);
        delay->SetTimeMs(c.ms, true);
        run(32);
        EXPECT_NEAR(delay->ReconCoef(), OnePoleCoef(c.cutoffHz, kRate), 2e-5f) << c.ms << " ms, tone " << c.tone;
    }
}

TEST_F(BbdDelayTest, ReconstructionCutoffMovesEvery32Samples)
{
    const float at400 = OnePoleCoef(2559.36f, kRate);
    EXPECT_NEAR(delay->ReconCoef(), at400, 2e-5f);

    delay->SetTimeMs(1200.0f, true);
    run(31);
    EXPECT_NEAR(delay->ReconCoef(), at400, 2e-5f);
    run(1);
    EXPECT_NEAR(delay->ReconCoef(), OnePoleCoef(900.0f, kRate), 2e-5f);

    // A glide darkens step by step, holding each value for 32 samples.
    delay = fresh();
    delay->SetTimeMs(800.0f, false);
    float previous = delay->ReconCoef();
    for (int block = 0; block < 20; ++block)
    {
        run(31);
        EXPECT_EQ(delay->ReconCoef(), previous);
        run(1);
        EXPECT_LT(delay->ReconCoef(), previous);
        previous = delay->ReconCoef();
    }
}

TEST_F(BbdDelayTest, ToneRecomputesTheReconstructionFilterAtOnce)
{
    delay->SetTimeMs(100.0f, true);
    run(32);
    delay->SetTone(0.0f);
    EXPECT_NEAR(delay->ReconCoef(), OnePoleCoef(1500.0f, kRate), 2e-5f);
}

TEST_F(BbdDelayTest, FullFeedbackSettlesWithinTheSoftClip)
{
    delay->SetFeedback(1.0f); // loop gain 1.05
    // Thirty seconds of full-scale noise; a non-finite sample reads as an infinite peak.
    const float peak = peakOverNoise(*delay, 30 * 48000);
    EXPECT_LE(peak, 1.0f);

    // Without input the repeats keep circulating at a bounded level instead of dying away.
    float l, r, tailPeak = 0.0f;
    for (int n = 0; n < 10 * 48000; ++n)
    {
        delay->Process(0.0f, 0.0f, l, r);
        if (n >= 9 * 48000)
            tailPeak = std::max(tailPeak, std::fabs(l));
    }
    EXPECT_LE(tailPeak, 1.0f);
    EXPECT_GT(tailPeak, 0.2f);
}

TEST_F(BbdDelayTest, PingPongSendsTheSecondEchoOfALeftSignalToTheRight)
{
    delay->SetFeedback(0.8f);
    delay->SetPingPong(true);
    const auto inL = impulse(2 * kDelay + 200);
    const std::vector<float> inR(inL.size(), 0.0f);
    render(*delay, inL, inR, outL, outR);

    EXPECT_GT(maxAbs(outL, kDelay, kDelay + 100), 0.05f);
    EXPECT_EQ(maxAbs(outR, 0, kDelay + 100), 0.0f);
    EXPECT_GT(maxAbs(outR, 2 * kDelay, 2 * kDelay + 200), 0.01f);
    EXPECT_LT(maxAbs(outL, 2 * kDelay - 100, 2 * kDelay + 200), 1e-6f);
}

TEST_F(BbdDelayTest, ReversePlaysThePastBackwardsFromTheWriteHead)
{
    // As in the digital echo: the first grain meets an impulse 10000 samples old 9994 samples
    // after the switch; the input and reconstruction filters add a sample or two.
    const std::size_t switchAt = 10000;
    playImpulseThenReverse(*delay, switchAt, switchAt + 12000, outL, outR);
    EXPECT_NEAR(static_cast<double>(peakIndex(outL, switchAt)), static_cast<double>(switchAt + 9994), 4.0);
    EXPECT_GT(maxAbs(outL, switchAt), 0.05f);
}

TEST_F(BbdDelayTest, TheLfoRunsOnAtZeroDepth)
{
    // Raising the depth after a stretch at zero continues from the advanced phase, exactly as if
    // the depth had been up all along while the line was silent.
    auto raisedLater = fresh();
    auto upAllAlong = fresh();
    raisedLater->SetModRate(1.0f);
    upAllAlong->SetModRate(1.0f);
    upAllAlong->SetModDepth(1.0f);

    float l, r;
    for (int n = 0; n < 3001; ++n)
    {
        raisedLater->Process(0.0f, 0.0f, l, r);
        upAllAlong->Process(0.0f, 0.0f, l, r);
    }
    raisedLater->SetModDepth(1.0f);

    const auto in = sine(kDelay + 4800, 440.0f, kRate);
    std::vector<float> aL, aR, bL, bR;
    render(*raisedLater, in, in, aL, aR);
    render(*upAllAlong, in, in, bL, bR);
    EXPECT_EQ(aL, bL);
    EXPECT_GT(maxAbs(aL, kDelay + 1000), 0.1f);
    // Left and right run a quarter period apart.
    float diff = 0.0f;
    for (std::size_t n = kDelay + 1000; n < in.size(); ++n)
        diff = std::max(diff, std::fabs(aL[n] - aR[n]));
    EXPECT_GT(diff, 0.05f);
}

// As the playing delay writes it without repeats: through the input filter and the write's soft
// clip, so that coming in it goes on writing at the same level.
TEST_F(BbdDelayTest, WriteDryKeepsTheLineCurrentThroughTheInputFilterAndTheWriteClip)
{
    const auto in = impulse(kDelay + 500, 100);
    outL.assign(in.size(), 0.0f);
    outR.assign(in.size(), 0.0f);
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        if (n < 5000)
            delay->WriteDry(in[n], in[n]);
        else
            delay->Process(in[n], in[n], outL[n], outR[n]);
    }
    const std::size_t lead = 2 * OversampledSoftClip::kLatency;
    EXPECT_EQ(maxAbs(outL, 0, kDelay + 100 - lead), 0.0f);
    // The clip flattens the band-limited impulse's main lobe, so its peak may sit a sample or two off.
    EXPECT_NEAR(static_cast<double>(peakIndex(outL)), static_cast<double>(kDelay + 100), 2.0);

    // Clipped on the way in as Process writes it, the impulse loses some of its area; unclipped
    // it would keep all of it but for the little the read clip takes off its peak.
    double area = 0.0;
    for (std::size_t n = kDelay + 100 - lead; n < outL.size(); ++n)
        area += outL[n];
    EXPECT_LT(area, 0.97);
    EXPECT_GT(area, 0.85);
}

TEST_F(BbdDelayTest, ResetClearsTheLine)
{
    const auto in = impulse(kDelay + 100);
    outL.assign(in.size(), 0.0f);
    outR.assign(in.size(), 0.0f);
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        if (n == 1000)
            delay->Reset();
        delay->Process(in[n], in[n], outL[n], outR[n]);
    }
    EXPECT_EQ(maxAbs(outL), 0.0f);
}
