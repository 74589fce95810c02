#include <atomic>
#include <thread>

#include "PresetTestUtils.h"
#include "presets/PresetLibrary.h"

using namespace vexiltest;
using vexildelay::PresetData;
using vexildelay::PresetManager;

TEST_F(PresetFolderTest, ARecallDuringARescanSeesOneWholePresetNeverAMix)
{
    juce::SharedResourcePointer<vexildelay::PresetLibrary> library;
    const auto file = folder.getChildFile("Flip.vexil");
    const auto presetWith = [](float x) {
        PresetData p;
        auto& a = p.engineA;
        a.time = a.feedback = a.mod_rate = a.mod_depth = a.wet = a.dry = a.tone = a.tail = a.pan = x;
        p.masterLevel = x;
        return p;
    };
    ASSERT_TRUE(PresetManager::saveToFile(presetWith(0.25f), file));
    ASSERT_TRUE(library->rescanAndWait(10000));

    // The audio thread's side: recall over and over while the file is rewritten and rescanned.
    std::atomic<bool> done { false };
    std::atomic<int> recalls { 0 }, mixed { 0 };
    std::thread audio([&] {
        namespace ids = vexildelay::ParamIds;
        const ids::SlotParam fields[] = { ids::time, ids::feedback, ids::modRate, ids::modDepth, ids::wet,
                                          ids::dry, ids::tone, ids::tail, ids::pan };
        while (! done.load())
        {
            vexildelay::PresetValues values;
            if (! library->getProgram(5, values))
                continue;
            ++recalls;
            const float first = values.plain[ids::time];
            bool same = values.plain[2 * ids::kNumSlotParams + 2] == first; // master level
            for (auto f : fields)
                same = same && values.plain[(size_t) f] == first;
            if (! same)
                ++mixed;
        }
    });

    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(PresetManager::saveToFile(presetWith(i % 2 == 0 ? 0.75f : 0.25f), file)); // asks for a rescan
    done = true;
    audio.join();

    EXPECT_GT(recalls.load(), 0);
    EXPECT_EQ(mixed.load(), 0);
}
