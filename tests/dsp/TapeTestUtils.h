#pragma once

#include <cmath>

#include "dsp/TapeParts.h"

namespace vexiltest
{

// The fixed playback filter both tape models read through, on its own.
inline vexildelay::tape::Bq tapePlaybackFilter(float sampleRate)
{
    vexildelay::tape::Bq bq;
    bq.SetLowPass(sampleRate, 15500.0f, 0.707f);
    return bq;
}

// The largest output a line bounded by +/-4 can give through that filter: 4 x its absolute sum.
inline double tapeOutputBound(float sampleRate)
{
    auto bq = tapePlaybackFilter(sampleRate);
    double l1 = 0.0;
    for (int n = 0; n < 1000; ++n)
        l1 += std::fabs(bq.Process(n == 0 ? 1.0f : 0.0f));
    return 4.0 * l1;
}

} // namespace vexiltest
