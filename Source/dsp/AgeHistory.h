#pragma once

#include <cstdint>

namespace orvikoctave
{

// The last N samples of a resampling stage, read by age (0 is the newest). The position of the
// newest sample counts downwards, so a read adds its age. Every sample is kept twice, N apart, so
// that a read never wraps: the filters read straight runs of the history.
template <std::int32_t N>
struct AgeHistory
{
    static_assert((N & (N - 1)) == 0, "the wrap is a mask");

    float samples[2 * N] = {};
    std::int32_t pos = 0;

    void Push(float x) noexcept
    {
        pos = (pos - 1) & (N - 1);
        samples[pos] = x;
        samples[pos + N] = x;
    }

    // 0 <= age < N.
    float At(std::int32_t age) const noexcept { return samples[pos + age]; }

    // The history from the newest sample on: Newest()[age] is At(age).
    const float* Newest() const noexcept { return samples + pos; }

    void Clear() noexcept
    {
        for (auto& v : samples)
            v = 0.0f;
        pos = 0;
    }
};

} // namespace orvikoctave
