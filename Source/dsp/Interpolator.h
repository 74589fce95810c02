#pragma once

#include <cstdint>

namespace orvikoctave
{

// One sample in, six out: a 1:2 polyphase stage, then a 1:3 polyphase stage.
class Interpolator
{
public:
    void Process(float x, float* six) noexcept;
    void Clear() noexcept;

private:
    static constexpr std::int32_t kLen1 = 32;
    static constexpr std::int32_t kLen2 = 16;

    float PhaseA() const noexcept;
    float PhaseB() const noexcept;
    void Push2(float v) noexcept;
    // The three stage-2 outputs that follow the newest stage-1 value, oldest first.
    void Stage2(float* three) const noexcept;
    float At1(std::int32_t age) const noexcept { return history1[(pos1 + age) & (kLen1 - 1)]; }
    float At2(std::int32_t age) const noexcept { return history2[(pos2 + age) & (kLen2 - 1)]; }

    float history1[kLen1] = {};
    std::int32_t pos1 = 0; // newest sample; counts downwards
    float history2[kLen2] = {};
    std::int32_t pos2 = 0;
};

} // namespace orvikoctave
