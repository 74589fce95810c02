#pragma once

namespace QueltCore_DSP
{

// The one-pole glide of a delay time, y += (target - y) x coef, made to land. In floats the plain
// step stops moving once it is below half a float step: at a 2 s delay that leaves the time 5.6
// samples short at 48 kHz and 90 samples short at 192 kHz. From the sample where the plain step
// stalls, the distance left decays on a value of its own at the same rate, so the glide carries
// on as smoothly as before and ends exactly on the target.
class Glide
{
public:
    void SetCoef(float c) noexcept { coef = c; }
    float Coef() const noexcept { return coef; }

    // Call whenever the target or the value is set from outside the glide.
    void Restart() noexcept { residual = 0.0f; }

    float Step(float value, float target) noexcept
    {
        if (value == target)
            return value;
        const float next = value + (target - value) * coef;
        if (next != value)
            return next;

        if (residual == 0.0f)
            residual = value - target;
        residual -= residual * coef;
        const float landed = target + residual;
        if (landed == target)
            residual = 0.0f;
        return landed;
    }

private:
    float coef = 0.0f;
    float residual = 0.0f;  // the distance still to go once the plain step has stalled
};

} // namespace QueltCore_DSP
