#pragma once

#include <cstdint>
#include <cstring>

namespace orvikoctave
{

// 1 / sqrt(v) from the bit pattern (magic 0x5f3759df) and one Newton step: within about 0.2 %,
// cheap enough for every band of every frame, where libm square roots would dominate the cost.
inline float FastRsqrt(float v) noexcept
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits = 0x5f3759dfu - (bits >> 1);
    float r;
    std::memcpy(&r, &bits, sizeof r);
    return r * (1.5f - 0.5f * v * r * r);
}

inline float FastSqrt(float v) noexcept { return v * FastRsqrt(v); }

} // namespace orvikoctave
