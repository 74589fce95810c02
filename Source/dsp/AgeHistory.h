#pragma once

#include <cstdint>

namespace orvikoctave
{

// The last N samples of a resampling stage, read by age (0 is the newest). The position of the
// newest sample counts downwards, so a read adds its age.
template <std::int32_t N>
struct AgeHistory
{
    static_assert((N & (N - 1)) == 0, "the wrap is a mask");

    float samples[N] = {};
    std::int32_t pos = 0;

    void Push(float x) noexcept
    {
        pos = (pos - 1) & (N - 1);
        samples[pos] = x;
    }

    float At(std::int32_t age) const noexcept { return samples[(pos + age) & (N - 1)]; }

    void Clear() noexcept
    {
        for (auto& v : samples)
            v = 0.0f;
        pos = 0;
    }
};

} // namespace orvikoctave
