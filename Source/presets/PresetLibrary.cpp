#include "PresetLibrary.h"

#include <filesystem>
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
} // namespace

PresetLibrary::PresetLibrary() : juce::Thread("VexilPresetScanThread")
{
    for (const auto& preset : PresetManager::getFactoryPresets())
        factoryEntries.push_back({ true, toPresetValues(preset) });
    jassert((int) factoryEntries.size() < kNumPrograms);

    rescan();
    {
        const std::lock_guard<std::mutex> lock(liveLibraryLock);
        if (liveLibrary == nullptr)
            liveLibrary = this;
    }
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

void PresetLibrary::rescanLiveLibrary()
{
    const std::lock_guard<std::mutex> lock(liveLibraryLock);
    if (liveLibrary != nullptr)
    {
        // A save can rewrite a file without changing anything the listing shows.
        {
            const std::lock_guard<std::mutex> writer(liveLibrary->writerLock);
            liveLibrary->lastListing.clear();
        }
        liveLibrary->rescan();
    }
}

void PresetLibrary::run()
{
    while (! threadShouldExit())
    {
        wait(kRescanIntervalMs);
        if (! threadShouldExit())
            rescan();
    }
}

void PresetLibrary::rescan()
{
    const std::lock_guard<std::mutex> lock(writerLock);

    auto files = PresetFolder::listPresetFiles(PresetFolder::location());
    const int room = kNumPrograms - (int) factoryEntries.size();
    if (files.size() > room)
        files.removeRange(room, files.size() - room);

    auto listing = describeListing(files);
    if (listing.isEmpty())
        listing = "(no user presets)"; // tells an empty folder apart from "never scanned"
    if (listing == lastListing)
        return;

    std::vector<Entry> userEntries;
    for (const auto& file : files)
    {
        PresetData preset; // a fresh record: keys missing from the file mean the record defaults
        Entry entry;
        entry.valid = PresetManager::loadFromFile(file, preset);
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
}

bool PresetLibrary::getProgram(int program, PresetValues& out) const noexcept
{
    // Count in on the published table, then check it is still the published one: a writer that
    // flips in between may already have looked at our counter, so step back out and retry.
    int current = 0;
    for (;;)
    {
        current = published.load();
        readers[(size_t) current].fetch_add(1);
        if (published.load() == current)
            break;
        readers[(size_t) current].fetch_sub(1);
    }

    const auto& table = tables[(size_t) current];
    const bool found = program >= 0 && program < table.count && table.entries[(size_t) program].valid;
    if (found)
        out = table.entries[(size_t) program].values;

    readers[(size_t) current].fetch_sub(1);
    return found;
}

} // namespace vexildelay
