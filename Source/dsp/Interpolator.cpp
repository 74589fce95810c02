/*
 * Turns each input sample into six with two FIR filters in cascade, the first doubling the rate
 * and the second tripling it. Process pushes the input into history1, whose two phases enter
 * history2 one after the other, and each of those pushes yields three outputs. Both histories
 * carry over between calls, so samples must arrive in stream order, with Clear before an unrelated
 * signal.
 */
#include "Interpolator.h"

namespace orvikoctave
{
namespace
{
// Stage 1: phase A is centred on age 19, phase B half a sample later, between ages 19 and 18.
constexpr float a[13] = { 0.9507772f,    0.048831902f, -0.047369957f, 0.045128822f, -0.042204496f,
                          0.03881187f,  -0.03538415f,   0.03258338f,  -0.031442225f, 0.03352205f,
                          -0.036134597f, -0.040326726f, -0.0028536199f };
// b[0] is only a placeholder: phase B falls between two samples and has no centre tap, so its sum
// starts at k = 1.
constexpr float b[13] = { 0.0f,          0.63367283f,  -0.20331226f,  0.11292208f, -0.07155909f,
                          0.04707994f,  -0.030860282f,  0.019513845f, -0.01108582f, 0.003198796f,
                          0.011026026f, -0.05612874f,  -0.01596186f };

// Stage 2, ages 5..15: the first output of three; the third is its mirror image about age 10.
constexpr float g0[11] = { 0.0003644061f, 0.000582126f, -0.043244023f, -0.10310037f,
                           0.1360423f,    0.5503467f,    0.44070914f,   0.009420001f,
                           -0.09801301f, -0.019627176f,  0.0017624248f };
} // namespace

void Interpolator::Clear() noexcept
{
    history1.Clear();
    history2.Clear();
}

float Interpolator::PhaseA() const noexcept
{
    const float* x = history1.Newest();
    float sum = a[0] * x[19];
    // Mirrored taps share one multiply. At k = 12 they reach ages 7 and 31, so history1 must keep
    // at least 32 values.
    for (std::int32_t k = 1; k <= 12; ++k)
        sum += a[k] * (x[19 - k] + x[19 + k]);
    return sum;
}

float Interpolator::PhaseB() const noexcept
{
    const float* x = history1.Newest();
    float sum = 0.0f;
    for (std::int32_t k = 1; k <= 12; ++k)
        sum += b[k] * (x[19 - k] + x[18 + k]);
    return sum;
}

void Interpolator::Stage2(float* three) const noexcept
{
    const float* v = history2.Newest();
    float first = 0.0f, third = 0.0f;
    for (std::int32_t n = 5; n <= 15; ++n)
    {
        first += g0[n - 5] * v[n];
        third += g0[15 - n] * v[n];
    }
    three[0] = first;
    three[1] = 0.59054166f * v[10] + 0.2904592f * (v[9] + v[11]) - 0.07096958f * (v[8] + v[12])
               - 0.07276548f * (v[7] + v[13]) - 0.005449383f * (v[6] + v[14]) + 0.0011121142f * (v[5] + v[15]);
    three[2] = third;
}

void Interpolator::Process(float x, float* six) noexcept
{
    history1.Push(x);

    // Phase A is the earlier half-step, so its three outputs are taken before phase B enters
    // history2 and shifts every age by one.
    history2.Push(PhaseA());
    Stage2(six);
    history2.Push(PhaseB());
    Stage2(six + 3);
}

} // namespace orvikoctave
