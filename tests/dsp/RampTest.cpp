/*
 * Checks that a ramp steps evenly to its target and holds there, restarts only for a new target,
 * and jumps when given no samples.
 */
#include <gtest/gtest.h>

#include "dsp/Ramp.h"

using QueltCore_DSP::Ramp;

TEST(Ramp, MovesInAStraightLineAndLandsExactlyOnTheTarget)
{
    Ramp ramp;
    ramp.Reset(0.3f);
    ramp.SetTarget(0.7f, 4);
    // Steps of (0.7 - 0.3) / 4 = 0.1; the repeated 0.7 checks the hold.
    const float expected[] = { 0.4f, 0.5f, 0.6f, 0.7f, 0.7f };
    for (float e : expected)
        EXPECT_FLOAT_EQ(ramp.Next(), e);
    EXPECT_EQ(ramp.Value(), 0.7f); // exactly, not within rounding
    EXPECT_FALSE(ramp.Moving());
}

TEST(Ramp, ANewTargetRestartsFromWhereTheValueIs)
{
    Ramp ramp;
    ramp.Reset(0.0f);
    ramp.SetTarget(1.0f, 10);
    for (int n = 0; n < 5; ++n)
        ramp.Next();
    ramp.SetTarget(0.0f, 5); // back down from 0.5
    EXPECT_FLOAT_EQ(ramp.Next(), 0.4f);
    ramp.SetTarget(0.0f, 100); // the same target changes nothing
    // Four steps of 0.1 finish the descent; restarted over 100 samples, it would only reach 0.384.
    for (int n = 0; n < 4; ++n)
        ramp.Next();
    EXPECT_EQ(ramp.Value(), 0.0f);
}

TEST(Ramp, ARampOfNoSamplesJumps)
{
    Ramp ramp;
    ramp.Reset(1.0f);
    ramp.SetTarget(0.25f, 0);
    // No Next() comes first: SetTarget itself must jump.
    EXPECT_EQ(ramp.Value(), 0.25f);
    EXPECT_FALSE(ramp.Moving());
}
