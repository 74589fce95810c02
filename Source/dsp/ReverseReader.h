#pragma once

#include "DelayLine.h"
#include "DspMath.h"

namespace QueltCore_DSP
{

// Two-grain reverse playback of one channel. The read offset grows by two samples per sample
// while the write head moves by one, so each grain plays the past backwards at normal speed;
// the two parabolic windows run half a period apart and are normalised to sum to one.
struct ReverseReader
{
    float phase = 0.0f;

    void Restart() noexcept { phase = 0.0f; }

    // offset is the algorithm's modulation (or wow and flutter) in samples.
    float Read(const Line& line, float timeNow, float offset) noexcept
    {
        const float window = Clamp(timeNow, 480.0f, 196600.0f);
        float u = phase + 1.0f / window;
        if (u >= 1.0f)
            u -= 1.0f;
        phase = u;
        const float m = u < 0.5f ? u + 0.5f : u - 0.5f;
        const float base = kMinReadDelay + offset;
        const float pu = Clamp(base + 2.0f * u * window, kMinReadDelay, kMaxReadDelay);
        const float pm = Clamp(base + 2.0f * m * window, kMinReadDelay, kMaxReadDelay);
        // The two parabolas sum to between 1 and 1.5; divided by their sum they cross-fade, so a
        // tone read by both grains comes back no louder than it went in and the loop gain with
        // reverse is the feedback, as without it.
        const float wu = 4.0f * u * (1.0f - u);
        const float wm = 4.0f * m * (1.0f - m);
        return (line.ReadHermite(pu) * wu + line.ReadHermite(pm) * wm) / (wu + wm);
    }
};

} // namespace QueltCore_DSP
