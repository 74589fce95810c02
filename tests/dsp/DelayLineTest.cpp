#include <gtest/gtest.h>

#include <memory>

#include "dsp/DelayLine.h"

using QueltCore_DSP::Line;
using QueltCore_DSP::kLineLength;

namespace
{
float sampleAt(int n) { return 0.25f * static_cast<float>(n % 97) - 3.0f + 0.001f * static_cast<float>(n); }
} // namespace

TEST(DelayLine, IntegerDelayReturnsTheStoredSampleExactly)
{
    auto line = std::make_unique<Line>();
    const int written = 5000;
    for (int n = 0; n < written; ++n)
        line->Push(sampleAt(n));

    // Delay 1 is the sample written just before; delay d the one written d samples ago.
    for (int d : { 1, 2, 4, 17, 1000, 4999 })
        EXPECT_EQ(line->ReadHermite(static_cast<float>(d)), sampleAt(written - d)) << "delay " << d;
}

TEST(DelayLine, ReadsAcrossTheWrapOfTheBuffer)
{
    auto line = std::make_unique<Line>();
    const int written = static_cast<int>(kLineLength) + 123;
    for (int n = 0; n < written; ++n)
        line->Push(sampleAt(n));

    for (int d : { 1, 122, 123, 124, 125, 393212 })
        EXPECT_EQ(line->ReadHermite(static_cast<float>(d)), sampleAt(written - d)) << "delay " << d;
}

TEST(DelayLine, HermiteReproducesARampBetweenSamples)
{
    auto line = std::make_unique<Line>();
    for (int n = 0; n < 100; ++n)
        line->Push(static_cast<float>(n));

    // The newest sample (99) sits at delay 1; a ramp is interpolated exactly.
    EXPECT_FLOAT_EQ(line->ReadHermite(10.5f), 99.0f - 9.5f);
    EXPECT_FLOAT_EQ(line->ReadHermite(4.25f), 99.0f - 3.25f);
}

TEST(DelayLine, WritePositionRunsDownwardsAndWraps)
{
    auto line = std::make_unique<Line>();
    EXPECT_EQ(line->writePos, 0u);
    line->Push(1.0f);
    EXPECT_EQ(line->writePos, kLineLength - 1);
    line->Push(2.0f);
    EXPECT_EQ(line->writePos, kLineLength - 2);
    EXPECT_EQ(line->buffer[0], 1.0f);
    EXPECT_EQ(line->buffer[kLineLength - 1], 2.0f);
}

TEST(DelayLine, ForgettingClearsWhatWasWrittenAChunkAtATimeAndKeepsWhatComesAfter)
{
    // A full line, forgotten while new samples keep arriving: every old sample ends up zero,
    // every new one is kept, and the whole line takes its length over the budget per call.
    auto line = std::make_unique<Line>();
    const int old = static_cast<int>(kLineLength) + 5000; // wrapped once
    for (int n = 0; n < old; ++n)
        line->Push(sampleAt(n) + 4.0f); // never zero
    line->Forget();
    EXPECT_TRUE(line->Forgetting());

    const std::size_t budget = 4096;
    int pushed = 0, calls = 0;
    while (line->Forgetting())
    {
        line->Push(sampleAt(pushed) + 4.0f);
        ++pushed;
        line->ForgetSome(budget);
        ASSERT_LT(++calls, 1000);
    }
    EXPECT_EQ(calls, static_cast<int>((kLineLength + budget) / (budget + 1)));
    for (int d = 1; d <= pushed; ++d)
        ASSERT_EQ(line->ReadInteger(static_cast<std::size_t>(d)), sampleAt(pushed - d) + 4.0f) << d;
    for (std::size_t d = static_cast<std::size_t>(pushed) + 1; d < kLineLength; ++d)
        ASSERT_EQ(line->ReadInteger(d), 0.0f) << d;
    EXPECT_EQ(line->ForgetSome(budget), budget); // nothing left to do
}
