#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "DspTestUtils.h"
#include "dsp/DelayEngine.h"

using namespace vexiltest;
using vexildelay::DelayEngine;

namespace
{
constexpr float kRate = 48000.0f;
constexpr int kSwitchAt = 24000;  // after the first echoes have built up
constexpr int kFade = 1920;       // 40 ms

// The host's settings at their defaults, as a slot pushes them.
std::unique_ptr<DelayEngine> makeEngine(int algo, float tail)
{
    auto e = std::make_unique<DelayEngine>();
    e->Init(kRate);
    e->SetTailTime(0.0f);
    e->SetAlgo(static_cast<DelayEngine::Algo>(algo));
    e->SetTimeV01(0.35f);
    e->SetFeedback(0.45f);
    e->SetModRate(0.25f);
    e->SetModDepth(0.2f);
    e->SetTone(0.5f);
    e->SetWetLevel(1.0f);
    e->SetDryLevel(0.0f);
    e->SetTailTime(tail);
    return e;
}

std::vector<float> play(DelayEngine& e, const std::vector<float>& in, int switchTo = -1, int thenAfter = 0, int thenTo = -1)
{
    std::vector<float> out(in.size());
    for (size_t n = 0; n < in.size(); ++n)
    {
        if (switchTo >= 0 && static_cast<int>(n) == kSwitchAt)
            e.SetAlgo(static_cast<DelayEngine::Algo>(switchTo));
        if (thenTo >= 0 && static_cast<int>(n) == kSwitchAt + thenAfter)
            e.SetAlgo(static_cast<DelayEngine::Algo>(thenTo));
        float r;
        e.Process(in[n], in[n], out[n], r);
    }
    return out;
}

float largestStep(const std::vector<float>& x, int from, int to)
{
    float m = 0.0f;
    for (int n = from + 1; n < to; ++n)
        m = std::max(m, std::fabs(x[static_cast<size_t>(n)] - x[static_cast<size_t>(n - 1)]));
    return m;
}
} // namespace

// A change of algorithm under playing audio must not click: during the fade the output moves
// from sample to sample by no more than the two algorithms' own outputs do.
TEST(AlgorithmSwitch, CrossFadeIsNoSteeperThanTheSignalsItJoins)
{
    const auto in = sine(kSwitchAt + 3 * kFade, 440.0f, kRate, 0.5f);
    const int begin = kSwitchAt - 1, end = kSwitchAt + kFade + 1;
    for (float tail : { 0.0f, 0.5f })
    {
        // Each algorithm left alone: the steps and the peak its own output has around the switch.
        float ownStep[DelayEngine::kNumAlgos], ownPeak[DelayEngine::kNumAlgos];
        for (int algo = 0; algo < DelayEngine::kNumAlgos; ++algo)
        {
            auto alone = makeEngine(algo, tail);
            const auto out = play(*alone, in);
            ownStep[algo] = largestStep(out, begin, end);
            ownPeak[algo] = maxAbs(out, static_cast<size_t>(begin), static_cast<size_t>(end));
        }

        for (int from = 0; from < DelayEngine::kNumAlgos; ++from)
            for (int to = 0; to < DelayEngine::kNumAlgos; ++to)
            {
                if (from == to)
                    continue;
                auto switched = makeEngine(from, tail);
                const auto y = play(*switched, in, to);
                // Both signals' own steps, plus what the first step of the equal-power gain ramp,
                // sqrt(1 / 1920) = 0.023, adds to each.
                const float allowed = 1.1f * (ownStep[from] + ownStep[to]) + 0.03f * (ownPeak[from] + ownPeak[to]);
                EXPECT_LE(largestStep(y, begin, end), allowed) << "from " << from << " to " << to << " tail " << tail;
            }
    }
}

// A second change while the first is still under way (quick preset changes, a change taken back)
// must not drop an algorithm that is still heard: whatever loses its place fades out from where
// it is, and an algorithm coming back starts from the level it is heard at.
TEST(AlgorithmSwitch, AChangeDuringAnotherDropsNothingAtFullLevel)
{
    struct Case { int from, via, to, gapMs; float tail; };
    const Case cases[] = {
        { 0, 5, 2, 50, 0.5f },  // the old one still ringing when the next change comes
        { 0, 5, 2, 20, 0.5f },
        { 0, 5, 2, 20, 0.0f },  // inside the 40 ms cross-fade
        { 1, 6, 1, 20, 0.0f },  // taken back inside the cross-fade
        { 1, 6, 1, 20, 0.5f },
        { 1, 6, 1, 50, 0.5f },  // taken back while the old one rings
        { 7, 3, 8, 10, 0.5f },
    };
    const auto in = sine(kSwitchAt + 9600, 150.0f, kRate, 0.5f);
    const int begin = kSwitchAt - 1, end = kSwitchAt + 4800;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " > " << c.via << " > " << c.to << " after " << c.gapMs
                                        << " ms, tail " << c.tail);
        float allowed = 0.0f;
        for (int algo : { c.from, c.via, c.to })
        {
            auto alone = makeEngine(algo, c.tail);
            const auto out = play(*alone, in);
            allowed += 1.1f * largestStep(out, begin, end) + 0.03f * maxAbs(out, static_cast<size_t>(begin), static_cast<size_t>(end));
        }
        auto switched = makeEngine(c.from, c.tail);
        const auto y = play(*switched, in, c.via, c.gapMs * 48, c.to);
        EXPECT_LE(largestStep(y, begin, end), allowed);
    }
}

// An algorithm that was heard, switched away from and brought back into silence has nothing to
// play: its lines took only the silent input while it was away. Whatever its loop kept from its
// last turn (a tone filter's state, a held sample, the tape's last output) must not come back as
// a train of clicks, one per delay period.
TEST(AlgorithmSwitch, AnAlgorithmBroughtBackReplaysNothingOfItsLastTurn)
{
    constexpr int kAway = 48000, kBack = 3 * 48000, kEnd = kBack + 96000;
    const auto tone = sine(kAway, 200.0f, kRate, 0.5f);
    std::vector<float> in(kEnd, 0.0f);
    std::copy(tone.begin(), tone.end(), in.begin());

    for (float feedback : { 0.45f, 0.9f })
        for (int algo = 0; algo < DelayEngine::kNumAlgos; ++algo)
        {
            auto e = makeEngine(algo, 0.0f);
            e->SetFeedback(feedback);
            std::vector<float> out(in.size());
            for (int n = 0; n < kEnd; ++n)
            {
                if (n == kAway)
                    e->SetAlgo(algo == DelayEngine::Digital ? DelayEngine::Lofi : DelayEngine::Digital);
                if (n == kBack)
                    e->SetAlgo(static_cast<DelayEngine::Algo>(algo));
                float r;
                e->Process(in[static_cast<size_t>(n)], in[static_cast<size_t>(n)], out[static_cast<size_t>(n)], r);
                out[static_cast<size_t>(n)] = std::max(std::fabs(out[static_cast<size_t>(n)]), std::fabs(r));
            }
            // Once the other algorithm has faded out, the silence the lines hold is all there is.
            EXPECT_LT(maxAbs(out, kBack + 2 * kFade, kEnd), 1e-5f) << "algorithm " << algo << " feedback " << feedback;
        }
}
