#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "AlgorithmStress.h"
#include "DspTestUtils.h"
#include "dsp/SwellDelay.h"

using namespace vexiltest;
using vexildelay::SwellDelay;

namespace
{
constexpr float kRate = 48000.0f;
constexpr std::size_t kDelay = 24000;  // 500 ms after Init
constexpr std::size_t kPhraseStart = 1000;
constexpr float kLevel = 0.5f;

std::unique_ptr<SwellDelay> makeSwell()
{
    auto s = std::make_unique<SwellDelay>();
    s->Init(kRate);
    s->SetFeedback(0.0f);
    return s;
}

// Silence, then a held note of kLevel from kPhraseStart on.
std::vector<float> phraseAfterSilence(std::size_t length)
{
    std::vector<float> x(length, 0.0f);
    std::fill(x.begin() + kPhraseStart, x.end(), kLevel);
    return x;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// The swell of a phrase that starts after silence

TEST(SwellEnvelope, TheEchoOfANewPhraseRisesWithTheAttackTime)
{
    // Depth 1: the echo starts from nothing and reaches 1 - 1/e of the note after the attack time.
    const std::pair<float, float> cases[] = { { 0.0f, 10.0f }, { 0.5f, 141.42136f }, { 1.0f, 2000.0f } };
    for (const auto& [knob, attackMs] : cases)
    {
        SCOPED_TRACE(testing::Message() << "attack knob " << knob);
        auto swell = makeSwell();
        swell->SetModRate(knob);
        swell->SetModDepth(1.0f);
        const auto attack = static_cast<std::size_t>(attackMs * 0.001f * kRate);
        const auto in = phraseAfterSilence(kPhraseStart + kDelay + attack + 1000);
        std::vector<float> outL, outR;
        render(*swell, in, in, outL, outR);

        const std::size_t echoStart = kPhraseStart + kDelay;
        EXPECT_EQ(maxAbs(outL, 0, echoStart), 0.0f);
        EXPECT_LT(outL[echoStart], 0.05f * kLevel);
        const std::size_t reached = firstAbove(outL, kLevel * (1.0f - std::exp(-1.0f)), echoStart);
        // The first sample already carries one step of the gain. A float one-pole this slow is
        // good to a few tenths of a percent.
        EXPECT_NEAR(static_cast<double>(reached - echoStart + 1), static_cast<double>(attack),
                    std::max(2.0, 0.005 * static_cast<double>(attack)));
        EXPECT_EQ(outL, outR);
    }
}

TEST(SwellEnvelope, DepthSetsWhereTheEchoOfANewPhraseStarts)
{
    // A 2 s attack hardly moves the gain in the first sample: the echo starts at 1 - depth.
    const std::pair<float, float> cases[] = { { 0.0f, 1.0f }, { 0.25f, 0.75f }, { 0.5f, 0.5f }, { 1.0f, 0.0f } };
    for (const auto& [depth, start] : cases)
    {
        SCOPED_TRACE(testing::Message() << "depth " << depth);
        auto swell = makeSwell();
        swell->SetModRate(1.0f);
        swell->SetModDepth(depth);
        const auto in = phraseAfterSilence(kPhraseStart + kDelay + 10);
        std::vector<float> outL, outR;
        render(*swell, in, in, outL, outR);
        EXPECT_NEAR(outL[kPhraseStart + kDelay] / kLevel, start, 1e-3f);
    }
}

TEST(SwellEnvelope, WithoutDepthItIsAPlainDelayOf500ms)
{
    auto swell = makeSwell();
    swell->SetModDepth(0.0f);
    const auto in = impulse(kDelay + 100, 10);
    std::vector<float> outL, outR;
    render(*swell, in, in, outL, outR);
    EXPECT_EQ(peakIndex(outL), kDelay + 10);
    EXPECT_EQ(outL[kDelay + 10], 1.0f);
}

TEST(SwellEnvelope, AfterTheInputFallsSilentTheNextPhraseSwellsAgain)
{
    auto swell = makeSwell();
    swell->SetModRate(0.0f);  // 10 ms
    swell->SetModDepth(1.0f);
    // Half a second of note, a second of silence, then the next note.
    const std::size_t second = kPhraseStart + 24000 + 48000;
    auto in = phraseAfterSilence(second + kDelay + 2000);
    std::fill(in.begin() + kPhraseStart + 24000, in.begin() + second, 0.0f);
    std::vector<float> outL, outR;
    render(*swell, in, in, outL, outR);

    // The first note's echo has swelled to full level by its end.
    EXPECT_NEAR(outL[kPhraseStart + kDelay + 23000], kLevel, 1e-4f);
    // The second starts from almost nothing and is back at 1 - 1/e after 10 ms.
    EXPECT_LT(outL[second + kDelay], 0.05f * kLevel);
    EXPECT_NEAR(outL[second + kDelay + 479], kLevel * (1.0f - std::exp(-1.0f)), 0.01f);
}

TEST(SwellEnvelope, EachChannelSwellsOnItsOwnAndQuietInputNeverOpensTheGate)
{
    // The right input sits under the 0.002 threshold: with depth 1 nothing of it is recorded.
    auto swell = makeSwell();
    swell->SetModRate(0.0f);
    swell->SetModDepth(1.0f);
    const auto inL = phraseAfterSilence(kPhraseStart + kDelay + 2000);
    const std::vector<float> inR(inL.size(), 0.0019f);
    std::vector<float> outL, outR;
    render(*swell, inL, inR, outL, outR);
    EXPECT_GT(maxAbs(outL), 0.4f);
    EXPECT_EQ(maxAbs(outR), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Switching in and safety

TEST(SwellSwitching, InputStoredByWriteDryIsNotSwelled)
{
    auto swell = makeSwell();
    swell->SetModDepth(1.0f);
    for (std::size_t n = 0; n < kDelay + 100; ++n)
        swell->WriteDry(kLevel, kLevel);
    float l, r;
    swell->Process(kLevel, kLevel, l, r);
    EXPECT_EQ(l, kLevel);
    EXPECT_EQ(r, kLevel);
}

TEST(SwellSafety, StaysFiniteAndBoundedAtFullFeedbackWithEveryKnobAtEitherEnd)
{
    // Attack, depth, tone, time (20 ms or 400 ms), reverse, ping-pong.
    auto swell = std::make_unique<SwellDelay>();
    for (unsigned combo = 0; combo < 64; ++combo)
    {
        SCOPED_TRACE(testing::Message() << "combination " << combo);
        swell->Init(kRate);
        swell->SetFeedback(1.0f);
        swell->SetModRate(knobEnd(combo, 0));
        swell->SetModDepth(knobEnd(combo, 1));
        swell->SetTone(knobEnd(combo, 2));
        swell->SetTimeMs(switchOn(combo, 3) ? 20.0f : 400.0f, true);
        swell->SetReverse(switchOn(combo, 4));
        swell->SetPingPong(switchOn(combo, 5));

        // The line holds at most 4; a Hermite read overshoots by at most 1.25 and the two reverse
        // windows sum to at most 1.5.
        const float peak = peakOverNoise(*swell, 96000);
        EXPECT_LE(peak, 4.0f * 1.25f * 1.5f);
        EXPECT_GT(peak, 0.01f);
    }
}
