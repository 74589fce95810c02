#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <juce_core/juce_core.h>

#include "PresetValues.h"

namespace vexildelay
{

// Every preset a MIDI program change can recall, ready for the audio thread: the factory
// presets first, then the user's ".vexil" files in PresetFolder's order (by name). Listing the folder,
// reading and parsing happen on the library's own thread (at once when it starts, when asked,
// and every two seconds), so that a recall inside the audio callback only copies numbers: no
// file access, no allocation, no lock. Nobody else ever waits on the folder unless it asks to
// with rescanAndWait: a slow or stalled folder (a network mount) holds up only that thread, and
// never the removal of the library: a scan that does not end at once is left to finish on its
// own, with everything it uses.
//
// One per process, shared by every processor through juce::SharedResourcePointer.
class PresetLibrary
{
public:
    // Program changes carry 0..127; files past what they can reach are not kept.
    static constexpr int kNumPrograms = 128;

    // A user preset's file name (inside the presets folder) as UTF-8, NUL-terminated; empty for
    // the factory presets. Fixed-size, so the audio thread can copy it.
    static constexpr int kMaxFileNameBytes = 1024;
    using FileName = std::array<char, kMaxFileNameBytes>;

    // The factory presets are recallable as soon as this returns; the folder is scanned on the
    // library's thread.
    PresetLibrary();
    // Returns within about 50 ms whatever the folder does.
    ~PresetLibrary();

    // Asks for a fresh scan, even when the listing looks unchanged (a save can rewrite a file
    // without changing its size or time). Returns at once.
    void requestRescan();

    // requestRescan() on the library of this process, if one exists (after a save).
    static void requestRescanOfLiveLibrary();

    // Asks for a fresh scan and waits until one that started after this call has finished.
    // False when none finished within `timeoutMs` (the folder is slow or stalled). For tools and
    // tests that need the folder's current contents; never for the audio thread, and never on a
    // path a host waits for (construction, prepareToPlay).
    bool rescanAndWait(int timeoutMs);

    // Audio thread safe: copies the values of `program` into `out`, and its file name into
    // `fileName` when given. False when no preset has that number, or its file could not be read
    // as a preset.
    bool getProgram(int program, PresetValues& out, FileName* fileName = nullptr) const noexcept;

    static juce::String toString(const FileName& fileName);

    // A user preset as program change `program` (5..127) reaches it: its file's name in the
    // presets folder (empty when too long to keep), and whether it could be read as a preset (a
    // recall of one that could not changes nothing).
    struct UserPreset
    {
        int program = 0;
        juce::String fileName;
        bool readable = false;
    };

    // Every user preset in program order, as of the latest scan. Not for the audio thread.
    std::vector<UserPreset> getUserPresets() const;

    // Grows whenever a scan publishes a new table: getUserPresets() can only differ after it has.
    juce::uint64 getGeneration() const noexcept;

    // For tests: called on the scan thread as each scan starts, in every library of the process;
    // it stands in for a folder that stalls. Empty to remove it.
    static void setScanHookForTesting(std::function<void()> hook);

private:
    struct Entry
    {
        bool valid = false;
        PresetValues values;
        FileName fileName {};
    };

    struct Table
    {
        std::array<Entry, kNumPrograms> entries {};
        int count = 0;
    };

    // Counts the calling thread in as a reader of the published table while it lives.
    class Reading;

    // Everything the scan thread uses. The thread holds it too, so a scan still stalled in the
    // folder when the library goes finishes on memory that is still there.
    struct Shared;
    std::shared_ptr<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE(PresetLibrary)
};

} // namespace vexildelay
