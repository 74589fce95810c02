#pragma once

namespace QueltCore_DSP
{

// A control value that moves to a new target in a straight line over a set number of samples and
// then holds it exactly, so a settled ramp gives the same samples as a plain value. Settled,
// Next() costs a compare.
class Ramp
{
public:
    // Jumps: the value is the target at once.
    void Reset(float v) noexcept
    {
        value = target = v;
        left = 0;
    }

    // A new target restarts the ramp from wherever the value is; the same target changes nothing.
    void SetTarget(float t, int samples) noexcept
    {
        if (t == target)
            return;
        if (samples <= 0)
        {
            Reset(t);
            return;
        }
        target = t;
        left = samples;
        step = (t - value) / static_cast<float>(samples);
    }

    float Next() noexcept
    {
        if (left > 0)
            value = --left == 0 ? target : value + step;
        return value;
    }

    float Value() const noexcept { return value; }
    float Target() const noexcept { return target; }
    bool Moving() const noexcept { return left > 0; }

private:
    float value = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int left = 0;
};

} // namespace QueltCore_DSP
