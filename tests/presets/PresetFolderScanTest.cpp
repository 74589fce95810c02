#include "PresetFifo.h"
#include "PresetTestUtils.h"
#include "presets/PresetFolder.h"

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

    FifoWatchdog watchdog(fifo, 10000);
    {
        auto processor = makePreparedProcessor();
        EXPECT_TRUE(processor->rescanUserPresets());

        processor->loadPresetByIndex(5);
        EXPECT_FLOAT_EQ(processor->getParameterValue("a_time"), 0.8f);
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
    const auto timeIn = [](const juce::File& file) {
        PresetData record;
        PresetManager::loadFromFile(file, record);
        return record.engineA.time;
    };

    processor->loadPresetByIndex(5);
    EXPECT_FLOAT_EQ(processor->getParameterValue("a_time"), timeIn(listed[0]));
    processor->loadPresetByIndex(127);
    EXPECT_FLOAT_EQ(processor->getParameterValue("a_time"), timeIn(listed[122])) << "program 127 is the 123rd file";

    processor->setParameterValue("a_time", 0.05f);
    processor->loadPresetByIndex(128);
    EXPECT_FLOAT_EQ(processor->getParameterValue("a_time"), 0.05f);
    for (int program = 5; program < 128; ++program)
    {
        processor->loadPresetByIndex(program);
        EXPECT_NE(processor->getParameterValue("a_time"), timeIn(listed[123])) << "the 124th file is not kept";
    }
}
