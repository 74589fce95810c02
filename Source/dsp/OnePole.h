#pragma once

namespace QueltCore_DSP
{

// One-pole low-pass, y += (x - y) * coef.
struct OnePole
{
    float state = 0.0f;
    float coef = 1.0f;

    float Process(float x) noexcept
    {
        state += (x - state) * coef;
        return state;
    }

    void Reset() noexcept { state = 0.0f; }
};

} // namespace QueltCore_DSP
