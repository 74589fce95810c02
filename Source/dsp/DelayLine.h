#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace QueltCore_DSP
{

// Capacity of every algorithm line: 3 x 131072 samples, 8.19 s at 48 kHz.
constexpr std::size_t kLineLength = 393216;

// Reads stay four samples clear of the write position so the Hermite taps never cross it.
constexpr float kMinReadDelay = 4.0f;
constexpr float kMaxReadDelay = 393212.0f;

// Fixed-size circular line. The write index runs downwards, so the sample written d samples ago
// sits at writePos + d: reads add, and the wrap needs a compare instead of a division.
template <typename T, std::size_t N>
class DelayLine
{
public:
    static_assert(N > 4, "a Hermite read needs four taps");

    void Clear() noexcept
    {
        std::fill(buffer.begin(), buffer.end(), T {});
        writePos = 0;
    }

    void Push(T value) noexcept
    {
        buffer[writePos] = value;
        writePos = (writePos == 0) ? N - 1 : writePos - 1;
    }

    // The sample written d samples ago, 1 <= d < N.
    T ReadInteger(std::size_t d) const noexcept { return buffer[Wrap(writePos + d)]; }

    // 4-point third-order Hermite (Catmull-Rom) read at a delay the caller has already clamped;
    // an integer delay returns the stored sample exactly.
    T ReadHermite(float delay) const noexcept
    {
        const auto n = static_cast<std::size_t>(delay);
        const T f = delay - static_cast<float>(n);
        const std::size_t i = Wrap(writePos + n);
        const T x0 = buffer[i == 0 ? N - 1 : i - 1];
        const T x1 = buffer[i];
        const T x2 = buffer[Wrap(i + 1)];
        const T x3 = buffer[Wrap(i + 2)];
        const T s = (x2 - x0) * T(0.5);
        const T v = x1 - x2;
        const T w = s + v;
        const T a = w + v + (x3 - x1) * T(0.5);
        const T b = w + a;
        return ((a * f - b) * f + s) * f + x1;
    }

    std::array<T, N> buffer {};
    std::uint64_t writePos = 0;

private:
    // Every index handed in is below 2N.
    static std::size_t Wrap(std::size_t i) noexcept { return i >= N ? i - N : i; }
};

using Line = DelayLine<float, kLineLength>;

} // namespace QueltCore_DSP
