#pragma once

#include <array>
#include <atomic>
#include <mutex>

#include <juce_core/juce_core.h>

#include "PresetValues.h"

namespace vexildelay
{

// Every preset a MIDI program change can recall, ready for the audio thread: the factory
// presets first, then the user's ".vexil" files in folder-listing order. Listing the folder,
// reading and parsing happen here, off the audio thread (on construction, on rescan(), after a
// save through PresetManager and every two seconds on a background thread), so that a recall
// inside the audio callback only copies numbers: no file access, no allocation, no lock.
//
// One per process, shared by every processor through juce::SharedResourcePointer.
class PresetLibrary : private juce::Thread
{
public:
    // Program changes carry 0..127; files past what they can reach are not kept.
    static constexpr int kNumPrograms = 128;

    PresetLibrary();
    ~PresetLibrary() override;

    // Lists and parses the presets folder now when its contents changed since the last scan.
    // Any thread but the audio thread.
    void rescan();

    // rescan() on the library of this process, if one exists (after a save).
    static void rescanLiveLibrary();

    // Audio thread safe: copies the values of `program` into `out`. False when no preset has
    // that number, or its file could not be read as a preset.
    bool getProgram(int program, PresetValues& out) const noexcept;

private:
    struct Entry
    {
        bool valid = false;
        PresetValues values;
    };

    struct Table
    {
        std::array<Entry, kNumPrograms> entries {};
        int count = 0;
    };

    void run() override;
    void publish(const std::vector<Entry>& userEntries);

    std::vector<Entry> factoryEntries;

    // Double buffer: the audio thread reads tables[published] and counts itself in readers[]
    // while it copies; a writer fills the other table once no reader is left in it, then flips
    // `published`. Only writers take writerLock.
    std::array<Table, 2> tables;
    std::atomic<int> published { 0 };
    mutable std::array<std::atomic<int>, 2> readers {};
    std::mutex writerLock;
    juce::String lastListing;

    JUCE_DECLARE_NON_COPYABLE(PresetLibrary)
};

} // namespace vexildelay
