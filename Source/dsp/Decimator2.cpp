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
    for (auto& v : history1)
        v = 0.0f;
    for (auto& v : history2)
        v = 0.0f;
    pos1 = 0;
    pos2 = 0;
}

float Decimator2::Stage1() const noexcept
{
    float u = c1[0] * At1(21);
    for (std::int32_t k = 1; k <= 10; ++k)
        u += c1[k] * (At1(21 - k) + At1(21 + k));
    return u;
}

float Decimator2::Stage2() const noexcept
{
    // Half-band: every other tap is zero apart from the centre.
    return 0.5f * At2(8) + 0.30421665f * (At2(7) + At2(9)) - 0.06984829f * (At2(5) + At2(11))
           + 0.01858487f * (At2(3) + At2(13)) - 0.00299995f * (At2(1) + At2(15));
}

float Decimator2::Process(const float* six) noexcept
{
    for (int half = 0; half < 2; ++half)
    {
        for (int n = 0; n < 3; ++n)
        {
            pos1 = (pos1 - 1) & (kLen1 - 1);
            history1[pos1] = six[3 * half + n];
        }
        const float u = Stage1();
        pos2 = (pos2 - 1) & (kLen2 - 1);
        history2[pos2] = u;
    }
    return Stage2();
}

} // namespace orvikoctave
