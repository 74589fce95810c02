#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "DspTestUtils.h"

namespace vexiltest
{

// 0 or 1: the end a knob sits at in one combination of a knob-ends table.
inline float knobEnd(unsigned combination, int knob)
{
    return ((combination >> knob) & 1u) != 0 ? 1.0f : 0.0f;
}

inline bool switchOn(unsigned combination, int knob) { return knobEnd(combination, knob) > 0.5f; }

// Plays full-scale, uncorrelated stereo noise through an algorithm and returns the output's peak
// magnitude, or infinity as soon as anything non-finite comes out.
template <typename Algorithm>
float peakOverNoise(Algorithm& algorithm, int samples)
{
    Noise left(0x1234567u), right(0x7654321u);
    float peak = 0.0f;
    for (int n = 0; n < samples; ++n)
    {
        float l = 0.0f, r = 0.0f;
        algorithm.Process(left.next(), right.next(), l, r);
        if (! std::isfinite(l) || ! std::isfinite(r))
            return std::numeric_limits<float>::infinity();
        peak = std::max({ peak, std::fabs(l), std::fabs(r) });
    }
    return peak;
}

} // namespace vexiltest
