/*
 * Drives the preset library directly, without a processor, through real files in the presets
 * folder. Records go to disk through PresetManager::saveToFile, a rescan takes them into the
 * library, and getProgram or getUserPresets reads them back, with user presets numbered from 5.
 * One test recalls from a second thread while the file keeps changing; the other compares the
 * library's list with the folder.
 */
#include <atomic>
#include <thread>

#include "PresetTestUtils.h"
#include "presets/PresetFolder.h"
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
        // One value in ten places: a recall that joined two versions of the file would show both
        // 0.25 and 0.75. Both are exact in binary, so the reader can compare with ==.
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
            // Engine A's values lead plain, so a SlotParam indexes them directly; the master level
            // follows both slots' blocks, two places further on.
            bool same = values.plain[2 * ids::kNumSlotParams + 2] == first; // master level
            for (auto f : fields)
                same = same && values.plain[(size_t) f] == first;
            if (! same)
                ++mixed;
        }
    });

    // The file holds 0.25 at the start, so beginning with 0.75 makes every save change the
    // content.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(PresetManager::saveToFile(presetWith(i % 2 == 0 ? 0.75f : 0.25f), file)); // asks for a rescan
    done = true;
    audio.join();

    // Without at least one successful recall the zero below would prove nothing.
    EXPECT_GT(recalls.load(), 0);
    EXPECT_EQ(mixed.load(), 0);
}

TEST_F(PresetFolderTest, TheUserPresetsAreListedByTheProgramThatReachesThem)
{
    juce::SharedResourcePointer<vexildelay::PresetLibrary> library;
    ASSERT_TRUE(library->rescanAndWait(10000));
    EXPECT_TRUE(library->getUserPresets().empty());

    for (const char* name : { "Alpha.vexil", "Beta.vexil", "Gamma.vexil" })
        ASSERT_TRUE(PresetManager::saveToFile(PresetData(), folder.getChildFile(name)));
    ASSERT_TRUE(folder.getChildFile("Broken.vexil").replaceWithText("not a preset"));
    const auto before = library->getGeneration();
    ASSERT_TRUE(library->rescanAndWait(10000));
    EXPECT_GT(library->getGeneration(), before);

    // In the folder's listing order, numbered from 5 on, as the recall by number takes them.
    const auto files = vexildelay::PresetFolder::listPresetFiles(folder);
    const auto presets = library->getUserPresets();
    ASSERT_EQ((int) presets.size(), files.size());
    for (int i = 0; i < files.size(); ++i)
    {
        const auto& p = presets[(size_t) i];
        EXPECT_EQ(p.program, 5 + i);
        EXPECT_EQ(p.fileName, files[i].getFileName());
        EXPECT_EQ(p.readable, p.fileName != "Broken.vexil") << p.fileName;
        vexildelay::PresetValues values;
        vexildelay::PresetLibrary::FileName recalled {};
        // An unreadable file still uses up a number: listed as Alpha, Beta, Broken, Gamma, they
        // are 5 to 8, and program 7 recalls nothing.
        EXPECT_EQ(library->getProgram(p.program, values, &recalled), p.readable) << p.fileName;
        if (p.readable)
        {
            EXPECT_EQ(vexildelay::PresetLibrary::toString(recalled), p.fileName);
        }
    }

    // A deleted file leaves the list with the next scan.
    ASSERT_TRUE(folder.getChildFile("Beta.vexil").deleteFile());
    ASSERT_TRUE(library->rescanAndWait(10000));
    juce::StringArray names;
    for (const auto& p : library->getUserPresets())
        names.add(p.fileName);
    // Sorted so the comparison does not depend on the folder's listing order.
    names.sort(false);
    EXPECT_EQ(names, juce::StringArray({ "Alpha.vexil", "Broken.vexil", "Gamma.vexil" }));
}
