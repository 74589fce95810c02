/*
 * Writes preset files into a test folder and checks which of them count as presets, in what order,
 * and which program number recalls each. PresetFolder::listPresetFiles gives the order, and the
 * tests compare it with what loadPresetByIndex or the shared PresetLibrary reaches after a rescan.
 * User files start at program 5, so the file at listing index i answers to program 5 + i, up to
 * program 127. Files are written before the rescan, since the expected numbers come from that
 * scan.
 */
#include "PresetFifo.h"
#include "PresetTestUtils.h"
#include "presets/PresetFolder.h"
#include "presets/PresetLibrary.h"

using namespace vexiltest;
using vexildelay::PresetData;
using vexildelay::PresetManager;

namespace PresetFolder = vexildelay::PresetFolder;

namespace
{
std::unique_ptr<VexilAudioProcessor> makeProcessor()
{
    return std::make_unique<VexilAudioProcessor>(); // about 54 MiB: never on the stack
}

std::unique_ptr<VexilAudioProcessor> makePreparedProcessor()
{
    auto processor = makeProcessor();
    processor->prepareToPlay(48000.0, 512);
    return processor;
}
} // namespace

TEST_F(PresetFolderTest, AFifoNamedLikeAPresetHangsNothingAndTakesNoProgramNumber)
{
    const PresetFifo fifo(folder.getChildFile("Pipe.vexil"));
    ASSERT_TRUE(fifo.exists());
    writeFile("Good.vexil", "{\"engineA\": {\"time\": 0.8}}");

    // Declared outside the block below, so the processor's destruction is guarded as well as its
    // calls: a thread still blocked on the FIFO would otherwise hold up the whole test run.
    FifoWatchdog watchdog(fifo, 10000);
    {
        auto processor = makePreparedProcessor();
        EXPECT_TRUE(processor->rescanUserPresets());

        processor->loadPresetByIndex(5);
        EXPECT_FLOAT_EQ(processor->getParameterValue("a_time"), 0.8f);
        // Moves the value away from 0.8, so that 0.5 surviving the next call shows that program 6
        // loaded nothing.
        processor->setParameterValue("a_time", 0.5f);
        processor->loadPresetByIndex(6);
        EXPECT_FLOAT_EQ(processor->getParameterValue("a_time"), 0.5f) << "the FIFO is not a preset";

        PresetData record;
        EXPECT_FALSE(PresetManager::loadFromFile(fifo.file, record));
        EXPECT_EQ(PresetFolder::listPresetFiles(folder).size(), 1);
    }
    EXPECT_FALSE(watchdog.stop()) << "something opened the FIFO and waited for a writer";
}

TEST_F(PresetFolderTest, ProgramChangesReachTheFirst123UserFilesOnly)
{
    // 124 files, each with its own slot A time; programs 5..127 number the first 123 of the listing.
    for (int k = 0; k < 124; ++k)
        writeFile("User" + juce::String(k) + ".vexil",
                  "{\"engineA\": {\"time\": " + juce::String(0.1 + 0.001 * k, 3) + "}}");
    auto processor = makeProcessor();
    ASSERT_TRUE(processor->rescanUserPresets());

    const auto listed = PresetFolder::listPresetFiles(folder);
    ASSERT_EQ(listed.size(), 124);
    // Reads the expected time through the plug-in's own loader, so both sides carry the same
    // text-to-float rounding. A file that failed to load would give the record default of 0.3,
    // outside the 0.100 to 0.223 written here.
    const auto timeIn = [](const juce::File& file) {
        PresetData record;
        PresetManager::loadFromFile(file, record);
        return record.engineA.time;
    };

    processor->loadPresetByIndex(5);
    EXPECT_FLOAT_EQ(processor->getParameterValue("a_time"), timeIn(listed[0]));
    processor->loadPresetByIndex(127);
    EXPECT_FLOAT_EQ(processor->getParameterValue("a_time"), timeIn(listed[122])) << "program 127 is the 123rd file";

    // 0.05 lies below every time in the files, so loading any of them for program 128 would show.
    processor->setParameterValue("a_time", 0.05f);
    processor->loadPresetByIndex(128);
    EXPECT_FLOAT_EQ(processor->getParameterValue("a_time"), 0.05f);
    for (int program = 5; program < 128; ++program)
    {
        processor->loadPresetByIndex(program);
        EXPECT_NE(processor->getParameterValue("a_time"), timeIn(listed[123])) << "the 124th file is not kept";
    }
}

TEST_F(PresetFolderTest, UserPresetsAreNumberedByFileNameCaseAsideAndNumbersByValue)
{
    // Written in an order of their own; the file system may list them in any other.
    const char* const written[] = { "echo 10.vexil", "My Echo.vexil", "Echo 2.vexil", "ambient.vexil",
                                    "Zeta.vexil",    "echo 1.vexil",  "Ambient Wash.vexil", "b.vexil" };
    for (const char* name : written)
        writeFile(name, "{\"name\": \"" + juce::String(name).upToFirstOccurrenceOf(".", false, false) + "\"}");

    const char* const expected[] = { "ambient.vexil", "Ambient Wash.vexil", "b.vexil", "echo 1.vexil",
                                     "Echo 2.vexil",  "echo 10.vexil",      "My Echo.vexil", "Zeta.vexil" };
    const auto listed = PresetFolder::listPresetFiles(folder);
    ASSERT_EQ(listed.size(), (int) std::size(expected));
    for (int i = 0; i < listed.size(); ++i)
        EXPECT_EQ(listed[i].getFileName(), expected[i]) << "program " << i + 5;

    // Saving another preset moves only those after it by name.
    writeFile("Aardvark.vexil", "{}");
    // The earlier listing is a snapshot, so the folder is listed again. With nine files Zeta.vexil
    // moves from index 7 to 8, which makes it program 13.
    const auto again = PresetFolder::listPresetFiles(folder);
    EXPECT_EQ(again[0].getFileName(), "Aardvark.vexil");
    EXPECT_EQ(again[1].getFileName(), "ambient.vexil");
    EXPECT_EQ(again[8].getFileName(), "Zeta.vexil");

    // The program numbers follow the same order.
    juce::SharedResourcePointer<vexildelay::PresetLibrary> library;
    ASSERT_TRUE(library->rescanAndWait(10000));
    const auto presets = library->getUserPresets();
    ASSERT_EQ(presets.size(), 9u);
    for (size_t i = 0; i < presets.size(); ++i)
    {
        EXPECT_EQ(presets[i].program, 5 + (int) i);
        EXPECT_EQ(presets[i].fileName, again[(int) i].getFileName());
    }
}
