#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "dsp/DelayLine.h"

using QueltCore_DSP::kLineLength;
using QueltCore_DSP::Line;

namespace
{
constexpr std::size_t kBudget = 164;   // what the host copies per sample at 48 kHz
constexpr std::size_t kLongest = kLineLength - 2;   // the longest delay a Hermite read reaches

// What the record takes (the raw input) and what the line takes while it is pushed itself: never
// equal, so a sample read from the wrong line shows.
float raw(std::uint64_t n) { return 0.001f * static_cast<float>(n % 1009) - 0.5f; }
float own(std::uint64_t n) { return 3.0f + 0.002f * static_cast<float>(n % 997); }

// Three lines in step: the record, a line that pauses while the record takes its input and
// resumes from it, and a line pushed all along with what the pausing line should hold.
struct Lines
{
    std::unique_ptr<Line> record = std::make_unique<Line>();
    std::unique_ptr<Line> sharing = std::make_unique<Line>();
    std::unique_ptr<Line> reference = std::make_unique<Line>();
    bool pushed = true;
    std::uint64_t stoppedAt = 0;

    void Pause()
    {
        pushed = false;
        stoppedAt = record->Pushes();
    }

    void Resume()
    {
        pushed = true;
        sharing->Resume(*record, stoppedAt, record->Pushes());
    }

    // One sample, as the host runs it: every line pushed, then a chunk copied over.
    void Step()
    {
        const std::uint64_t n = record->Pushes();
        record->Push(raw(n));
        reference->Push(pushed ? own(n) : raw(n));
        if (pushed)
            sharing->Push(own(n));
        sharing->FillSome(kBudget, record->Pushes());
    }

    ::testing::AssertionResult SameAt(std::size_t d) const
    {
        const float a = sharing->ReadInteger(d), b = reference->ReadInteger(d);
        if (a == b)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "delay " << d << " at push " << record->Pushes() << ": " << a
                                             << " instead of " << b;
    }

    ::testing::AssertionResult SameEverywhere() const
    {
        for (std::size_t d = 1; d <= kLongest; ++d)
            if (auto same = SameAt(d); ! same)
                return same;
        return ::testing::AssertionSuccess();
    }
};
} // namespace

// Pauses shorter than the copy, longer than a line, during a copy still running, and many in a
// row: every read, exact or between samples, finds what a line pushed all along would hold.
TEST(DelayLineSharing, AResumedLineReadsWhatALinePushedAllAlongHolds)
{
    Lines lines;
    struct Segment
    {
        std::size_t played, paused;
    };
    const Segment schedule[] = {
        { 5000, 3000 },                // back before the copy of a short pause is due
        { 100, kLineLength + 5000 },   // away for longer than a line
        { 50, 30 },                    // away again while the whole line is still being copied
        { 2000, 10 },
        { 10, 1 },
        { 1, 1 },
        { 3, 5000 },
        { 3000, 0 },
    };

    std::uint64_t resumedAt = 0, pausedFor = 0;
    for (const auto& segment : schedule)
    {
        for (std::size_t i = 0; i < segment.played; ++i)
        {
            lines.Step();
            // Around the seams between what was pushed, what was missed and what came before,
            // and a few delays anywhere.
            const std::uint64_t since = lines.record->Pushes() - resumedAt;
            for (std::uint64_t seam : { since, since + pausedFor })
            {
                for (std::uint64_t d = seam > 3 ? seam - 3 : 1; d <= seam + 3 && d <= kLongest; ++d)
                {
                    ASSERT_TRUE(lines.SameAt(static_cast<std::size_t>(d)));
                    const float between = static_cast<float>(d) + 0.37f;
                    if (between >= QueltCore_DSP::kMinReadDelay && between <= QueltCore_DSP::kMaxReadDelay)
                    {
                        ASSERT_EQ(lines.sharing->ReadHermite(between), lines.reference->ReadHermite(between))
                            << "delay " << between;
                    }
                }
            }
            for (std::size_t d : { 4, 97, 1234, 65537, 200000, 393000 })
                ASSERT_TRUE(lines.SameAt(d));
        }
        ASSERT_TRUE(lines.SameEverywhere());
        if (segment.paused == 0)
            break;

        lines.Pause();
        for (std::size_t i = 0; i < segment.paused; ++i)
            lines.Step();
        lines.Resume();
        resumedAt = lines.record->Pushes();
        pausedFor = segment.paused;
        ASSERT_TRUE(lines.SameEverywhere());
    }
    EXPECT_FALSE(lines.sharing->Borrowing());
}

// Taking up again copies nothing at once; the rest follows a budget at a time.
TEST(DelayLineSharing, ResumingCopiesNothingAtOnceAndTheRestABudgetAtATime)
{
    Lines lines;
    lines.Step();
    lines.Pause();
    for (std::size_t i = 0; i < kLineLength + 10; ++i)
        lines.record->Push(raw(i));
    const std::vector<float> before(lines.sharing->buffer.begin(), lines.sharing->buffer.end());

    lines.sharing->Resume(*lines.record, lines.stoppedAt, lines.record->Pushes());
    EXPECT_TRUE(lines.sharing->Borrowing());
    EXPECT_EQ(std::memcmp(before.data(), lines.sharing->buffer.data(), before.size() * sizeof(float)), 0);

    // A whole line is kLineLength - 1 readable samples.
    const std::size_t steps = (kLineLength - 1 + kBudget - 1) / kBudget;
    for (std::size_t i = 0; i + 1 < steps; ++i)
        lines.sharing->FillSome(kBudget, lines.record->Pushes());
    EXPECT_TRUE(lines.sharing->Borrowing());
    lines.sharing->FillSome(kBudget, lines.record->Pushes());
    EXPECT_FALSE(lines.sharing->Borrowing());
}

// A line that is only counted while forgetting takes exactly as long as one really cleared.
TEST(DelayLineSharing, ForgettingAnUnpushedLineTakesAsLongAsClearingAPushedOne)
{
    auto pushedLine = std::make_unique<Line>();
    auto unpushed = std::make_unique<Line>();
    for (std::uint64_t n = 0; n < 1000; ++n)
        pushedLine->Push(raw(n));

    pushedLine->Forget();
    unpushed->ForgetUnpushed(pushedLine->Pushes());
    for (int step = 0; pushedLine->Forgetting(); ++step)
    {
        // Some steps come without a push, as when a slot idles while it forgets.
        if (step % 3 != 2)
            pushedLine->Push(raw(static_cast<std::uint64_t>(step)));
        const std::size_t budget = 5000 + static_cast<std::size_t>(step % 7) * 100;
        ASSERT_EQ(unpushed->CountForgotten(budget, pushedLine->Pushes()), pushedLine->ForgetSome(budget)) << step;
        ASSERT_EQ(unpushed->Forgetting(), pushedLine->Forgetting()) << step;
    }
}
