#include "Oversampler2x.h"

#include <cstring>

namespace QueltCore_DSP
{
namespace
{
using V = simd::Float4;

// The half-band design: six all-pass coefficients, elliptic, transition from 22.8 to 25.4 kHz at
// 48 kHz. Coefficients 0, 2, 4 form one branch, 1, 3, 5 the other.
constexpr float kCoef[6] = { 0.0791092338f, 0.272639754f, 0.494550609f,
                             0.685638486f,  0.831631986f, 0.946356666f };

// Per section, the coefficient of each lane. The interpolator feeds the same input to both
// branches, lanes 0 and 1 giving the earlier output; the decimator takes the earlier input pair
// in lanes 0 and 1 through the other branch.
alignas(16) constexpr float kUpCoef[3][4] = {
    { kCoef[0], kCoef[0], kCoef[1], kCoef[1] },
    { kCoef[2], kCoef[2], kCoef[3], kCoef[3] },
    { kCoef[4], kCoef[4], kCoef[5], kCoef[5] },
};
alignas(16) constexpr float kDownCoef[3][4] = {
    { kCoef[1], kCoef[1], kCoef[0], kCoef[0] },
    { kCoef[3], kCoef[3], kCoef[2], kCoef[2] },
    { kCoef[5], kCoef[5], kCoef[4], kCoef[4] },
};

// Three first-order all-pass sections in series, y = c x + (x' - c y'), in every lane. The part
// in brackets depends on the state alone, so a new input is one multiply and one add from the
// section's output.
VEXIL_ALWAYS_INLINE V AllPassChain(V in, const float (&coef)[3][4], float (&x)[3][4], float (&y)[3][4]) noexcept
{
    for (int k = 0; k < 3; ++k)
    {
        const V c = V::Load(coef[k]);
        const V t = c * in + (V::Load(x[k]) - c * V::Load(y[k]));
        in.Store(x[k]);
        t.Store(y[k]);
        in = t;
    }
    return in;
}
} // namespace

void Oversampler2x::ClearFilters() noexcept
{
    std::memset(upX, 0, sizeof upX);
    std::memset(upY, 0, sizeof upY);
    std::memset(downX, 0, sizeof downX);
    std::memset(downY, 0, sizeof downY);
    std::memset(upsampled, 0, sizeof upsampled);
    std::memset(toDecimate, 0, sizeof toDecimate);
}

void Oversampler2x::Reset() noexcept
{
    ClearFilters();
    std::memset(history, 0, sizeof history);
    pos = 0;
    stale = false;
    interrupted = false;
}

V Oversampler2x::Up(float inL, float inR) noexcept
{
    return AllPassChain(V::Set(inL, inR, inL, inR), kUpCoef, upX, upY);
}

void Oversampler2x::Down(V shaped, float& outL, float& outR) noexcept
{
    alignas(16) float lanes[4];
    AllPassChain(shaped, kDownCoef, downX, downY).Store(lanes);
    outL = 0.5f * (lanes[0] + lanes[2]);
    outR = 0.5f * (lanes[1] + lanes[3]);
}

void Oversampler2x::Prime() noexcept
{
    if (interrupted)
    {
        Reset();
        return;
    }
    ClearFilters();
    float l, r;
    for (int n = 1; n <= kHistory; ++n)
    {
        const int i = (pos + n) & kHistoryMask;
        Step(history[0][i], history[1][i], l, r, [](V v) { return v; });
    }
    stale = false;
}

} // namespace QueltCore_DSP
