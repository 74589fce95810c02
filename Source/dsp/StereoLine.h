#pragma once

#include <cstdint>

#include "DelayLine.h"
#include "DspMath.h"

namespace QueltCore_DSP
{

// The left and right lines every algorithm carries, with the two ways they are written. Both
// lines always move together.
struct StereoLine
{
    Line channel[2];

    void Clear() noexcept
    {
        channel[0].Clear();
        channel[1].Clear();
    }

    // Both lines forgotten a chunk at a time (see DelayLine::Forget).
    void Forget() noexcept
    {
        channel[0].Forget();
        channel[1].Forget();
    }

    std::size_t ForgetSome(std::size_t budget) noexcept { return channel[1].ForgetSome(channel[0].ForgetSome(budget)); }

    bool Forgetting() const noexcept { return channel[0].Forgetting() || channel[1].Forgetting(); }

    // Lines that stopped being pushed while `source` took what they would have taken (see
    // DelayLine::Resume).
    std::uint64_t Pushes() const noexcept { return channel[0].Pushes(); }

    void Resume(const StereoLine& source, std::uint64_t stoppedAt, std::uint64_t now) noexcept
    {
        channel[0].Resume(source.channel[0], stoppedAt, now);
        channel[1].Resume(source.channel[1], stoppedAt, now);
    }

    // Each channel copies up to `budget` samples.
    void FillSome(std::size_t budget, std::uint64_t now) noexcept
    {
        channel[0].FillSome(budget, now);
        channel[1].FillSome(budget, now);
    }

    bool Borrowing() const noexcept { return channel[0].Borrowing() || channel[1].Borrowing(); }

    // Forgetting lines that are not pushed and whose every sample still to be read lies in
    // another line: only the count runs (see DelayLine::ForgetUnpushed).
    void ForgetUnpushed(std::uint64_t now) noexcept
    {
        channel[0].ForgetUnpushed(now);
        channel[1].ForgetUnpushed(now);
    }

    std::size_t CountForgotten(std::size_t budget, std::uint64_t now) noexcept
    {
        return channel[1].CountForgotten(channel[0].CountForgotten(budget, now), now);
    }

    // An inaudible algorithm keeps its lines current with the raw input.
    void PushRaw(float inL, float inR) noexcept { Line::PushPair(channel[0], channel[1], inL, inR); }

    // Input plus feedback, crossed over when ping-pong is on, bounded by the write clamp.
    void PushWithFeedback(float inL, float inR, const float (&fb)[2], bool pingPong) noexcept
    {
        const int p = pingPong ? 1 : 0;
        PushRaw(WriteClamp(inL + fb[p]), WriteClamp(inR + fb[1 - p]));
    }
};

} // namespace QueltCore_DSP
