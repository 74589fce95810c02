/*
 * Tests the editor joined to a real processor: its size and painting, and how presets, parameters,
 * MIDI program changes, the host's tempo and the presets folder show up in it. Changes go in
 * through the processor, the controls or the files, and are read back from the centre panel's
 * list, save button and LCD. Some arrive within the call that makes them, while others wait for a
 * timer or a folder scan, so those tests pump the message loop until a condition holds or time
 * runs out. An editor refers to its processor and has to be destroyed before it.
 */
#include <gtest/gtest.h>

#include "DrawnText.h"
#include "UiTestUtils.h"
#include "processor/FixedPlayHead.h"
#include "processor/ParameterProbes.h"
#include "ui/CenterPanel.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetManager.h"
#include "ui/CorvaneColours.h"
#include "ui/VexilAudioProcessorEditor.h"

using namespace uitest;

namespace
{
class EditorTest : public ::testing::Test
{
protected:
    // The editor refers to the processor, so it goes first.
    void TearDown() override { editor.reset(); }

    // Bounds leave out a component's transform, so these are design coordinates at whatever size
    // the window has.
    juce::Rectangle<int> boundsOf(const char* id) { return editor->findChildWithID(id)->getBounds(); }
    CenterPanel& centre() { return child<CenterPanel>(*editor, "centre"); }
    bool saveLit() { return child<juce::Button>(centre(), "save").getToggleState(); }

    std::unique_ptr<VexilAudioProcessor> processor = makeProcessor();
    std::unique_ptr<VexilAudioProcessorEditor> editor =
        std::make_unique<VexilAudioProcessorEditor>(*processor, processor->apvts);
};
} // namespace

TEST_F(EditorTest, ProcessorCreatesTheEditorAtItsDefaultSize)
{
    // The fixture's own editor is closed first, so the processor creates its editor with no other
    // one open.
    editor.reset();
    // The caller owns the editor it gets back, hence the unique_ptr, which also destroys it before
    // the fixture's processor.
    std::unique_ptr<juce::AudioProcessorEditor> created(processor->createEditorIfNeeded());
    ASSERT_NE(dynamic_cast<VexilAudioProcessorEditor*>(created.get()), nullptr);
    EXPECT_EQ(created->getBounds(), juce::Rectangle<int>(0, 0, 1180, 760));
    EXPECT_TRUE(created->isResizable());
}

TEST_F(EditorTest, ChildrenKeepTheirDesignPlacesAtEverySizeAndAreScaledAsAWhole)
{
    struct Case
    {
        const char* id;
        juce::Rectangle<int> bounds;
    };
    const Case cases[] = {
        { "setup", { 1008, 24, 150, 30 } },   { "zoom", { 936, 24, 64, 30 } },
        { "panelA", { 22, 92, 398, 624 } },   { "centre", { 434, 92, 312, 624 } },
        { "panelB", { 760, 92, 398, 624 } },  { "setupOverlay", { 0, 0, 1180, 760 } },
    };
    for (const auto size : { juce::Point<int>(944, 608), juce::Point<int>(1180, 760), juce::Point<int>(1770, 1140) })
    {
        editor->setSize(size.x, size.y);
        // Transforms are compared exactly, so the scale is worked out in float rather than rounded
        // from a double.
        const float scale = (float) size.x / 1180.0f;
        for (const auto& c : cases)
        {
            // The layout itself must not move with the window; the transform checked next is the
            // one thing that does the scaling.
            EXPECT_EQ(boundsOf(c.id), c.bounds) << size.toString() << ": " << c.id;
            EXPECT_EQ(editor->findChildWithID(c.id)->getTransform(), juce::AffineTransform::scale(scale))
                << size.toString() << ": " << c.id;
        }
    }
}

