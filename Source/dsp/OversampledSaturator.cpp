/*
 * Passes a stereo sample through an oversampled saturation curve, or through the stage's bypass
 * and a clamp when the amount is below kSatMinAmount.
 */
#include "OversampledSaturator.h"

namespace vexildelay::tape
{

void OversampledSaturator::Record(TapePath& left, TapePath& right, float xL, float xR, float satAmount,
                                  const SatCoeffs& c, float& recL, float& recR) noexcept
{
    if (satAmount < kSatMinAmount)
    {
        stage.Bypass(xL, xR, recL, recR);
        recL = QueltCore_DSP::WriteClamp(recL);
        recR = QueltCore_DSP::WriteClamp(recR);
        return;
    }
    // One call shapes four lanes using both channels' saturation states.
    stage.Process(xL, xR, recL, recR, [&](QueltCore_DSP::simd::Float4 x) {
        return SatQuad(left.sat, right.sat, x, satAmount, c);
    });
}

} // namespace vexildelay::tape
