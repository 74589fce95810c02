// Removing the last plug-in instance while the presets folder does not answer (a network mount
// gone quiet): the host gets control back at once, and the stalled scan ends later on its own.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "PluginProcessor.h"
#include "presets/PresetLibrary.h"

namespace
{
// A folder that stalls every scan until released; shared with the scans, which may outlive the
// test's own variables.
struct StalledFolder
{
    std::mutex lock;
    std::condition_variable changed;
    int scansWaiting = 0;
    int scansReleased = 0;
    bool released = false;

    void stall()
    {
        std::unique_lock<std::mutex> l(lock);
        ++scansWaiting;
        changed.notify_all();
        changed.wait(l, [this] { return released; });
        ++scansReleased;
        changed.notify_all();
    }

    template <typename Predicate>
    bool waitFor(Predicate done)
    {
        std::unique_lock<std::mutex> l(lock);
        return changed.wait_for(l, std::chrono::seconds(10), [&] { return done(*this); });
    }
};
} // namespace

TEST(PresetLibraryShutdown, RemovingTheLastInstanceNeverWaitsForAStalledFolder)
{
    const auto folder = std::make_shared<StalledFolder>();
    vexildelay::PresetLibrary::setScanHookForTesting([folder] { folder->stall(); });

    auto processor = std::make_unique<VexilAudioProcessor>();   // the process's only instance
    ASSERT_TRUE(folder->waitFor([](StalledFolder& f) { return f.scansWaiting >= 1; }));
    processor->loadPresetByIndex(1);   // factory presets need no folder
    EXPECT_EQ(processor->getParameterValue("a_algo"), 3.0f);

    const auto start = std::chrono::steady_clock::now();
    processor.reset();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(1000)) << "the host waited for the folder";

    // The folder answers again: the abandoned scan ends without touching what was removed.
    vexildelay::PresetLibrary::setScanHookForTesting({});
    {
        const std::lock_guard<std::mutex> l(folder->lock);
        folder->released = true;
    }
    folder->changed.notify_all();
    EXPECT_TRUE(folder->waitFor([](StalledFolder& f) { return f.scansReleased == f.scansWaiting; }));

    // A new instance scans as usual.
    auto next = std::make_unique<VexilAudioProcessor>();
    EXPECT_TRUE(next->rescanUserPresets(5000));
}
