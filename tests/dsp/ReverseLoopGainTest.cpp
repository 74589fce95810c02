#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "DspTestUtils.h"
#include "dsp/DelayEngine.h"

using namespace vexiltest;
using vexildelay::DelayEngine;

// Reverse reads each echo through two grains half a window apart. However the grains overlap, a
// sustained tone must come back no louder per pass than the feedback allows, so that the
// reversed repeats die away at every feedback below 1 just as the forward ones do.
namespace
{
constexpr float kRate = 48000.0f;
constexpr int kToneEnd = 96000;    // 2 s of a 200 Hz tone, then silence
constexpr int kSecond = 48000;
constexpr int kMeasured = 4;       // seconds of decay measured

// The decay of the repeats after the tone ends, in dB per second (negative when they die away):
// the RMS of the first and the last of kMeasured seconds, starting a second after the tone.
float decayDbPerSecond(int algo, float feedback, bool reverse)
{
    auto e = std::make_unique<DelayEngine>();
    e->Init(kRate);
    e->SetAlgo(static_cast<DelayEngine::Algo>(algo));
    e->SetTimeV01(0.5f);  // 200 ms
    e->SetFeedback(feedback);
    e->SetModDepth(0.0f);
    e->SetTone(1.0f);
    e->SetSaturation(0.0f);
    e->SetWetLevel(1.0f);
    e->SetDryLevel(0.0f);
    e->SetReverse(reverse ? 1.0f : 0.0f);

    const auto tone = sine(kToneEnd, 200.0f, kRate, 0.25f);
    const int end = kToneEnd + (kMeasured + 1) * kSecond;
    double first = 0.0, last = 0.0;
    for (int n = 0; n < end; ++n)
    {
        const float x = n < kToneEnd ? tone[static_cast<size_t>(n)] : 0.0f;
        float l, r;
        e->Process(x, x, l, r);
        const int second = (n - kToneEnd) / kSecond;
        if (n >= kToneEnd && second == 1)
            first += static_cast<double>(l) * l;
        if (n >= kToneEnd && second == kMeasured)
            last += static_cast<double>(l) * l;
    }
    return static_cast<float>(10.0 * std::log10(last / first) / (kMeasured - 1));
}
} // namespace

TEST(ReverseLoopGain, ReversedRepeatsDieAwayAboutAsFastAsForwardOnes)
{
    for (int algo : { DelayEngine::Digital, DelayEngine::Bbd, DelayEngine::Reelio, DelayEngine::Band,
                      DelayEngine::Lofi, DelayEngine::Swell })
        for (float feedback : { 0.6f, 0.7f, 0.8f, 0.9f, 0.95f })
        {
            const float forward = decayDbPerSecond(algo, feedback, false);
            const float reversed = decayDbPerSecond(algo, feedback, true);
            // The two grains read a tone at two phases, so the reversed repeats lose a little more
            // or less per pass than the forward ones; they must still lose well over half as many dB.
            EXPECT_LT(forward, 0.0f) << "algorithm " << algo << " feedback " << feedback;
            EXPECT_LE(reversed, 0.6f * forward) << "algorithm " << algo << " feedback " << feedback;
        }
}
