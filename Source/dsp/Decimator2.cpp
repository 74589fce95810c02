#include "Decimator2.h"

namespace orvikoctave
{
namespace
{
// Symmetric 21-tap low-pass around age 21; c1[0] is the centre tap.
constexpr float c1[11] = { 0.1427001f,    0.1362059f,    0.11829178f,    0.09309985f,
                           0.06591039f,   0.041464392f,  0.022727035f,   0.010496533f,
                           0.003835091f,  0.00096139015f, 0.000066177476f };
} // namespace

void Decimator2::Clear() noexcept
{
    history1.Clear();
    history2.Clear();
}

float Decimator2::Stage1() const noexcept
{
    const float* x = history1.Newest();
    float u = c1[0] * x[21];
    for (std::int32_t k = 1; k <= 10; ++k)
        u += c1[k] * (x[21 - k] + x[21 + k]);
    return u;
}

float Decimator2::Stage2() const noexcept
{
    // Half-band: every other tap is zero apart from the centre.
    const float* u = history2.Newest();
    return 0.5f * u[8] + 0.30421665f * (u[7] + u[9]) - 0.06984829f * (u[5] + u[11])
           + 0.01858487f * (u[3] + u[13]) - 0.00299995f * (u[1] + u[15]);
}

float Decimator2::Process(const float* six) noexcept
{
    for (int half = 0; half < 2; ++half)
    {
        for (int n = 0; n < 3; ++n)
            history1.Push(six[3 * half + n]);
        history2.Push(Stage1());
    }
    return Stage2();
}

} // namespace orvikoctave
