#include "PresetLibrary.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <dlfcn.h>

#include "PresetFolder.h"
#include "PresetManager.h"

namespace vexildelay
{
namespace
{
constexpr int kRescanIntervalMs = 2000;
// How long removing the library waits for a scan to see that it should stop.
constexpr auto kStopWait = std::chrono::milliseconds(50);

std::mutex liveLibraryLock;
PresetLibrary* liveLibrary = nullptr;

std::mutex scanHookLock;
std::function<void()> scanHook;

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

// A host may unload the plug-in's module once its last instance is gone; a scan left running
// would then run code that is no longer there. Keeps this module loaded for the process's life.
void keepThisModuleLoaded()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(&keepThisModuleLoaded), &info) != 0 && info.dli_fname != nullptr)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
} // namespace

struct PresetLibrary::Shared
{
    std::vector<Entry> factoryEntries;

    // Double buffer: the audio thread reads tables[published] and counts itself in readers[]
    // while it copies; the writer (the constructor, then only the scan thread) fills the other
    // table once no reader is left in it, then flips `published`.
    std::array<Table, 2> tables;
    std::atomic<int> published { 0 };
    mutable std::array<std::atomic<int>, 2> readers {};
    std::atomic<juce::uint64> generation { 0 };
    juce::String lastListing;   // the scan thread's own

    // Scan requests: each one numbered; a scan takes every request made before it starts.
    std::mutex requestLock;
    std::condition_variable wakeUp;        // a request, or the library is going
    std::condition_variable scanFinished;  // a scan ended, or the thread did
    juce::uint64 requested = 0;
    juce::uint64 finished = 0;
    bool forceNextScan = false;
    std::atomic<bool> exitRequested { false };
    bool threadDone = false;

    void run();
    void scan(bool force);
    void publish(const std::vector<Entry>& userEntries);
};

PresetLibrary::PresetLibrary() : shared(std::make_shared<Shared>())
{
    for (const auto& preset : PresetManager::getFactoryPresets())
        shared->factoryEntries.push_back({ true, toPresetValues(preset), {} });
    jassert((int) shared->factoryEntries.size() < kNumPrograms);

    shared->publish({});
    {
        const std::lock_guard<std::mutex> lock(liveLibraryLock);
        if (liveLibrary == nullptr)
            liveLibrary = this;
    }
    shared->requested = 1;   // the first scan, which the thread starts with
    std::thread([state = shared] {
        juce::Thread::setCurrentThreadName("VexilPresetScanThread");
        state->run();
        {
            const std::lock_guard<std::mutex> lock(state->requestLock);
            state->threadDone = true;
        }
        state->scanFinished.notify_all();
    }).detach();
}

PresetLibrary::~PresetLibrary()
{
    {
        const std::lock_guard<std::mutex> lock(liveLibraryLock);
        if (liveLibrary == this)
            liveLibrary = nullptr;
    }

    std::unique_lock<std::mutex> lock(shared->requestLock);
    shared->exitRequested = true;
    shared->wakeUp.notify_all();
    // A scan stalled in the folder (a network mount that stopped answering) keeps the shared
    // state alive and ends on its own; nobody waits for it.
    if (! shared->scanFinished.wait_for(lock, kStopWait, [this] { return shared->threadDone; }))
        keepThisModuleLoaded();
}

void PresetLibrary::setScanHookForTesting(std::function<void()> hook)
{
    const std::lock_guard<std::mutex> lock(scanHookLock);
    scanHook = std::move(hook);
}

juce::uint64 PresetLibrary::getGeneration() const noexcept
{
    return shared->generation.load(std::memory_order_acquire);
}

void PresetLibrary::requestRescan()
{
    {
        const std::lock_guard<std::mutex> lock(shared->requestLock);
        ++shared->requested;
        shared->forceNextScan = true;
    }
    shared->wakeUp.notify_all();
}

void PresetLibrary::requestRescanOfLiveLibrary()
{
    const std::lock_guard<std::mutex> lock(liveLibraryLock);
    if (liveLibrary != nullptr)
        liveLibrary->requestRescan();
}

bool PresetLibrary::rescanAndWait(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(shared->requestLock);
    const auto mine = ++shared->requested;
    shared->forceNextScan = true;
    shared->wakeUp.notify_all();
    return shared->scanFinished.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                         [this, mine] { return shared->finished >= mine; });
}

void PresetLibrary::Shared::run()
{
    while (! exitRequested.load())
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

        {
            std::unique_lock<std::mutex> lock(requestLock);
            finished = std::max(finished, taken);
            scanFinished.notify_all();
            wakeUp.wait_for(lock, std::chrono::milliseconds(kRescanIntervalMs),
                            [this] { return exitRequested.load() || requested > finished; });
        }
    }
}

void PresetLibrary::Shared::scan(bool force)
{
    std::function<void()> hook;
    {
        const std::lock_guard<std::mutex> lock(scanHookLock);
        hook = scanHook;
    }
    if (hook)
        hook();
    if (exitRequested.load())
        return;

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
        if (exitRequested.load())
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

void PresetLibrary::Shared::publish(const std::vector<Entry>& userEntries)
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
    explicit Reading(const Shared& s) noexcept : state(s)
    {
        // Count in on the published table, then check it is still the published one: a writer
        // that flips in between may already have looked at our counter, so step back out and
        // retry.
        for (;;)
        {
            current = state.published.load();
            state.readers[(size_t) current].fetch_add(1);
            if (state.published.load() == current)
                break;
            state.readers[(size_t) current].fetch_sub(1);
        }
    }

    ~Reading() { state.readers[(size_t) current].fetch_sub(1); }

    const Table& table() const noexcept { return state.tables[(size_t) current]; }

private:
    const Shared& state;
    int current = 0;

    JUCE_DECLARE_NON_COPYABLE(Reading)
};

bool PresetLibrary::getProgram(int program, PresetValues& out, FileName* fileName) const noexcept
{
    const Reading reading(*shared);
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
    const Reading reading(*shared);
    const auto& table = reading.table();
    for (int program = (int) shared->factoryEntries.size(); program < table.count; ++program)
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
