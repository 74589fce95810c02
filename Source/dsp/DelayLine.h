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

// The bookkeeping of forgetting a line a chunk at a time (see DelayLine::Forget), apart from the
// memory: what is left to clear shrinks by every sample pushed since (a push overwrites the oldest
// marked sample) and by what each step clears.
template <std::size_t N>
struct ForgetTally
{
    std::size_t left = 0;     // samples still to clear, 0 when nothing is being forgotten
    std::uint64_t mark = 0;   // the push count at the last step

    void Start(std::uint64_t pushes) noexcept
    {
        left = N;
        mark = pushes;
    }

    // How many samples this step clears, out of `budget`.
    std::size_t Take(std::size_t budget, std::uint64_t pushes) noexcept
    {
        if (left == 0)
            return 0;
        const auto pushed = static_cast<std::size_t>(pushes - mark);
        mark = pushes;
        left = left > pushed ? left - pushed : 0;
        const std::size_t n = std::min(budget, left);
        left -= n;
        return n;
    }
};

// Fixed-size circular line. The write index runs downwards, so the sample written d samples ago
// sits at writePos + d: reads add, and the wrap needs a compare instead of a division.
//
// Lines that always take the same input can share it: a line that stopped being written can take
// up again later with the samples it missed still in another line that kept going (the same
// positions in both, since every line moves one place per sample). Those samples are read from
// the other line until they have been copied over, a chunk at a time, so taking up costs nothing
// at once.
template <typename T, std::size_t N>
class DelayLine
{
public:
    static_assert(N > 4, "a Hermite read needs four taps");

    void Clear() noexcept
    {
        std::fill(buffer.begin(), buffer.end(), T {});
        writePos = 0;
        pushes = 0;
        forget = {};
        lender = nullptr;
    }

    // Clearing the whole line in one go would cost milliseconds in a single sample, so a line can
    // instead be forgotten a chunk at a time: Forget marks everything written so far, and each
    // ForgetSome zeroes up to `budget` more of it, newest first, never touching what was pushed
    // since. Pushes overwrite the oldest marked samples on their own. The owner keeps the line
    // unheard until Forgetting() is false. Returns the budget not needed.
    void Forget() noexcept
    {
        forgetCursor = Wrap(writePos + 1);
        forget.Start(pushes);
        lender = nullptr;
    }

    std::size_t ForgetSome(std::size_t budget) noexcept
    {
        std::size_t n = forget.Take(budget, pushes);
        budget -= n;
        while (n > 0)
        {
            const std::size_t run = std::min(n, N - forgetCursor);
            std::fill_n(buffer.begin() + static_cast<std::ptrdiff_t>(forgetCursor), run, T {});
            forgetCursor = Wrap(forgetCursor + run);
            n -= run;
        }
        return budget;
    }

    bool Forgetting() const noexcept { return forget.left > 0; }

    // For a line that is no longer pushed while another line takes its samples: forgetting it
    // is only a count that runs as if it were pushed and cleared (push count `now` from the
    // other line), so that it ends when clearing the real line would have ended. Nothing of it
    // is read any more: what it resumes with comes from the other line.
    void ForgetUnpushed(std::uint64_t now) noexcept
    {
        forget.Start(now);
        lender = nullptr;
    }

    std::size_t CountForgotten(std::size_t budget, std::uint64_t now) noexcept
    {
        return budget - forget.Take(budget, now);
    }

    void Push(T value) noexcept
    {
        buffer[writePos] = value;
        writePos = (writePos == 0) ? N - 1 : writePos - 1;
        ++pushes;
    }

    // One sample into each of two lines that always move together (the two channels of an
    // algorithm): the write position is worked out once.
    static void PushPair(DelayLine& a, DelayLine& b, T va, T vb) noexcept
    {
        const std::uint64_t w = a.writePos;
        a.buffer[w] = va;
        b.buffer[w] = vb;
        a.writePos = b.writePos = (w == 0) ? N - 1 : w - 1;
        ++a.pushes;
        ++b.pushes;
    }

    // Samples pushed since the last Clear.
    std::uint64_t Pushes() const noexcept { return pushes; }

    // Takes up again at push count `now` after pushes stopped at `stoppedAt`: what `source` took
    // from then on is read from it until FillSome has copied it over. Anything older than a line
    // is gone anyway. A stretch still being copied from an earlier pause stays; the new one is
    // then copied at once (it is short: FillSome keeps copying while the line is not pushed).
    void Resume(const DelayLine& source, std::uint64_t stoppedAt, std::uint64_t now) noexcept
    {
        writePos = IndexOf(now);
        pushes = now;
        DropExpired(now);
        const std::uint64_t from = std::max(stoppedAt, Oldest(now));
        if (from >= now)
            return;
        if (lender == nullptr)
        {
            lender = &source;
            borrowFrom = from;
            borrowTo = now;
            return;
        }
        // Copy the shorter of the two stretches now and keep reading the other from the source.
        if (now - from <= borrowTo - borrowFrom)
        {
            CopyFrom(source, from, now);
            return;
        }
        CopyFrom(source, borrowFrom, borrowTo);
        borrowFrom = from;
        borrowTo = now;
    }

