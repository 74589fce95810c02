/*
 * Converts between the bank's field-by-field arrays and single BandShifter objects, which lets
 * per-band code work on the bank.
 */
#include "BandBank.h"

namespace orvikoctave
{

// Overwrites the band's running state along with its design; `i` must be 0 to 79, as nothing
// checks it.
void BandBank::Set(int i, const BandShifter& band) noexcept
{
    b0[i] = band.b0;
    b1re[i] = band.b1.re;
    b1im[i] = band.b1.im;
    b2re[i] = band.b2.re;
    b2im[i] = band.b2.im;
    a1re[i] = band.a1.re;
    a1im[i] = band.a1.im;
    a2re[i] = band.a2.re;
    a2im[i] = band.a2.im;
    s1re[i] = band.s1.re;
    s1im[i] = band.s1.im;
    s2re[i] = band.s2.re;
    s2im[i] = band.s2.im;
    yre[i] = band.y.re;
    yim[i] = band.y.im;
    upOut[i] = band.upOut;
    downRe[i] = band.downOut.re;
    downIm[i] = band.downOut.im;
    polarity[i] = band.polarity;
}

// Returns a copy, so changes to it reach the bank only through Set.
BandShifter BandBank::Get(int i) const noexcept
{
    BandShifter band;
    band.b0 = b0[i];
    band.b1 = { b1re[i], b1im[i] };
    band.b2 = { b2re[i], b2im[i] };
    band.a1 = { a1re[i], a1im[i] };
    band.a2 = { a2re[i], a2im[i] };
    band.s1 = { s1re[i], s1im[i] };
    band.s2 = { s2re[i], s2im[i] };
    band.y = { yre[i], yim[i] };
    band.upOut = upOut[i];
    band.downOut = { downRe[i], downIm[i] };
    band.polarity = polarity[i];
    return band;
}

void BandBank::ClearState() noexcept
{
    for (int i = 0; i < kNumBands; ++i)
    {
        // BandShifter::ClearState decides the reset values, polarity's included, so the bank keeps
        // none of its own.
        BandShifter band = Get(i);
        band.ClearState();
        Set(i, band);
    }
}

} // namespace orvikoctave
