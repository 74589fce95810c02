#pragma once

#include <cstdint>

#include "AgeHistory.h"

namespace orvikoctave
{

// Six samples in, one out: a 3:1 low-pass stage, then a 2:1 half-band stage.
class Decimator2
{
public:
    float Process(const float* six) noexcept;
    void Clear() noexcept;

private:
    float Stage1() const noexcept;
    float Stage2() const noexcept;

    AgeHistory<32> history1;
    AgeHistory<16> history2;
};

} // namespace orvikoctave