    // Copies up to `budget` borrowed samples over, newest first; `now` is the source's push
    // count. Returns the budget not needed.
    std::size_t FillSome(std::size_t budget, std::uint64_t now) noexcept
    {
        if (lender == nullptr)
            return budget;
        DropExpired(now);
        if (lender == nullptr)
            return budget;
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(budget, borrowTo - borrowFrom));
        CopyFrom(*lender, borrowTo - n, borrowTo);
        borrowTo -= n;
        if (borrowTo <= borrowFrom)
            lender = nullptr;
        return budget - n;
    }

    // Some of the line's history is still read from another line.
    bool Borrowing() const noexcept { return lender != nullptr; }

    // The sample written d samples ago, 1 <= d < N.
    T ReadInteger(std::size_t d) const noexcept
    {
        const std::size_t i = Wrap(writePos + d);
        return Source(d)[i];
    }

    // 4-point third-order Hermite (Catmull-Rom) read at a delay the caller has already clamped;
    // an integer delay returns the stored sample exactly.
    T ReadHermite(float delay) const noexcept
    {
        // Read delays stay far below 2^31, so a signed conversion (one instruction) does.
        const auto n = static_cast<std::int32_t>(delay);
        const T f = delay - static_cast<float>(n);
        const auto d = static_cast<std::size_t>(n);
        const std::size_t i = Wrap(writePos + d);
        if (lender != nullptr && TouchesBorrowed(d))
            return Hermite(Source(d - 1)[Older(i, N - 1)], Source(d)[i], Source(d + 1)[Older(i, 1)],
                           Source(d + 2)[Older(i, 2)], f);
        // Mostly the four taps lie in one run.
        if (i >= 1 && i + 2 < N)
            return Hermite(buffer[i - 1], buffer[i], buffer[i + 1], buffer[i + 2], f);
        return Hermite(buffer[Older(i, N - 1)], buffer[i], buffer[Older(i, 1)], buffer[Older(i, 2)], f);
    }

    std::array<T, N> buffer {};
    std::uint64_t writePos = 0;

private:
    static T Hermite(T x0, T x1, T x2, T x3, T f) noexcept
    {
        const T s = (x2 - x0) * T(0.5);
        const T v = x1 - x2;
        const T w = s + v;
        const T a = w + v + (x3 - x1) * T(0.5);
        const T b = w + a;
        return ((a * f - b) * f + s) * f + x1;
    }

    // Every index handed in is below 2N.
    static std::size_t Wrap(std::size_t i) noexcept { return i >= N ? i - N : i; }

    // The position k samples older than i (N - 1: one newer).
    static std::size_t Older(std::size_t i, std::size_t k) noexcept { return Wrap(i + k); }

    // Where the sample with push count c lies: every line writes its first sample at 0 and moves
    // down by one per push.
    static std::size_t IndexOf(std::uint64_t c) noexcept
    {
        const auto r = static_cast<std::size_t>(c % N);
        return r == 0 ? 0 : N - r;
    }

    // The oldest push count a read can still reach at push count `now` (reads stay below N).
    static std::uint64_t Oldest(std::uint64_t now) noexcept { return now >= N - 1 ? now - (N - 1) : 0; }

    void DropExpired(std::uint64_t now) noexcept
    {
        if (lender == nullptr)
            return;
        borrowFrom = std::max(borrowFrom, Oldest(now));
        if (borrowFrom >= borrowTo)
            lender = nullptr;
    }

    // Push counts compared as signed numbers: a delay reaching back before the first push is
    // simply not borrowed.
    bool Borrowed(std::size_t d) const noexcept
    {
        const auto c = static_cast<std::int64_t>(pushes) - static_cast<std::int64_t>(d);
        return c >= static_cast<std::int64_t>(borrowFrom) && c < static_cast<std::int64_t>(borrowTo);
    }

    // One of the taps d - 1 .. d + 2 is borrowed.
    bool TouchesBorrowed(std::size_t d) const noexcept
    {
        const auto newest = static_cast<std::int64_t>(pushes) - static_cast<std::int64_t>(d) + 1;
        return newest - 3 < static_cast<std::int64_t>(borrowTo) && newest >= static_cast<std::int64_t>(borrowFrom);
    }

    const T* Source(std::size_t d) const noexcept
    {
        return lender != nullptr && Borrowed(d) ? lender->buffer.data() : buffer.data();
    }

    // Copies the samples with push counts [from, to) from `source`, at the same positions.
    void CopyFrom(const DelayLine& source, std::uint64_t from, std::uint64_t to) noexcept
    {
        auto n = static_cast<std::size_t>(to - from);
        std::size_t start = IndexOf(to - 1);  // the newest; older ones lie above it
        while (n > 0)
        {
            const std::size_t run = std::min(n, N - start);
            std::copy_n(source.buffer.begin() + static_cast<std::ptrdiff_t>(start), run,
                        buffer.begin() + static_cast<std::ptrdiff_t>(start));
            start = Wrap(start + run);
            n -= run;
        }
    }

    std::uint64_t pushes = 0;
    ForgetTally<N> forget;
    std::size_t forgetCursor = 0;       // the newest sample still to zero; the rest lie above it
    const DelayLine* lender = nullptr;  // holds the samples pushed as [borrowFrom, borrowTo)
    std::uint64_t borrowFrom = 0;
    std::uint64_t borrowTo = 0;
};

using Line = DelayLine<float, kLineLength>;

} // namespace QueltCore_DSP
