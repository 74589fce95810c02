/*
 * Averages the intervals between recent taps into a time, and maps milliseconds onto a knob's
 * logarithmic travel.
 */
#include "TapSeries.h"

#include <algorithm>
#include <cmath>

namespace vexildelay
{

std::optional<float> TapSeries::tap(double nowMs) noexcept
{
    if (! std::isfinite(nowMs))
        return std::nullopt;

    std::optional<float> time;
    if (started)
    {
        const double dt = nowMs - lastTap;
        if (dt >= kMinIntervalMs && dt <= kMaxIntervalMs)
        {
            // When full, the oldest interval rotates to the last place, which the new one
            // overwrites.
            if (count == kIntervalsAveraged)
                std::rotate(intervals.begin(), intervals.begin() + 1, intervals.end());
            else
                ++count;
            intervals[(size_t) count - 1] = (float) dt;

            float sum = 0.0f;
            for (int i = 0; i < count; ++i)
                sum += intervals[(size_t) i];
            time = sum / (float) count;
        }
        else if (dt > kMaxIntervalMs)
        {
            count = 0;
        }
    }
    // Moves even after a bounce: taps at 0, 100 and 400 ms give 300.
    lastTap = nowMs;
    started = true;
    return time;
}

float timeValueForMs(double ms) noexcept
{
    // Two decades span the range: 200 ms gives 0.5 * log10(10) = 0.5.
    return (float) std::clamp(0.5 * std::log10(std::clamp(ms, 20.0, 2000.0) / 20.0), 0.0, 1.0);
}

} // namespace vexildelay
