#include "OversampledSoftClip.h"

#include "DspMath.h"

namespace QueltCore_DSP
{
namespace
{
// SoftClip in four lanes: +/-3 and beyond map to exactly +/-1.
simd::Float4 SoftClip4(simd::Float4 v) noexcept
{
    using V = simd::Float4;
    const V three = V::Splat(3.0f), minusThree = V::Splat(-3.0f);
    const V x = V::Select(V::Less(minusThree, v), V::Select(V::Less(v, three), v, three), minusThree);
    const V x2 = x * x;
    return x * (x2 + V::Splat(27.0f)) / (V::Splat(9.0f) * x2 + V::Splat(27.0f));
}
} // namespace

void OversampledSoftClip::Process(float inL, float inR, float& outL, float& outR) noexcept
{
    stage.Process(inL, inR, outL, outR, SoftClip4);
    // The decimator rings a few percent past a hard-driven clip; what is written and read stays
    // within +/-1 as the loop relies on.
    outL = Clamp(outL, -1.0f, 1.0f);
    outR = Clamp(outR, -1.0f, 1.0f);
}

} // namespace QueltCore_DSP
