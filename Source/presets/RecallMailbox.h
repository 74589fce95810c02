#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "PresetLibrary.h"
#include "PresetValues.h"

namespace vexildelay
{

// A preset recall: its number (-1 for a record that is no program), its file name (empty for a
// factory preset), its place in the order recalls were asked for, the values it asks for and,
// once applied, the values the parameters took.
struct ProgramRecall
{
    int program = -1;
    PresetLibrary::FileName fileName {};
    std::uint64_t ticket = 0;
    PresetValues values;
    PresetValues landed;
};

// Hands the newest ProgramRecall from one thread to another (from the audio thread to whoever
// keeps the preset identity, or from a recall on another thread to the audio thread), without a
// lock or an allocation on either side: three slots, one owned by the writer, one by
// the reader, and one in between that they swap with single atomic exchanges (a triple buffer).
// One writer; readers must take turns.
class RecallMailbox
{
public:
    // Writer: the slot to fill, then post() it.
    ProgramRecall& slotToFill() noexcept { return slots[(size_t) back]; }
    void post() noexcept { back = middle.exchange(back | kFresh, std::memory_order_acq_rel) & kIndex; }

    // Reader: true, with `out` set to the newest recall, when one was posted since the last take.
    bool take(ProgramRecall& out) noexcept
    {
        if ((middle.load(std::memory_order_acquire) & kFresh) == 0)
            return false;
        front = middle.exchange(front, std::memory_order_acq_rel) & kIndex;
        out = slots[(size_t) front];
        return true;
    }

private:
    static constexpr int kIndex = 3;
    static constexpr int kFresh = 4;

    std::array<ProgramRecall, 3> slots {};
    std::atomic<int> middle { 1 };
    int back = 0;    // the writer's
    int front = 2;   // the reader's
};

} // namespace vexildelay
