/*
 * Checks that a preset can be reached by the host's program number, by recallProgram or by a MIDI
 * program change with the same result. Each comparison starts two processors from the same distant
 * sound, recalls the same number by two paths and compares parameters, preset source and current
 * program. User presets sit behind the factory ones, so their numbers depend on what the presets
 * folder holds.
 */
#include <gtest/gtest.h>

#include "ParameterProbes.h"
#include "ProcessorTestUtils.h"
#include "presets/PresetManager.h"

// The factory presets as the host's programs, and a recall by number from outside the audio
// thread: each lands exactly where the program change of that number lands.
using namespace vexiltest;
using vexildelay::PresetManager;
using Kind = vexildelay::PresetSource::Kind;

namespace
{


// A sound far from every preset, so that each recall visibly moves every parameter it covers
// (listening on every MIDI channel still).
std::unique_ptr<VexilAudioProcessor> awayFromThePresets()
{
    auto p = makeProcessor();
    // Values above the middle go to 0.1 and the others to 0.9, so each parameter moves by at least
    // 0.4 of its range.
    for (auto* param : p->getParameters())
        if (param != p->apvts.getParameter("midi_channel"))
            param->setValueNotifyingHost(param->getValue() > 0.5f ? 0.1f : 0.9f);
    return p;
}
} // namespace

TEST(HostPrograms, TheFiveFactoryPresetsAreThePrograms)
{
    auto p = makeProcessor();
    const juce::StringArray expected { "Clean Digital Echo", "Warm Vintage Tape", "Analog BBD Warmth",
                                       "Granular Cloud", "Parallel Stereo Dual" };
    ASSERT_EQ(p->getNumPrograms(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(p->getProgramName(i), expected[i]) << i;
    // 5 is the first number past the factory presets; outside the list the name is empty.
    for (int outside : { -1, 5, 127 })
        EXPECT_EQ(p->getProgramName(outside), juce::String()) << outside;
    EXPECT_EQ(p->getCurrentProgram(), 0);
}

TEST(HostPrograms, ChoosingAProgramOrRecallingANumberLandsWhereItsProgramChangeLands)
{
    // The file has to be on disk before the rescan, and the rescan done before its number is
    // looked up.
    const auto folder = PresetManager::getPresetsDirectory();
    vexildelay::PresetData user;
    user.engineA.time = 0.777f;
    user.engineB.algo = 7;
    ASSERT_TRUE(PresetManager::saveToFile(user, folder.getChildFile("Host Programs.vexil")));
    auto reference = makeProcessor();
    ASSERT_TRUE(reference->rescanUserPresets());

    // Called on the spot. The number is searched for, not assumed to be 5, because other files in
    // the folder may be listed first.
    const auto userProgram = [&] {
        // The file's number in the folder's listing order.
        for (int program = 5; program < 128; ++program)
        {
            auto p = awayFromThePresets();
            p->recallProgram(program);
            if (p->getPresetSource().file.getFileName() == "Host Programs.vexil")
                return program;
        }
        // Not found: the check below then stops the test before any case uses the number.
        return -1;
    }();
    ASSERT_GE(userProgram, 5);

    struct Case { const char* how; int program; std::function<void(VexilAudioProcessor&, int)> recall; };
    const Case cases[] = {
        { "the host's program 1", 1, [](VexilAudioProcessor& p, int n) { p.setCurrentProgram(n); } },
        { "the host's program 4", 4, [](VexilAudioProcessor& p, int n) { p.setCurrentProgram(n); } },
        { "the editor's factory preset 2", 2, [](VexilAudioProcessor& p, int n) { p.recallProgram(n); } },
        { "the editor's user preset", userProgram, [](VexilAudioProcessor& p, int n) { p.recallProgram(n); } },
    };
    for (const auto& c : cases)
    {
        auto byMidi = awayFromThePresets();
        playProgramChange(*byMidi, c.program);
        auto other = awayFromThePresets();
        c.recall(*other, c.program);

        // All parameters are compared, so a path that also moved one no preset covers would fail
        // too.
        EXPECT_EQ(allNormalised(*other), allNormalised(*byMidi)) << c.how;
        EXPECT_TRUE(other->getPresetSource() == byMidi->getPresetSource()) << c.how;
        EXPECT_FALSE(other->getPresetSource().modified) << c.how;
        // The host's list holds factory presets only, so after a user preset the current program
        // reads 0, while program 4 reads 4.
        const int expectedCurrent = c.program < 5 ? c.program : 0;
        EXPECT_EQ(other->getCurrentProgram(), expectedCurrent) << c.how;
        EXPECT_EQ(byMidi->getCurrentProgram(), expectedCurrent) << c.how;
    }
    // Later tests count the user presets in this folder, so the file must not stay behind.
    folder.getChildFile("Host Programs.vexil").deleteFile();
}

TEST(HostPrograms, ANumberWithNoPresetChangesNothing)
{
    auto p = awayFromThePresets();
    // Program 2 rather than 0, so that a fall back to the first program would show below.
    p->setCurrentProgram(2);
    const auto before = allNormalised(*p);
    for (int n : { -1, 5, 200 })
        p->setCurrentProgram(n);
    // 127 is the last MIDI program number and would need 123 user presets to exist; 128 lies past
    // the MIDI range.
    for (int n : { -1, 127, 128 })
        p->recallProgram(n);
    EXPECT_EQ(allNormalised(*p), before);
    EXPECT_EQ(p->getCurrentProgram(), 2);
    EXPECT_EQ(p->getPresetSource().factoryIndex, 2);
}
