/*
 * Feeds an impulse through the multitap delay and checks where the echoes fall, how loud they are
 * on each side and how they recirculate. The fixture prepares a delay with no feedback and no
 * spread, renders the impulse into two shared output buffers, and the tests sum a few samples
 * around each expected tap to get its gain. Tests that loop over several cases run Init again for
 * each one and must then repeat the fixture's settings. A separate stress test drives the same
 * delay with noise at full feedback and bounds its peak.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AlgorithmStress.h"
#include "DspTestUtils.h"
#include "dsp/MultitapDelay.h"

using namespace vexiltest;
using vexildelay::MultitapDelay;

namespace
{
constexpr float kRate = 48000.0f;
constexpr float kDelay = 28800.0f;  // 600 ms after Init

// An impulse read at a fractional delay spreads over four samples; the weights sum to 1 and
// their centre of mass sits at the delay itself, so each echo gives its gain and exact position.
struct Echo
{
    float gain = 0.0f;
    float position = 0.0f;
};

// The window runs from three samples before the truncated delay to four after it: 9590.4 gives
// 9587 to 9594, room for the four-sample spread on either side. The delay must be at least 3, or
// the unsigned start wraps, and other echoes must lie outside the window, or their gains are added
// in.
Echo echoAround(const std::vector<float>& out, float delay)
{
    Echo e;
    float moment = 0.0f;
    const auto first = static_cast<std::size_t>(delay) - 3;
    for (std::size_t n = first; n < first + 8; ++n)
    {
        e.gain += out[n];
        moment += out[n] * static_cast<float>(n);
    }
    // A muted tap sums to exactly zero, so the division is skipped and its position reads 0.
    e.position = e.gain != 0.0f ? moment / e.gain : 0.0f;
    return e;
}

class MultitapDelayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        delay = std::make_unique<MultitapDelay>();
        delay->Init(kRate);
        delay->SetFeedback(0.0f);
        delay->SetModDepth(0.0f);  // every tap centred
    }

    void playImpulse(std::size_t length)
    {
        const auto in = impulse(length);
        render(*delay, in, in, outL, outR);
    }

    std::unique_ptr<MultitapDelay> delay;
    std::vector<float> outL, outR;
};

struct TapCase
{
    float ratio;
    // TRIPLET's last entry is 2.0 because one window catches both coinciding taps; after the
    // division by 2 it is expected as 1.0.
    float gain;  // summed over taps sharing the ratio
};

struct PatternCase
{
    const char* name;
    float knob;
    std::vector<TapCase> taps;
};
} // namespace

// ---------------------------------------------------------------------------------------------
// Patterns

TEST_F(MultitapDelayTest, EachPatternPlacesItsFourTapsAndGains)
{
    const PatternCase cases[] = {
        { "EVEN", 0.0f, { { 0.25f, 0.85f }, { 0.5f, 0.85f }, { 0.75f, 0.85f }, { 1.0f, 1.0f } } },
        { "CASCADE", 0.34f, { { 0.25f, 0.4f }, { 0.5f, 0.6f }, { 0.75f, 0.8f }, { 1.0f, 1.0f } } },
        { "GALLOP", 0.67f, { { 0.333f, 0.8f }, { 0.5f, 0.7f }, { 0.833f, 0.8f }, { 1.0f, 1.0f } } },
        { "TRIPLET", 1.0f, { { 0.333f, 0.85f }, { 0.667f, 0.85f }, { 1.0f, 2.0f } } },  // taps 3 and 4 coincide
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        delay->Init(kRate);
        delay->SetFeedback(0.0f);
        delay->SetModDepth(0.0f);
        delay->SetPattern(c.knob);
        // The last tap sounds at sample 28800; the extra 100 samples leave room for the end of its
        // window.
        playImpulse(static_cast<std::size_t>(kDelay) + 100);

        float total = 0.0f;
        for (const auto& tap : c.taps)
        {
            const float at = tap.ratio * kDelay;
            const Echo left = echoAround(outL, at);
            const Echo right = echoAround(outR, at);
            EXPECT_NEAR(left.position, at, 0.01f) << "tap at " << tap.ratio;
            EXPECT_NEAR(left.gain, tap.gain / 2.0f, 1e-5f) << "tap at " << tap.ratio;  // four taps: / sqrt(4)
            EXPECT_NEAR(right.gain, tap.gain / 2.0f, 1e-5f) << "tap at " << tap.ratio;
            total += tap.gain / 2.0f;
        }
        // Nothing else sounds.
        float sum = 0.0f;
        // The whole left output is summed and set against the expected taps, 1.775 for EVEN, so an
        // extra echo between the windows would show as a difference.
        for (float x : outL)
            sum += x;
        EXPECT_NEAR(sum, total, 1e-4f);
    }
}

TEST_F(MultitapDelayTest, SpreadPansEachTapWithALinearBalance)
{
    // CASCADE pans its taps -1, +0.5, -0.5, +1.
    struct Case
    {
        float spread;
        float left[4];
        float right[4];
    };
    // The spread scales each pan, and a tap loses level only on the side it moves away from. At
    // spread 0.5 the second tap's pan of +0.5 becomes +0.25, so left is 1 - 0.25 = 0.75 and right
    // stays at 1.
    const Case cases[] = {
        { 0.0f, { 1.0f, 1.0f, 1.0f, 1.0f }, { 1.0f, 1.0f, 1.0f, 1.0f } },
        { 0.5f, { 1.0f, 0.75f, 1.0f, 0.5f }, { 0.5f, 1.0f, 0.75f, 1.0f } },
        { 1.0f, { 1.0f, 0.5f, 1.0f, 0.0f }, { 0.0f, 1.0f, 0.5f, 1.0f } },
    };
    const float ratios[4] = { 0.25f, 0.5f, 0.75f, 1.0f };
    const float gains[4] = { 0.4f, 0.6f, 0.8f, 1.0f };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "spread " << c.spread);
        delay->Init(kRate);
        delay->SetFeedback(0.0f);
        delay->SetPattern(1.0f / 3.0f);
        delay->SetModDepth(c.spread);
        playImpulse(static_cast<std::size_t>(kDelay) + 100);
        for (int t = 0; t < 4; ++t)
        {
            EXPECT_NEAR(echoAround(outL, ratios[t] * kDelay).gain, gains[t] * c.left[t] / 2.0f, 1e-5f) << "tap " << t + 1;
            EXPECT_NEAR(echoAround(outR, ratios[t] * kDelay).gain, gains[t] * c.right[t] / 2.0f, 1e-5f) << "tap " << t + 1;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Tap count and recirculation

TEST_F(MultitapDelayTest, TapsKnobRoundsToOneToFourTapsAndTheSumIsScaledByTheirRoot)
{
    // The count is 1 plus three times the knob, rounded: 0.16 gives 0.48 and one tap, 0.17 gives
    // 0.51 and two. The half-way 0.5 gives 1.5, which rounds up to three taps.
    const std::pair<float, int> cases[] = { { 0.0f, 1 }, { 0.16f, 1 }, { 0.17f, 2 }, { 0.5f, 3 },
                                            { 0.83f, 3 }, { 0.84f, 4 }, { 1.0f, 4 } };
    for (const auto& [knob, taps] : cases)
    {
        SCOPED_TRACE(testing::Message() << "taps knob " << knob);
        delay->Init(kRate);
        delay->SetFeedback(0.0f);
        delay->SetModDepth(0.0f);
        delay->SetModRate(knob);
        playImpulse(static_cast<std::size_t>(kDelay) + 100);

        const float norm = std::sqrt(static_cast<float>(taps));
        for (int t = 0; t < 4; ++t)
        {
            const float gain = echoAround(outL, (t + 1) * 0.25f * kDelay).gain;
            // Inactive taps must be silent, and the root follows the active count: the first tap
            // is 0.85 when alone but 0.425 among four.
            const float expected = t < taps ? (t == 3 ? 1.0f : 0.85f) / norm : 0.0f;
            EXPECT_NEAR(gain, expected, 1e-5f) << "tap " << t + 1;
        }
    }
}

TEST_F(MultitapDelayTest, RepeatsRecirculateFromTheLastActiveTap)
{
    // EVEN taps every quarter of the delay. The first repeat born of the feedback reaches the
    // first tap one quarter after the last active tap.
    for (int taps = 1; taps <= 4; ++taps)
    {
        SCOPED_TRACE(testing::Message() << taps << " taps");
        delay->Init(kRate);
        delay->SetModDepth(0.0f);
        delay->SetModRate((taps - 1) / 3.0f);
        delay->SetFeedback(0.5f);
        delay->SetTone(1.0f);
        playImpulse(static_cast<std::size_t>(2 * kDelay) + 100);

        const auto lastTap = static_cast<std::size_t>(taps * 7200);
        // The search starts 8 samples after the last active tap to skip that tap's own echo. With
        // two taps the impulse re-enters the line at 14400 and the first tap repeats it at 21600;
        // recirculating from the full delay would bring it only at 36000.
        EXPECT_EQ(firstAbove(outL, 0.01f, lastTap + 8), lastTap + 7200);
    }
}

TEST_F(MultitapDelayTest, WithOneTapTheRepeatsRecurEveryQuarterOfTheDelay)
{
    delay->SetModRate(0.0f);
    delay->SetFeedback(0.5f);
    delay->SetTone(1.0f);
    playImpulse(30000);

    // Each repeat is the previous one times the feedback (0.525) through the mono tone filter,
    // whose gain at DC is 1; summed over the repeat the smear drops out.
    float previous = 0.85f;
    // The tap's gain of 0.85 is applied once, outside the loop: the repeats sum to about 0.446,
    // 0.234 and 0.123, each 0.525 times the one before.
    for (std::size_t k = 1; k <= 3; ++k)
    {
        float sum = 0.0f;
        // The window opens 3 samples early for the read's spread and stays open for 200 more to
        // collect the tone filter's smear.
        for (std::size_t n = k * 7200 + 7200 - 3; n < k * 7200 + 7200 + 200; ++n)
            sum += outL[n];
        EXPECT_NEAR(sum, previous * 0.525f, 1e-4f) << "repeat " << k;
        EXPECT_LT(maxAbs(outL, k * 7200 + 300, k * 7200 + 7200 - 3), 1e-6f);
        // The next repeat is compared with the measured sum, so small errors do not add up from
        // one repeat to the next.
        previous = sum;
    }
}

TEST_F(MultitapDelayTest, WriteDryKeepsEveryTapReadyWhenSwitchedIn)
{
    const auto in = impulse(static_cast<std::size_t>(kDelay) + 300, 100);
    outL.assign(in.size(), 0.0f);
    outR.assign(in.size(), 0.0f);
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        // The impulse at sample 100 goes in through WriteDry alone. The switch at 20000 falls
        // between the second tap's echo at 14500 and the third's at 21700, so the two echoes
        // checked below can only come from what WriteDry stored.
        if (n < 20000)
            delay->WriteDry(in[n], in[n]);
        else
            delay->Process(in[n], in[n], outL[n], outR[n]);
    }
    EXPECT_NEAR(echoAround(outL, 100.0f + 0.75f * kDelay).gain, 0.85f / 2.0f, 1e-5f);
    EXPECT_NEAR(echoAround(outL, 100.0f + kDelay).gain, 0.5f, 1e-5f);
}

// ---------------------------------------------------------------------------------------------
// Safety

TEST(MultitapSafety, StaysFiniteAndBoundedAtFullFeedbackWithEveryKnobAtEitherEnd)
{
    // Taps, spread, pattern, tone, time (20 ms or 400 ms).
    auto delay = std::make_unique<MultitapDelay>();
    // Each of the five bits of combo puts one control at one of its two ends, so 32 rounds cover
    // every combination.
    for (unsigned combo = 0; combo < 32; ++combo)
    {
        SCOPED_TRACE(testing::Message() << "combination " << combo);
        delay->Init(kRate);
        delay->SetFeedback(1.0f);
        delay->SetModRate(knobEnd(combo, 0));
        delay->SetModDepth(knobEnd(combo, 1));
        delay->SetPattern(knobEnd(combo, 2));
        delay->SetTone(knobEnd(combo, 3));
        delay->SetTimeMs(switchOn(combo, 4) ? 20.0f : 400.0f, true);

        // A read is at most 4 x 1.25 (line clamp, Hermite overshoot); the largest gain sum,
        // TRIPLET's 3.7 over sqrt(4), makes 9.25.
        const float peak = peakOverNoise(*delay, 96000);
        EXPECT_LE(peak, 9.25f);
        // The lower bound keeps a silent output from passing as a bounded one.
        EXPECT_GT(peak, 0.01f);
    }
}