TEST_F(EditorTest, ResizingKeepsTheRatioWithinTheLimits)
{
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    EXPECT_EQ(constrainer->getMinimumWidth(), 944);
    EXPECT_EQ(constrainer->getMinimumHeight(), 608);
    EXPECT_EQ(constrainer->getMaximumWidth(), 1770);
    EXPECT_EQ(constrainer->getMaximumHeight(), 1140);
    EXPECT_DOUBLE_EQ(constrainer->getFixedAspectRatio(), 1180.0 / 760.0);

    // Too large a request is brought down to the maximum and too small a one up to the minimum.
    // 1475 x 950 already has the ratio 1180 : 760 and passes unchanged.
    const std::pair<juce::Rectangle<int>, juce::Point<int>> requests[] = {
        { { 0, 0, 3000, 2000 }, { 1770, 1140 } },
        { { 0, 0, 100, 100 }, { 944, 608 } },
        { { 0, 0, 1475, 950 }, { 1475, 950 } },
    };
    for (const auto& [request, size] : requests)
    {
        editor->setBoundsConstrained(request);
        EXPECT_EQ(editor->getWidth(), size.x) << request.toString();
        EXPECT_EQ(editor->getHeight(), size.y) << request.toString();
    }
}

TEST_F(EditorTest, PaintsThePaletteColours)
{
    const auto image = snapshot(*editor);
    struct Probe
    {
        const char* what;
        juce::Point<int> at;
        juce::Colour expected;
    };
    // The window has its design size here, so the points are design coordinates. The body points
    // lie 5 px inside a panel's corner, such as 22 + 5 = 27 and 92 + 5 = 97. The badge points lie
    // 21 px right of and 18 px below their panel's corner.
    const Probe probes[] = {
        { "window background", { 5, 745 }, CorvaneColours::ink },
        { "window frame", { 0, 400 }, CorvaneColours::lineNavy },
        { "engine A body", { 27, 97 }, CorvaneColours::ink3 },
        { "centre body", { 439, 97 }, CorvaneColours::ink3 },
        { "engine B body", { 1153, 97 }, CorvaneColours::ink3 },
        { "engine A badge", { 43, 110 }, CorvaneColours::engA },
        { "engine B badge", { 781, 110 }, CorvaneColours::engB },
    };
    for (const auto& p : probes)
        EXPECT_EQ(image.getPixelAt(p.at.x, p.at.y), p.expected) << p.what;
}

TEST_F(EditorTest, FooterShowsTheSampleRate)
{
    // A rate of 0, as before playback is prepared, reads as 48 kHz. 22050 Hz is 22.05 kHz and is
    // shown rounded up to one decimal.
    const std::pair<double, const char*> rates[] = {
        { 0.0, "48.0 KHZ" }, { 44100.0, "44.1 KHZ" }, { 96000.0, "96.0 KHZ" }, { 22050.0, "22.1 KHZ" },
    };
    for (const auto& [rate, text] : rates)
        EXPECT_EQ(VexilEditor::footerText(rate), juce::String::fromUTF8("MIDI IN  \xc2\xb7  ") + text) << rate;
}

TEST_F(EditorTest, LcdFollowsTheSlotsAndMarksThePresetModified)
{
    // A reference to the panel's live state, so the checks after the changes below see the new
    // values without fetching it again.
    auto& lcd = centre().lcdState;
    EXPECT_EQ(lcd.algoNameA, "Digital");
    EXPECT_EQ(lcd.algoNameB, "Reelio");
    EXPECT_TRUE(lcd.slotOnA);
    EXPECT_FALSE(lcd.octaveOnB);
    EXPECT_FALSE(lcd.presetModified);
    EXPECT_FALSE(saveLit());

    setPlain(*processor, "b_algo", 3.0f);
    setPlain(*processor, "a_enable", 0.0f);
    setPlain(*processor, "b_oct_enable", 1.0f);
    EXPECT_EQ(lcd.algoNameB, "Dual Reelio");
    EXPECT_FALSE(lcd.slotOnA);
    EXPECT_TRUE(lcd.octaveOnB);
    // Changing a parameter is enough to mark the preset as modified, and the save button must
    // light with it.
    EXPECT_TRUE(lcd.presetModified);
    EXPECT_TRUE(saveLit());
    // The panel keeps its own copy of the state; this checks that the change was also passed on to
    // the display that paints it.
    EXPECT_EQ(child<LcdDisplay>(centre(), "lcd").state.algoNameB, "Dual Reelio");
}

