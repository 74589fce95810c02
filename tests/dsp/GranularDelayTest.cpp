#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AlgorithmStress.h"
#include "DspTestUtils.h"
#include "dsp/GranularDelay.h"

using namespace vexiltest;
using vexildelay::GranularDelay;

namespace
{
constexpr float kRate = 48000.0f;
constexpr float kDelay = 19200.0f;  // 400 ms after Init

// The first two draws of each side's generator, from the seeds 0x5bd1e995 (left) and
// 0x27d4eb2f (right), as values in [-1, 1).
constexpr float kLeftDraws[2] = { 0.69305968f, -0.37167639f };
constexpr float kRightDraws[2] = { 0.12141785f, -0.47911653f };

std::unique_ptr<GranularDelay> makeGranular(float rate = kRate)
{
    auto g = std::make_unique<GranularDelay>();
    g->Init(rate);
    g->SetFeedback(0.0f);
    return g;
}

// A grain launched in the sample just processed has taken exactly one step.
bool launchedThisSample(const GranularDelay::Channel& c)
{
    for (const auto& grain : c.grains)
        if (grain.active && grain.phase == grain.phaseStep)
            return true;
    return false;
}

const GranularDelay::Grain* newestGrain(const GranularDelay::Channel& c)
{
    for (const auto& grain : c.grains)
        if (grain.active && grain.phase == grain.phaseStep)
            return &grain;
    return nullptr;
}

struct Launches
{
    std::vector<int> left, right;
};

Launches launchTimes(GranularDelay& g, int samples)
{
    Launches t;
    float l, r;
    for (int n = 0; n < samples; ++n)
    {
        g.Process(0.0f, 0.0f, l, r);
        if (launchedThisSample(g.Left()))
            t.left.push_back(n);
        if (launchedThisSample(g.Right()))
            t.right.push_back(n);
    }
    return t;
}

// Sign changes of x in [from, to).
int zeroCrossings(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    int count = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if ((x[i - 1] < 0.0f) != (x[i] < 0.0f))
            ++count;
    return count;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Launch clock

struct LaunchCase
{
    float rate;
    float sizeKnob;
    float densityKnob;
    int interval;  // samples
};

TEST(GranularLaunch, GrainsLaunchAtSizeOverDensityWithTheRightSide63SamplesLater)
{
    const LaunchCase cases[] = {
        { kRate, 0.5f, 0.0f, 4800 },    // 100 ms, one grain at a time
        { kRate, 0.5f, 0.5f, 1600 },    // three overlapping
        { kRate, 0.5f, 1.0f, 1200 },    // four overlapping
        { kRate, 0.0f, 1.0f, 240 },     // 20 ms grains
        { kRate, 1.0f, 0.0f, 24000 },   // 500 ms grains
        { 2000.0f, 0.0f, 1.0f, 16 },    // 40-sample grains / 4 = 10, raised to the 16-sample floor
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, size " << c.sizeKnob << ", density " << c.densityKnob);
        auto g = makeGranular(c.rate);
        g->SetModRate(c.sizeKnob);
        g->SetDensity(c.densityKnob);
        EXPECT_EQ(g->LaunchInterval(), c.interval);

        const auto t = launchTimes(*g, 63 + 4 * c.interval + 1);
        ASSERT_GE(t.left.size(), 5u);
        ASSERT_GE(t.right.size(), 4u);
        for (std::size_t k = 0; k < 5; ++k)
            EXPECT_EQ(t.left[k], static_cast<int>(k) * c.interval);
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(t.right[k], 63 + static_cast<int>(k) * c.interval);
    }
}

TEST(GranularLaunch, DensityKnobRoundsToOneToFourGrains)
{
    const std::pair<float, int> cases[] = { { 0.0f, 5760 }, { 0.16f, 5760 }, { 0.17f, 2880 },
                                            { 0.5f, 1920 }, { 0.83f, 1920 }, { 0.84f, 1440 }, { 1.0f, 1440 } };
    for (const auto& [knob, interval] : cases)
    {
        auto g = makeGranular();  // 120 ms grains
        g->SetDensity(knob);
        EXPECT_EQ(g->LaunchInterval(), interval) << "density knob " << knob;
    }
}

TEST(GranularLaunch, WhenAllFourSlotsSoundLaunchesCutThemInSlotOrder)
{
    auto g = makeGranular();
    g->SetModDepth(1.0f);  // every launch draws a fresh start
    GranularDelay::Channel c = g->Left();

    for (int k = 0; k < 4; ++k)
        g->LaunchGrain(c);
    for (const auto& grain : c.grains)
        EXPECT_TRUE(grain.active);
    EXPECT_EQ(c.steal, 0);

    for (int k = 0; k < 6; ++k)
    {
        const GranularDelay::Channel before = c;
        g->LaunchGrain(c);
        const int slot = k % 4;
        for (int s = 0; s < 4; ++s)
        {
            if (s == slot)
                EXPECT_NE(c.grains[s].position, before.grains[s].position) << "launch " << k;
            else
                EXPECT_EQ(c.grains[s].position, before.grains[s].position) << "launch " << k;
        }
        EXPECT_EQ(c.steal, (slot + 1) % 4);
    }
}

// ---------------------------------------------------------------------------------------------
// Grain placement, scatter and pitch

TEST(GranularGrains, FirstDrawsOfEachSideScatterTheStartsAroundTheDelayTime)
{
    auto g = makeGranular();
    g->SetModDepth(1.0f);  // spray 1: start = time x (1 + r)
    float l, r;
    std::vector<float> left, right;
    for (int n = 0; n < 63 + 2880 + 1; ++n)  // default density 2: a launch every 2880 samples
    {
        g->Process(0.0f, 0.0f, l, r);
        if (const auto* grain = newestGrain(g->Left()))
            left.push_back(grain->position);
        if (const auto* grain = newestGrain(g->Right()))
            right.push_back(grain->position);
    }
    ASSERT_EQ(left.size(), 2u);
    ASSERT_EQ(right.size(), 2u);
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_NEAR(left[k], kDelay * (1.0f + kLeftDraws[k]), 0.01f);
        EXPECT_NEAR(right[k], kDelay * (1.0f + kRightDraws[k]), 0.01f);
    }
}

TEST(GranularGrains, WithoutSprayEveryGrainStartsAtTheDelayTime)
{
    auto g = makeGranular();
    g->SetModDepth(0.0f);
    float l, r;
    for (int n = 0; n < 10000; ++n)
    {
        g->Process(0.0f, 0.0f, l, r);
        if (const auto* grain = newestGrain(g->Left()))
        {
            EXPECT_EQ(grain->position, kDelay);
        }
    }
}

struct PitchCase
{
    float pitchKnob;
    bool reverse;
    float speed;          // change of the read delay per sample
    float frequencyRatio; // how a sine comes out of a grain
};

TEST(GranularGrains, PitchKnobTransposesAnOctaveEitherWayAndReverseRunsBackwards)
{
    const PitchCase cases[] = {
        { 0.0f, false, 0.5f, 0.5f },   // -12 semitones
        { 0.5f, false, 0.0f, 1.0f },   // a plain fixed-delay grain
        { 1.0f, false, -1.0f, 2.0f },  // +12 semitones
        { 0.0f, true, 1.5f, 0.5f },
        { 0.5f, true, 2.0f, 1.0f },    // backwards at normal speed
        { 1.0f, true, 3.0f, 2.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitchKnob << (c.reverse ? " reverse" : ""));
        auto g = makeGranular();
        g->SetModDepth(0.0f);
        g->SetDensity(0.0f);  // one grain at a time, 5760 samples each
        g->SetPitch(c.pitchKnob);
        g->SetReverse(c.reverse);

        // A 500 Hz sine long enough to fill every grain's path; grain 7 starts at 40320.
        const auto in = sine(50000, 500.0f, kRate);
        std::vector<float> outL, outR;
        render(*g, in, in, outL, outR);

        const auto& grain = g->Left().grains[0];
        EXPECT_EQ(grain.speed, c.speed);

        // The middle half of grain 7: 2880 samples, 30 cycles of the input.
        const std::size_t start = 7 * 5760;
        const int crossings = zeroCrossings(outL, start + 1440, start + 4320);
        EXPECT_NEAR(crossings, 60.0f * c.frequencyRatio, 2.0f);
    }
}

TEST(GranularGrains, AGrainTravellingTowardsTheWriteHeadStartsFarEnoughBackToStayClear)
{
    auto g = makeGranular();
    g->SetModDepth(0.0f);
    g->SetDensity(0.0f);
    g->SetPitch(1.0f);  // speed -1 over 5760-sample grains
    g->SetTimeMs(20.0f);
    for (int n = 0; n < 48000; ++n)  // let the time settle at 960 samples
        g->WriteDry(0.0f, 0.0f);

    float l, r, nearest = 1e9f;
    g->Process(0.0f, 0.0f, l, r);
    const auto& grain = g->Left().grains[0];
    EXPECT_FLOAT_EQ(grain.position, 4.0f + 5760.0f - 1.0f);  // lifted from 960, one step taken
    while (grain.active)
    {
        nearest = std::min(nearest, grain.position);
        g->Process(0.0f, 0.0f, l, r);
    }
    EXPECT_GE(nearest, 4.0f);
    EXPECT_LT(nearest, 6.0f);
}

// ---------------------------------------------------------------------------------------------
// The cloud as heard

TEST(GranularOutput, OneGrainAtATimeIsTheDelayedInputUnderAParabolicWindow)
{
    auto g = makeGranular();
    g->SetModDepth(0.0f);
    g->SetDensity(0.0f);  // 5760-sample grains back to back
    const std::vector<float> in(30000, 0.5f);
    std::vector<float> outL, outR;
    render(*g, in, in, outL, outR);

    // Grain 4 starts at 23040, well after the line holds the input at the delay time.
    const std::size_t start = 4 * 5760;
    const std::pair<std::size_t, float> points[] = {
        { 0, 0.5f * 4.0f / 5760.0f * (1.0f - 1.0f / 5760.0f) },
        { 1439, 0.5f * 0.75f },  // phase 1/4
        { 2879, 0.5f },          // phase 1/2, the window's peak
        { 4319, 0.5f * 0.75f },
    };
    // The right side's grains run 63 samples behind the left's.
    for (const auto& [k, expected] : points)
    {
        EXPECT_NEAR(outL[start + k], expected, 1e-3f) << "sample " << k << " of the grain";
        EXPECT_NEAR(outR[start + 63 + k], expected, 1e-3f) << "sample " << k << " of the grain";
    }
    // The window closes once per grain.
    EXPECT_LT(std::fabs(outL[start - 1]), 1e-3f);
    EXPECT_LT(std::fabs(outL[start + 5759]), 1e-3f);
    EXPECT_LT(std::fabs(outR[start + 62]), 1e-3f);
}

TEST(GranularOutput, FourOverlappingGrainsAreScaledByAHalf)
{
    auto g = makeGranular();
    g->SetModDepth(0.0f);
    g->SetDensity(1.0f);
    const std::vector<float> in(40000, 0.5f);
    std::vector<float> outL, outR;
    render(*g, in, in, outL, outR);

    // Four parabolic windows a quarter apart sum to between 2.5 and 2.75.
    float lo = 1e9f, hi = 0.0f;
    for (std::size_t n = 30000; n < in.size(); ++n)
    {
        lo = std::min(lo, outL[n]);
        hi = std::max(hi, outL[n]);
    }
    EXPECT_NEAR(lo, 0.5f * 0.5f * 2.5f, 2e-3f);
    EXPECT_NEAR(hi, 0.5f * 0.5f * 2.75f, 2e-3f);
}

TEST(GranularOutput, TheDelayTimeGlidesWithA30msTimeConstantAndNeverJumps)
{
    auto g = makeGranular();
    g->SetTimeMs(200.0f);
    float l, r;
    g->Process(0.0f, 0.0f, l, r);
    EXPECT_GT(g->SmoothedTime(), 19000.0f);
    for (int n = 1; n < 1440; ++n)
        g->Process(0.0f, 0.0f, l, r);
    EXPECT_NEAR(g->SmoothedTime(), 9600.0f + 9600.0f / std::exp(1.0f), 10.0f);
}

TEST(GranularOutput, TheDelayTimeGlideLandsExactlyOnTheTarget)
{
    // At 2 s and 192 kHz a plain float glide stops 90 samples short; heard or not, it must arrive.
    for (bool heard : { true, false })
    {
        auto g = makeGranular(192000.0f);
        g->SetTimeMs(2000.0f);
        float l, r;
        for (int n = 0; n < 192000; ++n)
        {
            if (heard)
                g->Process(0.0f, 0.0f, l, r);
            else
                g->WriteDry(0.0f, 0.0f);
        }
        EXPECT_EQ(g->SmoothedTime(), 384000.0f) << heard;
    }
}

TEST(GranularOutput, WriteDryKeepsTheLineCurrentButLeavesTheGrainsWaiting)
{
    auto g = makeGranular();
    g->SetModDepth(0.0f);
    g->SetDensity(0.0f);
    for (int n = 0; n < 30000; ++n)
        g->WriteDry(0.5f, 0.5f);
    EXPECT_FALSE(g->Left().grains[0].active);

    // Switched in, the first grain starts at once on the input stored while silent.
    std::vector<float> outL, outR;
    const std::vector<float> in(5760, 0.5f);
    const auto t = launchTimes(*g, 64);
    EXPECT_EQ(t.left.front(), 0);
    EXPECT_EQ(t.right.front(), 63);
    render(*g, in, in, outL, outR);
    EXPECT_NEAR(outL[2879 - 64], 0.5f, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// Safety

TEST(GranularSafety, StaysFiniteAndBoundedAtFullFeedbackWithEveryKnobAtEitherEnd)
{
    // Size, spray, pitch, density, tone, time (20 ms or 400 ms), reverse, ping-pong.
    auto g = std::make_unique<GranularDelay>();
    for (unsigned combo = 0; combo < 256; ++combo)
    {
        SCOPED_TRACE(testing::Message() << "combination " << combo);
        g->Init(kRate);
        g->SetFeedback(1.0f);
        g->SetModRate(knobEnd(combo, 0));
        g->SetModDepth(knobEnd(combo, 1));
        g->SetPitch(knobEnd(combo, 2));
        g->SetDensity(knobEnd(combo, 3));
        g->SetTone(knobEnd(combo, 4));
        g->SetTimeMs(switchOn(combo, 5) ? 20.0f : 400.0f);
        g->SetReverse(switchOn(combo, 6));
        g->SetPingPong(switchOn(combo, 7));

        // A read is at most 4 x 1.25 (line clamp, Hermite overshoot). Density n keeps about n
        // grains sounding, scaled by 1 / sqrt(n): at most 2 x 5 = 10.
        const float peak = peakOverNoise(*g, 48000);
        EXPECT_LE(peak, 10.0f);
        EXPECT_GT(peak, 0.01f);
    }
}
