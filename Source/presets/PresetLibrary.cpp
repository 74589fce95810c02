#include "PresetLibrary.h"

#include <algorithm>
#include <filesystem>
#include <vector>
#include <thread>

#include "PresetFolder.h"
#include "PresetManager.h"

namespace vexildelay
{
namespace
{
constexpr int kRescanIntervalMs = 2000;

std::mutex liveLibraryLock;
PresetLibrary* liveLibrary = nullptr;

// What identifies the folder's contents for change detection: names in listing order, sizes and
// modification times to the nanosecond (JUCE reports whole seconds on Linux, too coarse for a
// file rewritten twice in a second).
juce::String describeListing(const juce::Array<juce::File>& files)
{
    juce::String listing;
    for (const auto& file : files)
    {
        std::error_code error;
        const auto path = std::filesystem::path(file.getFullPathName().toStdString());
        const auto modified = std::filesystem::last_write_time(path, error).time_since_epoch().count();
        listing << file.getFullPathName() << '\n' << file.getSize() << ' ' << (juce::int64) modified << '\n';
    }
    return listing;
}

// False when the name does not fit; such a file is left out rather than shown under a cut name.
bool copyName(const juce::String& name, PresetLibrary::FileName& out)
{
    const auto bytes = name.getNumBytesAsUTF8();
    if (bytes >= out.size())
        return false;
    std::fill(out.begin(), out.end(), '\0');
    std::copy_n(name.toRawUTF8(), bytes, out.begin());
    return true;
}
} // namespace

PresetLibrary::PresetLibrary() : juce::Thread("VexilPresetScanThread")
{
    for (const auto& preset : PresetManager::getFactoryPresets())
        factoryEntries.push_back({ true, toPresetValues(preset), {} });
    jassert((int) factoryEntries.size() < kNumPrograms);

    publish({});
    {
        const std::lock_guard<std::mutex> lock(liveLibraryLock);
        if (liveLibrary == nullptr)
            liveLibrary = this;
    }
    requested = 1;   // the first scan, which the thread starts with
    startThread();
}

PresetLibrary::~PresetLibrary()
{
    {
        const std::lock_guard<std::mutex> lock(liveLibraryLock);
        if (liveLibrary == this)
            liveLibrary = nullptr;
    }
    signalThreadShouldExit();
    notify();
    stopThread(10000);
}

void PresetLibrary::requestRescan()
{
    {
        const std::lock_guard<std::mutex> lock(requestLock);
        ++requested;
        forceNextScan = true;
    }
    notify();
}

void PresetLibrary::requestRescanOfLiveLibrary()
{
    const std::lock_guard<std::mutex> lock(liveLibraryLock);
    if (liveLibrary != nullptr)
        liveLibrary->requestRescan();
}

bool PresetLibrary::rescanAndWait(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(requestLock);
    const auto mine = ++requested;
    forceNextScan = true;
    lock.unlock();
    notify();

    lock.lock();
    return scanFinished.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this, mine] { return finished >= mine; });
}

void PresetLibrary::run()
{
    while (! threadShouldExit())
    {
        juce::uint64 taken = 0;
        bool force = false;
        {
            const std::lock_guard<std::mutex> lock(requestLock);
            taken = requested;
            force = forceNextScan;
            forceNextScan = false;
        }

        scan(force);

        bool more = false;
        {
            const std::lock_guard<std::mutex> lock(requestLock);
            finished = std::max(finished, taken);
            more = requested > finished;
        }
        scanFinished.notify_all();

        if (! more)
            wait(kRescanIntervalMs);
    }
}

void PresetLibrary::scan(bool force)
{
    auto files = PresetFolder::listPresetFiles(PresetFolder::location());
    const int room = kNumPrograms - (int) factoryEntries.size();
    if (files.size() > room)
        files.removeRange(room, files.size() - room);

    auto listing = describeListing(files);
    if (listing.isEmpty())
        listing = "(no user presets)"; // tells an empty folder apart from "never scanned"
    if (listing == lastListing && ! force)
        return;

    std::vector<Entry> userEntries;
    for (const auto& file : files)
    {
        if (threadShouldExit())
            return;
        PresetData preset; // a fresh record: keys missing from the file mean the record defaults
        Entry entry;
        entry.valid = copyName(file.getFileName(), entry.fileName) && PresetManager::loadFromFile(file, preset);
        if (entry.valid)
            entry.values = toPresetValues(preset);
        userEntries.push_back(entry);
    }

    publish(userEntries);
    lastListing = listing;
}

void PresetLibrary::publish(const std::vector<Entry>& userEntries)
{
    const int back = 1 - published.load();
    while (readers[(size_t) back].load() != 0) // a reader that saw this table before the last flip
        std::this_thread::yield();

    auto& table = tables[(size_t) back];
    table.count = 0;
    for (const auto& entry : factoryEntries)
        table.entries[(size_t) table.count++] = entry;
    for (const auto& entry : userEntries)
        table.entries[(size_t) table.count++] = entry;

    published.store(back);
    generation.fetch_add(1, std::memory_order_acq_rel);
}

class PresetLibrary::Reading
{
public:
    explicit Reading(const PresetLibrary& lib) noexcept : library(lib)
    {
        // Count in on the published table, then check it is still the published one: a writer
        // that flips in between may already have looked at our counter, so step back out and
        // retry.
        for (;;)
        {
            current = library.published.load();
            library.readers[(size_t) current].fetch_add(1);
            if (library.published.load() == current)
                break;
            library.readers[(size_t) current].fetch_sub(1);
        }
    }

    ~Reading() { library.readers[(size_t) current].fetch_sub(1); }

    const Table& table() const noexcept { return library.tables[(size_t) current]; }

private:
    const PresetLibrary& library;
    int current = 0;

    JUCE_DECLARE_NON_COPYABLE(Reading)
};

bool PresetLibrary::getProgram(int program, PresetValues& out, FileName* fileName) const noexcept
{
    const Reading reading(*this);
    const auto& table = reading.table();
    const bool found = program >= 0 && program < table.count && table.entries[(size_t) program].valid;
    if (found)
    {
        out = table.entries[(size_t) program].values;
        if (fileName != nullptr)
            *fileName = table.entries[(size_t) program].fileName;
    }
    return found;
}

std::vector<PresetLibrary::UserPreset> PresetLibrary::getUserPresets() const
{
    // The scan thread waits for this reader before it reuses the table; it is never the audio
    // thread, so the copying may allocate.
    std::vector<UserPreset> presets;
    const Reading reading(*this);
    const auto& table = reading.table();
    for (int program = (int) factoryEntries.size(); program < table.count; ++program)
    {
        const auto& entry = table.entries[(size_t) program];
        presets.push_back({ program, toString(entry.fileName), entry.valid });
    }
    return presets;
}

juce::String PresetLibrary::toString(const FileName& fileName)
{
    const auto end = std::find(fileName.begin(), fileName.end(), '\0');
    return juce::String::fromUTF8(fileName.data(), (int) (end - fileName.begin()));
}

} // namespace vexildelay
