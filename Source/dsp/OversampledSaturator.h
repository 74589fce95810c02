#pragma once

#include "Oversampler2x.h"
#include "TapeParts.h"

namespace vexildelay::tape
{

// The record saturators of both tape paths, run at twice the sample rate: at the base rate the
// harmonics of a bright input above Nyquist would fold back as inharmonic tones (a 10 kHz sine at
// full saturation left an alias at 2 kHz only 25 dB down). In circuit or out, what the heads write
// comes kLatency samples late, so the playback heads read that much sooner.
class OversampledSaturator
{
public:
    static constexpr int kLatency = QueltCore_DSP::Oversampler2x::kLatency;

    void Reset() noexcept { stage.Reset(); }

    // What the two record heads write for the record values xL and xR. Below kSatMinAmount the
    // saturators are out of circuit: the path is linear and the write clamp bounds a loop whose gain
    // exceeds unity.
    void Record(TapePath& left, TapePath& right, float xL, float xR, float satAmount, const SatCoeffs& c,
                float& recL, float& recR) noexcept;

    // What an inaudible tape writes: its input, as late as the recorded signal.
    void Pass(float inL, float inR, float& outL, float& outR) noexcept { stage.Bypass(inL, inR, outL, outR); }

private:
    QueltCore_DSP::Oversampler2x stage;
};

} // namespace vexildelay::tape
