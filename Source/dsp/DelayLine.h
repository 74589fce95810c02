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
        forgetLeft = 0;
    }

    // Clearing the whole line in one go would cost milliseconds in a single sample, so a line can
    // instead be forgotten a chunk at a time: Forget marks everything written so far, and each
    // ForgetSome zeroes up to `budget` more of it, newest first, never touching what was pushed
    // since. Pushes overwrite the oldest marked samples on their own. The owner keeps the line
    // unheard until Forgetting() is false. Returns the budget not needed.
    void Forget() noexcept
    {
        forgetCursor = Wrap(writePos + 1);
        forgetLeft = N;
        forgetMark = writePos;
    }

    std::size_t ForgetSome(std::size_t budget) noexcept
    {
        if (forgetLeft == 0)
            return budget;
        const std::size_t pushed = static_cast<std::size_t>(forgetMark >= writePos ? forgetMark - writePos
                                                                                    : forgetMark + N - writePos);
        forgetMark = writePos;
        forgetLeft = forgetLeft > pushed ? forgetLeft - pushed : 0;

        std::size_t n = std::min(budget, forgetLeft);
        budget -= n;
        forgetLeft -= n;
        while (n > 0)
        {
            const std::size_t run = std::min(n, N - forgetCursor);
            std::fill_n(buffer.begin() + static_cast<std::ptrdiff_t>(forgetCursor), run, T {});
            forgetCursor = Wrap(forgetCursor + run);
            n -= run;
        }
        return budget;
    }

    bool Forgetting() const noexcept { return forgetLeft > 0; }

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

    std::size_t forgetCursor = 0;  // the newest sample still to zero; the rest lie above it
    std::size_t forgetLeft = 0;    // samples still to zero, 0 when nothing is being forgotten
    std::uint64_t forgetMark = 0;  // the write position at the last ForgetSome
};

using Line = DelayLine<float, kLineLength>;

} // namespace QueltCore_DSP