TEST_F(EditorTest, TheLcdShowsTheTempoASyncedSlotFollowsOrThatNoneIsComing)
{
    // The processor has to be prepared before it is given blocks to process.
    processor->prepareToPlay(48000.0, 512);
    setPlain(*processor, "a_sync", 1.0f);
    // Plays one silent block. The tempo is learned during processing, so a new play head has no
    // effect on the display until a block has run.
    const auto playBlock = [this] {
        juce::AudioBuffer<float> buffer(2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        processor->processBlock(buffer, midi);
    };
    auto& lcd = child<LcdDisplay>(centre(), "lcd");
    auto& timeA = child<LabeledKnob>(centre(), "a_time");

    // The stand-alone application's devices report no tempo.
    playBlock();
    // Nothing is expected to change to a tempo here, so there is no condition to wait for; a fixed
    // time gives the editor's updates a chance to run.
    pumpFor(150);
    EXPECT_TRUE(lcd.state.syncA);
    // Text read back from the display has no spaces, so "NO HOST TEMPO" is looked for as one word.
    EXPECT_TRUE(DrawnText::of(lcd).contains("[A]NOHOSTTEMPO"));
    EXPECT_FLOAT_EQ(timeA.slider.getAlpha(), 1.0f) << "the knob's time plays";

    // The play head lives on this function's stack, so it must be detached from the processor
    // before the test ends.
    vexiltest::FixedPlayHead host(126.0);
    processor->setPlayHead(&host);
    playBlock();
    // 126 is held exactly by a float, so waiting for equality is sound.
    EXPECT_TRUE(pumpUntil([&] { return lcd.state.hostTempo == 126.0f; }, 2000));
    EXPECT_TRUE(DrawnText::of(lcd).contains("[A]SYNC126BPM"));
    EXPECT_FLOAT_EQ(timeA.slider.getAlpha(), 0.4f);
    EXPECT_FALSE(DrawnText::of(lcd).contains("[B]SYNC")) << "slot B is not synced";

    // With sync off the knob sets the time again, so its dimming must go at once although the host
    // still gives a tempo.
    setPlain(*processor, "a_sync", 0.0f);
    EXPECT_FALSE(DrawnText::of(lcd).contains("SYNC126"));
    EXPECT_FLOAT_EQ(timeA.slider.getAlpha(), 1.0f);
    processor->setPlayHead(nullptr);
}

TEST_F(EditorTest, ChoosingAFactoryPresetRecallsItAsUnmodified)
{
    auto& presets = child<juce::ComboBox>(centre(), "presets");
    // A synchronous notification runs the recall before this call returns, so the checks below
    // need no pump.
    presets.setSelectedId(3, juce::sendNotificationSync);

    EXPECT_EQ(plain(*processor, "a_algo"), 1.0f);   // "Analog BBD Warmth": BBD on slot A, slot B off
    EXPECT_EQ(plain(*processor, "b_enable"), 0.0f);
    EXPECT_EQ(centre().lcdState.algoNameA, "BBD");
    EXPECT_FALSE(centre().lcdState.slotOnB);
    EXPECT_FALSE(centre().lcdState.presetModified);
    EXPECT_FALSE(saveLit());

    // A change after the recall must count against the preset just chosen.
    setPlain(*processor, "a_algo", 4.0f);
    EXPECT_TRUE(saveLit());

    // Ids outside the factory list change nothing.
    editor->getPresetActions().recallFactoryPreset(0);
    editor->getPresetActions().recallFactoryPreset(6);
    EXPECT_EQ(plain(*processor, "a_algo"), 4.0f);
    EXPECT_TRUE(saveLit());
}

TEST(EditorPresetDisplay, OpensShowingThePresetTheProcessorRemembers)
{
    using vexildelay::PresetSource;
    struct Case
    {
        const char* what;
        PresetSource source;
        bool modify;
        const char* number;
        const char* name;
    };
    // The factory index counts from 0, so 4 is shown as "P05". The user file is not in the list,
    // so it gets "P00" and its name without the extension.
    const Case cases[] = {
        { "fresh instance", PresetSource(), false, "P00", "No preset" },
        { "factory preset 5, changed", PresetSource::factory(4), true, "P05", "Parallel Stereo Dual" },
        { "user file", PresetSource::userFile(juce::File("/home/me/Tape Wash.vexil")), false, "P00", "Tape Wash" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A session saved with this preset, reloaded into a fresh instance, its editor opened.
        juce::MemoryBlock session;
        {
            auto saved = makeProcessor();
            // The preset's values have to be in place before it is named as the source; otherwise
            // the state would hold a source that its sound does not match.
            if (c.source.kind == PresetSource::Kind::factory)
                vexildelay::PresetManager::applyPreset(vexildelay::PresetManager::getFactoryPresets()[4], *saved);
            saved->setPresetSource(c.source);
            // Made after the source is set, so that it counts as a change to that preset.
            if (c.modify)
                setPlain(*saved, "b_time", 0.9f);
            saved->getStateInformation(session);
        }
        auto processor = makeProcessor();
        processor->setStateInformation(session.getData(), (int) session.getSize());
        // The state is restored before the editor exists, so the editor must read the preset while
        // it opens instead of waiting for a change.
        VexilAudioProcessorEditor editor(*processor, processor->apvts);

        auto& centre = child<CenterPanel>(editor, "centre");
        const auto& shown = child<LcdDisplay>(centre, "lcd").state;
        EXPECT_EQ(shown.presetNumber, c.number);
        EXPECT_EQ(shown.presetName, c.name);
        EXPECT_EQ(shown.presetModified, c.modify);
        EXPECT_EQ(child<juce::Button>(centre, "save").getToggleState(), c.modify);
        // A factory item's text starts with its number, as in "05  Parallel Stereo Dual", while
        // other names stand alone; comparing the end suits both.
        EXPECT_EQ(child<juce::ComboBox>(centre, "presets").getText().endsWith(c.name), true);
    }
}

TEST(EditorPresetDisplay, FollowsProgramChangesAndKnobsWhileOpen)
{
    auto processor = makeProcessor();
    VexilAudioProcessorEditor editor(*processor, processor->apvts);
    auto& centre = child<CenterPanel>(editor, "centre");
    const auto& shown = child<LcdDisplay>(centre, "lcd").state;

    // A program change on the audio thread's side; the editor learns of it on its timer.
    juce::AudioBuffer<float> block(2, 64);
    block.clear();
    juce::MidiBuffer midi;
    // MIDI channels count from 1 here and programs from 0, so program 2 is the third preset,
    // "P03".
    midi.addEvent(juce::MidiMessage::programChange(1, 2), 0);
    processor->processBlock(block, midi);
    EXPECT_TRUE(pumpUntil([&] { return shown.presetNumber == "P03"; }, 5000)) << shown.presetNumber;
    EXPECT_EQ(shown.presetName, "Analog BBD Warmth");
    EXPECT_EQ(child<juce::ComboBox>(centre, "presets").getSelectedId(), 3);
    EXPECT_FALSE(shown.presetModified);

    // A knob alone changes the sound too, and turning it back undoes that.
    const float time = plain(*processor, "a_time");
    setPlain(*processor, "a_time", 0.9f);
    EXPECT_TRUE(pumpUntil([&] { return shown.presetModified; }, 5000));
    // The mark has to follow from comparing values: a flag set on the first change would stay on
    // after the knob is back.
    setPlain(*processor, "a_time", time);
    EXPECT_TRUE(pumpUntil([&] { return ! shown.presetModified; }, 5000));
}

TEST(EditorPresetDisplay, ChoosingTheSelectedPresetAgainRecallsIt)
{
    auto processor = makeProcessor();
    VexilAudioProcessorEditor editor(*processor, processor->apvts);
    auto& centre = child<CenterPanel>(editor, "centre");
    auto& presets = child<PresetBox>(centre, "presets");

    presets.setSelectedId(3, juce::sendNotificationSync);
    // Moves the sound away from the preset while the list still has item 3 selected.
    setPlain(*processor, "a_algo", 6.0f);
    ASSERT_TRUE(centre.lcdState.presetModified);

    // The selection does not change, so the recall cannot depend on the list noticing a new id.
    presets.choose(3);   // what picking the ticked item in the list does
    EXPECT_EQ(plain(*processor, "a_algo"), 1.0f) << "Analog BBD Warmth again";
    EXPECT_FALSE(centre.lcdState.presetModified);
    EXPECT_FALSE(child<juce::Button>(centre, "save").getToggleState());
}

namespace
{
// The user presets of the presets folder in an open editor's list.
class EditorUserPresets : public ::testing::Test
{
protected:
    void SetUp() override { clearFolder(); }
    void TearDown() override
    {
        // Closed before the folder is emptied, so no open editor follows the clean-up.
        editor.reset();
        clearFolder();
    }

    void clearFolder()
    {
        // Removes whatever is in the presets folder, subfolders included, before and after each
        // test, so the lists start with the factory presets alone.
        for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false))
            f.deleteRecursively();
        // Waits for the library to see the empty folder; otherwise files from the test before
        // could still be listed.
        library->rescanAndWait(10000);
    }

    // Written the way a user drops a file in by hand: nobody asks for a scan.
    juce::File dropIn(const juce::String& name, float feedback)
    {
        // The feedback value marks the file, so a test can tell that its sound and no other was
        // recalled.
        vexildelay::PresetData preset;
        preset.engineA.feedback = feedback;
        preset.engineB.algo = 5;
        const auto file = folder.getChildFile(name + ".vexil");
        EXPECT_TRUE(file.replaceWithText(vexildelay::PresetManager::serializeToJson(preset)));
        return file;
    }

    CenterPanel& centre() { return child<CenterPanel>(*editor, "centre"); }
    PresetBox& presets() { return child<PresetBox>(centre(), "presets"); }
    const LcdDisplay::State& shown() { return child<LcdDisplay>(centre(), "lcd").state; }

    juce::StringArray userItems()
    {
        juce::StringArray items;
        // Positions 0 to 4 hold the factory presets.
        for (int i = 5; i < presets().getNumItems(); ++i)
            items.add(presets().getItemText(i));
        return items;
    }

    // The list as the library numbers the folder's files now.
    juce::StringArray expectedItems()
    {
        juce::StringArray items;
        // Program 5 with "Stage Echo.vexil" becomes "06  Stage Echo". Taking the order from the
        // library keeps the tests free of assumptions about how files are sorted.
        for (const auto& p : library->getUserPresets())
            items.add(juce::String(p.program + 1).paddedLeft('0', 2) + "  " + p.fileName.upToLastOccurrenceOf(".", false, false));
        return items;
    }

    juce::File folder = vexildelay::PresetManager::getPresetsDirectory();
    // Holders of a SharedResourcePointer to one type share a single object, which lives as long as
    // one of them does. This member keeps the library alive after the editor is closed.
    juce::SharedResourcePointer<vexildelay::PresetLibrary> library;
    std::unique_ptr<VexilAudioProcessor> processor = makeProcessor();
    std::unique_ptr<VexilAudioProcessorEditor> editor =
        std::make_unique<VexilAudioProcessorEditor>(*processor, processor->apvts);
};

} // namespace

