#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <vector>

#include "DspTestUtils.h"
#include "dsp/BandDelay.h"
#include "dsp/BbdDelay.h"
#include "dsp/GranularDelay.h"
#include "dsp/SwellDelay.h"

// The feedback loops of the algorithms whose repeats have no test of their own elsewhere: how
// fast the repeats decay, which way ping-pong sends them, and what the loop does to them.

using namespace vexiltest;

namespace
{
constexpr float kRate = 48000.0f;
constexpr std::size_t kDelay = 9600;  // 200 ms
constexpr std::size_t kBurst = 2400;  // 50 ms: each repeat stands apart

// One algorithm behind a common face, set up with a 200 ms delay and its feedback.
struct Loop
{
    const char* name;
    std::function<void(float feedback, bool pingPong)> setUp;
    std::function<void(float, float, float&, float&)> process;
};

std::vector<Loop> loops(vexildelay::GranularDelay& granular, vexildelay::BandDelay& band, vexildelay::SwellDelay& swell)
{
    return {
        { "Granular",
          [&granular](float feedback, bool pingPong) {
              granular.Init(kRate);
              granular.SetTimeMs(200.0f);
              granular.SetModRate(0.0f);   // 20 ms grains
              granular.SetModDepth(0.0f);  // no spray: every grain reads at the delay time
              granular.SetDensity(1.0f);
              granular.SetPitch(0.5f);
              granular.SetTone(1.0f);
              granular.SetFeedback(feedback);
              granular.SetPingPong(pingPong);
              // The glide from Init's 400 ms, on silence.
              float l, r;
              for (int n = 0; n < 48000; ++n)
                  granular.Process(0.0f, 0.0f, l, r);
          },
          [&granular](float l, float r, float& ol, float& orr) { granular.Process(l, r, ol, orr); } },
        { "Band",
          [&band](float feedback, bool pingPong) {
              band.Init(kRate);
              band.SetTimeMs(200.0f, true);
              band.SetModRate(0.5f);  // 707 Hz, the burst's own frequency
              band.SetModDepth(0.2f);
              band.SetSweep(0.0f);
              band.SetTone(1.0f);
              band.SetFeedback(feedback);
              band.SetPingPong(pingPong);
          },
          [&band](float l, float r, float& ol, float& orr) { band.Process(l, r, ol, orr); } },
        { "Swell",
          [&swell](float feedback, bool pingPong) {
              swell.Init(kRate);
              swell.SetTimeMs(200.0f, true);
              swell.SetModRate(0.0f);
              swell.SetModDepth(0.5f);
              swell.SetTone(1.0f);
              swell.SetFeedback(feedback);
              swell.SetPingPong(pingPong);
          },
          [&swell](float l, float r, float& ol, float& orr) { swell.Process(l, r, ol, orr); } },
    };
}

double rms(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double e = 0.0;
    for (std::size_t n = from; n < to; ++n)
        e += static_cast<double>(x[n]) * x[n];
    return std::sqrt(e / static_cast<double>(to - from));
}

// The RMS of repeat k (1 is the first echo) of a burst that started at sample 0.
double repeat(const std::vector<float>& x, int k)
{
    const std::size_t at = static_cast<std::size_t>(k) * kDelay;
    return rms(x, at, at + kBurst + 960);
}

// A burst of a 707 Hz sine on the left input (and on the right too unless leftOnly), then
// silence. Every pass through a band-pass loop scales a sine at its centre by the same gain.
void playBurst(const Loop& loop, bool leftOnly, std::size_t length, std::vector<float>& outL, std::vector<float>& outR)
{
    const auto burst = sine(kBurst, 707.10678f, kRate, 0.1f);
    outL.assign(length, 0.0f);
    outR.assign(length, 0.0f);
    for (std::size_t n = 0; n < length; ++n)
    {
        const float x = n < kBurst ? burst[n] : 0.0f;
        loop.process(x, leftOnly ? 0.0f : x, outL[n], outR[n]);
    }
}
} // namespace

TEST(FeedbackLoop, RepeatsDecayAtTheSetFeedback)
{
    // Each pass through the loop scales a repeat by the feedback (times 1.05 and what the loop
    // itself does to it, the same on every pass): twice the feedback, twice the ratio from one
    // repeat to the next; no feedback, no second repeat.
    auto granular = std::make_unique<vexildelay::GranularDelay>();
    auto band = std::make_unique<vexildelay::BandDelay>();
    auto swell = std::make_unique<vexildelay::SwellDelay>();
    for (const auto& loop : loops(*granular, *band, *swell))
    {
        SCOPED_TRACE(loop.name);
        std::vector<float> outL, outR;
        const auto ratio = [&](float feedback) {
            loop.setUp(feedback, false);
            playBurst(loop, false, 4 * kDelay, outL, outR);
            EXPECT_GT(repeat(outL, 1), 0.005);
            return repeat(outL, 2) / repeat(outL, 1);
        };
        EXPECT_LT(ratio(0.0f), 1e-6);
        const double low = ratio(0.3f), high = ratio(0.6f);
        EXPECT_GT(low, 0.1);
        EXPECT_NEAR(high / low, 2.0, 0.1);
        // And the third repeat follows the second the same way.
        EXPECT_NEAR(repeat(outL, 3) / repeat(outL, 2), high, 0.1 * high);
    }
}

