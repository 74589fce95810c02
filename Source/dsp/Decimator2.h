#pragma once

#include <cstdint>

namespace orvikoctave
{

// Six samples in, one out: a 3:1 low-pass stage, then a 2:1 half-band stage.
class Decimator2
{
public:
    float Process(const float* six) noexcept;
    void Clear() noexcept;

private:
    static constexpr std::int32_t kLen1 = 32;
    static constexpr std::int32_t kLen2 = 16;

    float Stage1() const noexcept;
    float Stage2() const noexcept;
    // Sample of the given age (0 is the newest).
    float At1(std::int32_t age) const noexcept { return history1[(pos1 + age) & (kLen1 - 1)]; }
    float At2(std::int32_t age) const noexcept { return history2[(pos2 + age) & (kLen2 - 1)]; }

    float history1[kLen1] = {};
    std::int32_t pos1 = 0; // newest sample; counts downwards
    float history2[kLen2] = {};
    std::int32_t pos2 = 0;
};

} // namespace orvikoctave