TEST_F(EditorUserPresets, TheListFollowsTheFolderInProgramOrder)
{
    ASSERT_EQ(presets().getNumItems(), 5);

    // Files added by hand appear within the library's rescan time, in the order program
    // changes 5 on reach them.
    for (const char* name : { "Stage Echo", "Tape Wash", "Dub" })
        dropIn(name, 0.6f);
    // No scan is requested, so the wait has to be long enough for the library's own one. Five
    // factory presets and three files make 8.
    ASSERT_TRUE(pumpUntil([this] { return presets().getNumItems() == 8; }, 6000)) << presets().getNumItems();
    // Compares texts and order, so a file with the wrong number fails as well.
    EXPECT_EQ(userItems(), expectedItems());

    // A deleted file disappears.
    ASSERT_TRUE(folder.getChildFile("Tape Wash.vexil").deleteFile());
    ASSERT_TRUE(pumpUntil([this] { return presets().getNumItems() == 7; }, 6000)) << presets().getNumItems();
    // Files after the deleted one move up by a number, which the library's new list already
    // reflects.
    EXPECT_EQ(userItems(), expectedItems());
    EXPECT_FALSE(userItems().joinIntoString("|").contains("Tape Wash"));
}

TEST_F(EditorUserPresets, ChoosingOneRecallsItAsItsProgramChangeDoes)
{
    const auto file = dropIn("Stage Echo", 0.77f);
    ASSERT_TRUE(processor->rescanUserPresets());
    ASSERT_TRUE(pumpUntil([this] { return presets().getNumItems() == 6; }, 6000));
    // Position 5 is the first user preset. Its id is 6, one more than its program.
    const int id = presets().getItemId(5);
    presets().choose(id);   // what a pick from the open list does
    dispatchPendingMessages();

    auto byMidi = makeProcessor();
    // A second processor gets the same preset as MIDI program id - 1 = 5. Matching parameters and
    // source show that both ways of choosing lead to the same state.
    vexiltest::playProgramChange(*byMidi, id - 1);
    EXPECT_EQ(vexiltest::allNormalised(*processor), vexiltest::allNormalised(*byMidi));
    EXPECT_FLOAT_EQ(plain(*processor, "a_feedback"), 0.77f);
    EXPECT_TRUE(processor->getPresetSource() == byMidi->getPresetSource());
    EXPECT_EQ(processor->getPresetSource().file, file);

    EXPECT_EQ(shown().presetNumber, "P06");
    EXPECT_EQ(shown().presetName, "Stage Echo");
    EXPECT_FALSE(shown().presetModified);

    // Changed, then chosen again: back to the file's sound.
    setPlain(*processor, "a_feedback", 0.1f);
    // Waits until the editor has noticed the change, so the cleared mark below is the result of
    // the recall.
    ASSERT_TRUE(pumpUntil([this] { return shown().presetModified; }, 5000));
    // The same id again must reload the file's values, and do so before the call returns.
    presets().choose(id);
    EXPECT_FLOAT_EQ(plain(*processor, "a_feedback"), 0.77f);
    EXPECT_FALSE(shown().presetModified);
}

