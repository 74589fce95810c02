#pragma once

#include "Oversampler2x.h"

namespace QueltCore_DSP
{

// The bucket-brigade's soft clip (SoftClip) on two channels at twice the sample rate, so a loud
// bright input does not fold its harmonics back below Nyquist. Its output comes kLatency samples
// late.
class OversampledSoftClip
{
public:
    static constexpr int kLatency = Oversampler2x::kLatency;

    void Reset() noexcept { stage.Reset(); }
    void Process(float inL, float inR, float& outL, float& outR) noexcept;

    // Unclipped input, as late as the clipped one, for a line kept current while not heard.
    void Pass(float inL, float inR, float& outL, float& outR) noexcept { stage.Bypass(inL, inR, outL, outR); }

    // No input for a while: the next Process starts from silence.
    void Interrupt() noexcept { stage.Interrupt(); }

private:
    Oversampler2x stage;
};

} // namespace QueltCore_DSP