TEST(FeedbackLoop, PingPongSendsEachRepeatToTheOtherSide)
{
    // A burst on the left: the first echo on the left, the second on the right, the third on the
    // left again. Without ping-pong every repeat stays on the left.
    auto granular = std::make_unique<vexildelay::GranularDelay>();
    auto band = std::make_unique<vexildelay::BandDelay>();
    auto swell = std::make_unique<vexildelay::SwellDelay>();
    for (const auto& loop : loops(*granular, *band, *swell))
    {
        for (bool pingPong : { true, false })
        {
            SCOPED_TRACE(testing::Message() << loop.name << (pingPong ? ", ping-pong" : ""));
            loop.setUp(0.7f, pingPong);
            std::vector<float> outL, outR;
            playBurst(loop, true, 4 * kDelay, outL, outR);
            for (int k = 1; k <= 3; ++k)
            {
                const bool onTheRight = pingPong && k == 2;
                const double here = repeat(onTheRight ? outR : outL, k), there = repeat(onTheRight ? outL : outR, k);
                EXPECT_GT(here, 0.002) << "repeat " << k;
                EXPECT_LT(there, 1e-3 * here) << "repeat " << k;
            }
        }
    }
}

TEST(FeedbackLoop, SwellShapesOnlyNewInputNotTheRecirculatedRepeats)
{
    // A sine phrase after silence swells in with the attack time, so its first echo starts soft.
    // The second repeat is the first passed round the loop once more: its onset is as soft, not
    // softer, relative to its body.
    auto swell = std::make_unique<vexildelay::SwellDelay>();
    swell->Init(kRate);
    swell->SetTimeMs(200.0f, true);
    swell->SetModRate(0.3f);  // about 49 ms
    swell->SetModDepth(1.0f);
    swell->SetTone(1.0f);
    swell->SetFeedback(0.6f);
    const std::size_t phrase = 4800;
    auto in = sine(4 * kDelay, 500.0f, kRate, 0.3f);
    std::fill(in.begin() + static_cast<long>(phrase), in.end(), 0.0f);
    std::vector<float> outL, outR;
    render(*swell, in, in, outL, outR);

    const auto onsetOverBody = [&outL](int k) {
        const std::size_t at = static_cast<std::size_t>(k) * kDelay;
        return rms(outL, at, at + 960) / rms(outL, at + 2880, at + 4800);
    };
    EXPECT_LT(onsetOverBody(1), 0.5); // the swell is there
    EXPECT_NEAR(onsetOverBody(2), onsetOverBody(1), 0.02 * onsetOverBody(1));
}

TEST(FeedbackLoop, BbdRepeatsLoseTheirHighsThroughThe3200HzFilterInTheLoop)
{
    // From one repeat to the next a sine is scaled by the feedback (times 1.05), the 3.2 kHz
    // one-pole in the loop and the reconstruction filter it passes on every read.
    const auto onePole = [](double coef, double freq) {
        const std::complex<double> z = std::polar(1.0, -2.0 * M_PI * freq / kRate);
        return std::abs(coef / (1.0 - (1.0 - coef) * z));
    };
    const double loopCoef = 1.0 - std::exp(-2.0 * M_PI * 3200.0 / kRate);
    for (double freq : { 300.0, 3200.0, 8000.0 })
    {
        auto bbd = std::make_unique<vexildelay::BbdDelay>();
        bbd->Init(kRate);
        bbd->SetTimeMs(100.0f, true);
        bbd->SetModDepth(0.0f);
        bbd->SetTone(1.0f);
        bbd->SetFeedback(0.8f);
        float l, r;
        for (int n = 0; n < 9600; ++n) // the jump from 400 ms, and the reconstruction filter with it
            bbd->Process(0.0f, 0.0f, l, r);

        const std::size_t delay = 4800, burst = 2880;
        auto in = sine(4 * delay, static_cast<float>(freq), kRate, 0.02f);
        std::fill(in.begin() + static_cast<long>(burst), in.end(), 0.0f);
        std::vector<float> outL, outR;
        render(*bbd, in, in, outL, outR);

        // Amplitude at freq over the settled middle of repeats 1 and 2.
        const auto amplitude = [&](int k) {
            const std::size_t from = static_cast<std::size_t>(k) * delay + 480, to = from + 1920;
            std::complex<double> sum;
            for (std::size_t n = from; n < to; ++n)
                sum += static_cast<double>(outL[n]) * std::polar(1.0, -2.0 * M_PI * freq * static_cast<double>(n) / kRate);
            return 2.0 * std::abs(sum) / static_cast<double>(to - from);
        };
        const double expected = 0.8 * 1.05 * onePole(loopCoef, freq) * onePole(bbd->ReconCoef(), freq);
        EXPECT_NEAR(amplitude(2) / amplitude(1), expected, 0.02 * expected) << freq << " Hz";
    }
}