TEST_F(EditorUserPresets, APresetSavedAsIntoTheFolderAppearsSelectedAtOnce)
{
    dropIn("Stage Echo", 0.5f);
    ASSERT_TRUE(processor->rescanUserPresets());
    // Starts from a changed factory preset, so the display has to move from that preset to the
    // saved file and drop its mark.
    editor->getPresetActions().recallFactoryPreset(4);
    setPlain(*processor, "a_feedback", 0.25f);
    editor->getPresetActions().saveAs(folder.getChildFile("Fresh"));

    // The save asks the library for a scan; the list has it as soon as that is done.
    const auto freshIsShown = [this] { return presets().getText().endsWith("  Fresh") && presets().getSelectedId() > 5; };
    // A shorter limit than for files dropped in by hand, as the save itself asks for the scan.
    ASSERT_TRUE(pumpUntil(freshIsShown, 2000)) << presets().getText();
    EXPECT_EQ(userItems(), expectedItems());
    // The number depends on where the file falls among the user presets, so it is derived from the
    // selected id.
    EXPECT_EQ(shown().presetNumber, "P" + juce::String(presets().getSelectedId()).paddedLeft('0', 2));
    EXPECT_EQ(shown().presetName, "Fresh");
    EXPECT_FALSE(shown().presetModified);
}
