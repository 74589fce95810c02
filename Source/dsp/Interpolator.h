#pragma once

#include <cstdint>

#include "AgeHistory.h"

namespace orvikoctave
{

// One sample in, six out: a 1:2 polyphase stage, then a 1:3 polyphase stage.
class Interpolator
{
public:
    void Process(float x, float* six) noexcept;
    void Clear() noexcept;

private:
    float PhaseA() const noexcept;
    float PhaseB() const noexcept;
    // The three stage-2 outputs that follow the newest stage-1 value, oldest first.
    void Stage2(float* three) const noexcept;

    AgeHistory<32> history1;
    AgeHistory<16> history2;
};

} // namespace orvikoctave
