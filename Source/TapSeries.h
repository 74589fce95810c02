#pragma once

#include <array>
#include <optional>

namespace vexildelay
{

// A series of taps on a tap-tempo control, timed in milliseconds on any steady clock. The first
// tap only starts the series; each later one within 150 to 3000 ms of the tap before adds its
// interval, and sets the time to the average of the last four intervals. A closer tap is contact
// bounce (ignored for timing, though the next interval counts from it); a longer pause starts a
// new series. Allocates nothing, so the audio thread can time taps from MIDI with it.
class TapSeries
{
public:
    // One tap at `nowMs`: the time it sets in ms, or nothing when it sets none.
    std::optional<float> tap(double nowMs) noexcept;

    static constexpr double kMinIntervalMs = 150.0;
    static constexpr double kMaxIntervalMs = 3000.0;

private:
    static constexpr int kIntervalsAveraged = 4;

    std::array<float, kIntervalsAveraged> intervals {};   // oldest first
    int count = 0;
    double lastTap = 0.0;
    bool started = false;
};

// The time knob's value (0..1) for a time in ms: 20 ms at 0, 2000 ms at 1.
float timeValueForMs(double ms) noexcept;

} // namespace vexildelay
