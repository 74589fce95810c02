/*
 * Builds repeatable test signals, drives a stereo processor through them sample by sample, and
 * measures the resulting buffers. A typical test makes an input vector, passes it through a
 * processor that fills two output vectors, then searches those for a peak or a level. The signals
 * start at phase or seed values fixed by the arguments, so a run can be repeated exactly.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexiltest
{

// Index of the largest magnitude in [from, to).
inline std::size_t peakIndex(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    to = std::min(to, x.size());
    // Ties keep the earliest index, because only a strictly larger magnitude replaces it; an empty
    // range returns from itself.
    std::size_t best = from;
    for (std::size_t i = from; i < to; ++i)
        if (std::fabs(x[i]) > std::fabs(x[best]))
            best = i;
    return best;
}

// First index whose magnitude exceeds threshold, or SIZE_MAX.
inline std::size_t firstAbove(const std::vector<float>& x, float threshold, std::size_t from = 0)
{
    for (std::size_t i = from; i < x.size(); ++i)
        if (std::fabs(x[i]) > threshold)
            return i;
    return SIZE_MAX;
}

inline float maxAbs(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    // The clamp lets the SIZE_MAX default mean "to the end"; an empty range gives 0.
    to = std::min(to, x.size());
    float m = 0.0f;
    for (std::size_t i = from; i < to; ++i)
        m = std::max(m, std::fabs(x[i]));
    return m;
}

// Deterministic white noise in [-1, 1).
class Noise
{
public:
    explicit Noise(std::uint32_t seed = 12345u) : state(seed) {}
    float next()
    {
        state = state * 1664525u + 1013904223u;
        // Read as signed, the upper half of the state's range turns negative: 0x40000000 gives
        // about 0.5, 0xC0000000 about -0.5.
        return static_cast<float>(static_cast<std::int32_t>(state)) * 4.656613e-10f;
    }

private:
    std::uint32_t state;
};

// Runs a stereo processor (anything with Process(inL, inR, outL, outR)) over an input pair.
template <typename P>
void render(P& proc, const std::vector<float>& inL, const std::vector<float>& inR,
            std::vector<float>& outL, std::vector<float>& outR)
{
    // inL sets the length, so inR must be at least as long. The processor is not reset, so its
    // earlier state carries into this run.
    outL.assign(inL.size(), 0.0f);
    outR.assign(inL.size(), 0.0f);
    for (std::size_t i = 0; i < inL.size(); ++i)
        proc.Process(inL[i], inR[i], outL[i], outR[i]);
}

// Plays an impulse at sample 0 into both inputs and switches reverse on at `switchAt`.
template <typename P>
void playImpulseThenReverse(P& proc, std::size_t switchAt, std::size_t length,
                            std::vector<float>& outL, std::vector<float>& outR)
{
    outL.assign(length, 0.0f);
    outR.assign(length, 0.0f);
    for (std::size_t n = 0; n < length; ++n)
    {
        // Switching before Process makes sample switchAt the first one handled in reverse.
        if (n == switchAt)
            proc.SetReverse(true);
        const float x = n == 0 ? 1.0f : 0.0f;
        proc.Process(x, x, outL[n], outR[n]);
    }
}

inline std::vector<float> impulse(std::size_t length, std::size_t at = 0, float value = 1.0f)
{
    std::vector<float> x(length, 0.0f);
    // A position past the end leaves the signal silent.
    if (at < length)
        x[at] = value;
    return x;
}

inline std::vector<float> sine(std::size_t length, float freq, float sampleRate, float amp = 1.0f)
{
    std::vector<float> x(length);
    // Phase comes from the index in double precision, so rounding does not build up over long
    // signals.
    for (std::size_t i = 0; i < length; ++i)
        x[i] = amp * static_cast<float>(std::sin(2.0 * M_PI * freq * static_cast<double>(i) / sampleRate));
    return x;
}

} // namespace vexiltest
