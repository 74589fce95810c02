#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "DspTestUtils.h"
#include "dsp/DigitalDelay.h"
#include "dsp/ReelioDelay.h"
#include "dsp/VintageDelay.h"

// What moves the read heads. A ramp makes the delay readable sample by sample: fed x[n] = k n,
// a head reading m samples back gives k (n - m), and the Hermite read is exact on a straight
// line, so m = n - y / k.

using namespace vexiltest;

namespace
{
constexpr float kRate = 48000.0f;
constexpr float kSlope = 1e-5f; // 8 s of ramp stays below the write clamp

// The delay each output sample was read at, from the ramp's echo.
std::vector<double> delays(const std::vector<float>& out)
{
    std::vector<double> m(out.size());
    for (std::size_t n = 0; n < out.size(); ++n)
        m[n] = static_cast<double>(n) - static_cast<double>(out[n]) / kSlope;
    return m;
}

template <typename Algorithm>
void playRamp(Algorithm& algorithm, std::size_t length, std::vector<float>& outL, std::vector<float>& outR)
{
    outL.assign(length, 0.0f);
    outR.assign(length, 0.0f);
    for (std::size_t n = 0; n < length; ++n)
    {
        const float x = kSlope * static_cast<float>(n);
        algorithm.Process(x, x, outL[n], outR[n]);
    }
}

double parabolicSine(double phase)
{
    const double x = 2.0 * phase - 1.0;
    return 4.0 * x * (1.0 - std::fabs(x));
}
} // namespace

TEST(DigitalModulation, RateAndDepthKnobsMoveEachHeadOnAParabolicSineTheRightAQuarterCycleOn)
{
    // Rate 0.05 x 160^v Hz, depth v x 10 ms; the left LFO starts at phase 0, the right at 0.25.
    struct Case { float rateKnob, depthKnob; };
    const Case cases[] = { { 0.0f, 1.0f }, { 1.0f, 0.5f }, { 0.5f, 0.25f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rate " << c.rateKnob << ", depth " << c.depthKnob);
        auto digital = std::make_unique<vexildelay::DigitalDelay>();
        digital->Init(kRate);
        digital->SetFeedback(0.0f);
        digital->SetModRate(c.rateKnob);
        digital->SetModDepth(c.depthKnob);
        std::vector<float> outL, outR;
        playRamp(*digital, 96000, outL, outR);
        const auto left = delays(outL), right = delays(outR);

        // The phases advance by rate / sample rate per sample, in floats as the LFO keeps them.
        const float step = 0.05f * std::pow(160.0f, c.rateKnob) / kRate;
        const double depth = c.depthKnob * 10.0 * 0.001 * kRate;
        float phase[2] = { 0.0f, 0.25f };
        for (std::size_t n = 0; n < outL.size(); ++n)
        {
            for (auto& p : phase)
            {
                p += step;
                if (p >= 1.0f)
                    p -= 1.0f;
            }
            if (n < 20000)
                continue;
            ASSERT_NEAR(left[n], 19200.0 + depth * parabolicSine(phase[0]), 0.05) << n;
            ASSERT_NEAR(right[n], 19200.0 + depth * parabolicSine(phase[1]), 0.05) << n;
        }
    }
}

TEST(TapeModulation, WowMovesTheHeadsSlowlyAndFarFlutterQuicklyAndLittle)
{
    // Full wow: an RMS of 1.2484 ms (60 samples) made of harmonics of 0.74 Hz; full flutter:
    // 0.04123 ms (2 samples) at 12 to 27 Hz. Both tape models, both heads of the dual one.
    struct Model
    {
        const char* name;
        std::function<void(float wow, float flutter, std::vector<float>&, std::vector<float>&)> play;
    };
    const std::size_t length = 8 * 48000;
    const Model models[] = {
        { "Reelio",
          [length](float wow, float flutter, std::vector<float>& l, std::vector<float>& r) {
              auto tape = std::make_unique<vexildelay::ReelioDelay>();
              tape->Init(kRate);
              tape->SetFeedback(0.0f);
              tape->SetSaturation(0.0f);
              tape->SetTone(1.0f); // the tone filter out of the path
              tape->SetModRate(wow);
              tape->SetModDepth(flutter);
              playRamp(*tape, length, l, r);
          } },
        { "Dual Reelio",
          [length](float wow, float flutter, std::vector<float>& l, std::vector<float>& r) {
              auto tape = std::make_unique<vexildelay::VintageDelay>();
              tape->Init(kRate);
              tape->SetFeedback(0.0f);
              tape->SetFeedbackB(0.0f);
              tape->SetTone(0.0f);   // no saturation
              tape->SetFilter(0.0f); // the tone filter out of the path
              tape->SetDelayMix(0.5f); // head A on the left, head B on the right
              tape->SetModRate(wow);
              tape->SetModDepth(flutter);
              playRamp(*tape, length, l, r);
          } },
    };

    // Over the last 6 s: the spread of the delay around its mean and how often it crosses it.
    const auto movement = [](const std::vector<float>& out, double& rms, double& crossingsPerSecond) {
        const auto m = delays(out);
        const std::size_t from = 2 * 48000;
        double mean = 0.0;
        for (std::size_t n = from; n < m.size(); ++n)
            mean += m[n];
        mean /= static_cast<double>(m.size() - from);
        double sum = 0.0;
        int crossings = 0;
        for (std::size_t n = from; n < m.size(); ++n)
        {
            sum += (m[n] - mean) * (m[n] - mean);
            if (n > from && (m[n] > mean) != (m[n - 1] > mean))
                ++crossings;
        }
        rms = std::sqrt(sum / static_cast<double>(m.size() - from));
        crossingsPerSecond = crossings / 6.0;
    };

    for (const auto& model : models)
    {
        std::vector<float> outL, outR;
        double rms = 0.0, rate = 0.0;
        for (int side = 0; side < 2; ++side)
        {
            SCOPED_TRACE(testing::Message() << model.name << (side == 0 ? ", left" : ", right"));
            model.play(1.0f, 0.0f, outL, outR);
            movement(side == 0 ? outL : outR, rms, rate);
            EXPECT_NEAR(rms, 1.2484 * 48.0, 0.2 * 1.2484 * 48.0) << "wow";
            EXPECT_LT(rate, 8.0) << "wow";

            model.play(0.0f, 1.0f, outL, outR);
            movement(side == 0 ? outL : outR, rms, rate);
            EXPECT_NEAR(rms, 0.04123 * 48.0, 0.2 * 0.04123 * 48.0) << "flutter";
            EXPECT_GT(rate, 20.0) << "flutter";

            model.play(0.0f, 0.0f, outL, outR);
            movement(side == 0 ? outL : outR, rms, rate);
            EXPECT_LT(rms, 0.02) << "neither";
        }
    }
}
