#pragma once

#include <cstdint>

#include "BandBank.h"

namespace orvikoctave
{

// The bank of 80 band shifters, run at the decimated rate: the octave voice is the sum of the
// bands' shifted outputs.
struct OctaveGenerator
{
    static constexpr int kNumBands = BandBank::kNumBands;

    // Centre of band i in Hz; the spacing widens with frequency, 60 Hz (band 0) to about 1685 Hz
    // (band 79). Defined for every i so that the outer bands have neighbours for their widths.
    static double BandCentreHz(int i);

    // Designs every band at the decimated rate and clears the bank.
    void Init(float decimatedRate);

    // Clears every band's state and both sums; the designs stay.
    void Clear() noexcept;

    // One decimated sample through every band. Mode 0 leaves the octave-down voice in downSum,
    // mode 1 (or above) the octave-up voice in upSum; a mode below 0 leaves both silent.
    void Update(float x, std::int32_t mode) noexcept;

    // Band i's design and state.
    BandShifter Band(int i) const { return bank.Get(i); }

    BandBank bank;  // the bands, four at a time
    float upSum = 0.0f;
    float downSum = 0.0f;
};

} // namespace orvikoctave
