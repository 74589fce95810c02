#include <gtest/gtest.h>

#include "UiTestUtils.h"
#include "presets/PresetManager.h"
#include "ui/CenterPanel.h"
#include "ui/VexilAudioProcessorEditor.h"

using namespace uitest;
using vexildelay::PresetManager;

namespace
{
// The editor's preset actions against an empty presets folder in the test program's private home.
class PresetActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.getFullPathName().startsWith(juce::File::getSpecialLocation(
            juce::File::userHomeDirectory).getFullPathName()));
        ASSERT_TRUE(folder.getFullPathName().contains("vexil-ui-home-")) << "not the test program's own home";
        folder.deleteRecursively();
        folder.createDirectory();
        elsewhere.deleteRecursively();
        elsewhere.createDirectory();
    }
    void TearDown() override { editor.reset(); }

    bool modified() { return child<CenterPanel>(*editor, "centre").lcdState.presetModified; }
    bool saveLit() { return child<juce::Button>(child<CenterPanel>(*editor, "centre"), "save").getToggleState(); }
    void markModified()
    {
        setPlain(*processor, "a_algo", plain(*processor, "a_algo") > 0.5f ? 0.0f : 1.0f);
        ASSERT_TRUE(modified());
    }

    static juce::String nameIn(const juce::File& file)
    {
        vexildelay::PresetData record;
        return PresetManager::loadFromFile(file, record) ? record.name : juce::String("(unreadable)");
    }

    juce::File folder = PresetManager::getPresetsDirectory();
    juce::File elsewhere = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("Chosen");
    std::unique_ptr<VexilAudioProcessor> processor = makeProcessor();
    std::unique_ptr<VexilAudioProcessorEditor> editor =
        std::make_unique<VexilAudioProcessorEditor>(*processor, processor->apvts);
};
} // namespace

TEST_F(PresetActionsTest, SaveWritesIntoThePresetsFolderUnderThePresetsName)
{
    struct Case
    {
        int presetId;
        const char* fileName;
        const char* name;
    };
    const Case cases[] = {
        { 3, "Analog BBD Warmth.vexil", "Analog BBD Warmth" },
        { 0, "Preset 0.vexil", "Preset 0" },
        { 9, "Preset 9.vexil", "Preset 9" },
    };
    for (const auto& c : cases)
    {
        markModified();
        editor->saveToPresetsFolder(c.presetId);
        EXPECT_EQ(nameIn(folder.getChildFile(c.fileName)), c.name) << c.presetId;
        EXPECT_FALSE(modified()) << c.presetId;
        EXPECT_FALSE(saveLit()) << c.presetId;
    }

    // Saving again replaces the file with the current settings.
    setPlain(*processor, "a_feedback", 0.8f);
    editor->saveToPresetsFolder(3);
    vexildelay::PresetData record;
    ASSERT_TRUE(PresetManager::loadFromFile(folder.getChildFile("Analog BBD Warmth.vexil"), record));
    EXPECT_FLOAT_EQ(record.engineA.feedback, 0.8f);
    EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false, "*").size(), 3);
}

TEST_F(PresetActionsTest, SaveAsNamesThePresetAfterTheChosenFile)
{
    markModified();
    editor->saveAs(elsewhere.getChildFile("My Echo.txt"));
    EXPECT_EQ(nameIn(elsewhere.getChildFile("My Echo.vexil")), "My Echo");
    EXPECT_FALSE(elsewhere.getChildFile("My Echo.txt").exists());
    EXPECT_FALSE(modified());
    EXPECT_FALSE(saveLit());

    // A cancelled dialog hands over no file: nothing is written and nothing changes.
    markModified();
    editor->saveAs(juce::File());
    EXPECT_TRUE(modified());
    EXPECT_EQ(elsewhere.findChildFiles(juce::File::findFiles, false, "*").size(), 1);
}

TEST_F(PresetActionsTest, ExportWritesTheFileButKeepsTheModifiedState)
{
    markModified();
    editor->exportTo(elsewhere.getChildFile("Live Set"));
    EXPECT_EQ(nameIn(elsewhere.getChildFile("Live Set.vexil")), "Live Set");
    EXPECT_TRUE(modified());
    EXPECT_TRUE(saveLit());
    EXPECT_TRUE(folder.findChildFiles(juce::File::findFiles, false, "*").isEmpty());
}

TEST_F(PresetActionsTest, ImportAppliesAReadablePresetOnly)
{
    setPlain(*processor, "a_feedback", 0.8f);
    setPlain(*processor, "b_algo", 6.0f);
    const auto saved = elsewhere.getChildFile("Bright.vexil");
    editor->exportTo(saved);

    setPlain(*processor, "a_feedback", 0.1f);
    setPlain(*processor, "b_algo", 0.0f);
    markModified();
    const auto a_algo = plain(*processor, "a_algo");

    const auto garbage = elsewhere.getChildFile("Broken.vexil");
    ASSERT_TRUE(garbage.replaceWithText("this is not a preset"));
    for (const auto& unreadable : { garbage, elsewhere.getChildFile("Missing.vexil"), elsewhere, juce::File() })
    {
        editor->importFrom(unreadable);
        EXPECT_FLOAT_EQ(plain(*processor, "a_feedback"), 0.1f) << unreadable.getFullPathName();
        EXPECT_FLOAT_EQ(plain(*processor, "a_algo"), a_algo) << unreadable.getFullPathName();
        EXPECT_TRUE(modified()) << unreadable.getFullPathName();
    }

    auto& presets = child<juce::ComboBox>(child<CenterPanel>(*editor, "centre"), "presets");
    const int selected = presets.getSelectedId();
    editor->importFrom(saved);
    EXPECT_FLOAT_EQ(plain(*processor, "a_feedback"), 0.8f);
    EXPECT_EQ(plain(*processor, "b_algo"), 6.0f);
    EXPECT_FALSE(modified());
    EXPECT_FALSE(saveLit());
    EXPECT_EQ(presets.getSelectedId(), selected);   // the list still shows the last factory choice
}
