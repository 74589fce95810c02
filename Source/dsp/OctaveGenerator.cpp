/*
 * Builds a bank of bands with widening spacing and sums their shifted outputs into one octave
 * voice per decimated sample. Init must run before Update, since it designs the bands.
 */
#include "OctaveGenerator.h"

#include <cmath>

namespace orvikoctave
{

double OctaveGenerator::BandCentreHz(int i)
{
    return 480.0 * std::exp2(0.027 * static_cast<double>(i)) - 420.0;
}

void OctaveGenerator::Init(float decimatedRate)
{
    for (int i = 0; i < kNumBands; ++i)
    {
        const double c = BandCentreHz(i);
        const double up = BandCentreHz(i + 1) - c;
        // Band 0 uses the formula at i = -1: gaps of about 9.07 Hz above and 8.90 Hz below give a
        // width near 8.98 Hz.
        const double down = c - BandCentreHz(i - 1);
        // The harmonic mean of the gaps to both neighbours lets adjacent bands meet near -3 dB.
        const double width = 2.0 * up * down / (up + down);
        BandShifter band;
        band.SetCoeffs(static_cast<float>(c), decimatedRate, static_cast<float>(width));
        bank.Set(i, band);
    }
    upSum = 0.0f;
    downSum = 0.0f;
}

void OctaveGenerator::Clear() noexcept
{
    bank.ClearState();
    upSum = 0.0f;
    downSum = 0.0f;
}

void OctaveGenerator::Update(float x, std::int32_t mode) noexcept
{
    // Zeroing both sums first keeps the voice of a previous mode from lingering.
    upSum = 0.0f;
    downSum = 0.0f;
    if (mode == 0)
        downSum = bank.UpdateDown<QueltCore_DSP::simd::Float4>(x);
    else if (mode > 0)
        upSum = bank.UpdateUp<QueltCore_DSP::simd::Float4>(x);
}

} // namespace orvikoctave
