/*
 * Drives the centre column on its own, outside the editor, against a real processor. The tests act
 * on it through button clicks, preset calls and parameter changes, then read the result back from
 * its child components, from the state the LCD holds and, where it matters, from painted pixels.
 * The fixture's callbacks turn what the panel reports into lines of text in `calls`, so a test can
 * check both the order of reports and that silence was kept. Clicks and change messages travel
 * through the message loop, so it has to be pumped before `calls` means anything.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "DrawnText.h"
#include "UiTestUtils.h"
#include "ui/CenterPanel.h"
#include "ui/CorvaneColours.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/LcdDisplay.h"

using namespace uitest;

namespace
{
// The centre column at its fixed width and the height it has at 1180 x 760.
class CenterPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel.setLookAndFeel(&lookAndFeel);
        // The pixel positions and button bounds in the status light test hold at this size.
        panel.setSize(312, 624);
        // The id goes into the text, so one comparison of `calls` checks the callback, its
        // argument and the order together.
        panel.onPresetSelected = [this](int id) { calls.push_back("select " + juce::String(id)); };
        panel.onSave = [this](int id) { calls.push_back("save " + juce::String(id)); };
        panel.onSaveAs = [this] { calls.push_back("save as"); };
        panel.onImport = [this] { calls.push_back("import"); };
        panel.onExport = [this] { calls.push_back("export"); };
    }
    // The panel merely refers to the look and feel, so it is detached while both still exist.
    void TearDown() override { panel.setLookAndFeel(nullptr); }

    // A click as the user makes it: delivered through the message loop, with everything it posts.
    void click(const char* id)
    {
        // triggerClick() posts a message and returns at once; without the pump on the next line
        // the click would not have happened yet.
        child<juce::Button>(panel, id).triggerClick();
        dispatchPendingMessages();
    }

    juce::ComboBox& presets() { return child<juce::ComboBox>(panel, "presets"); }
    // A reference to the display's own state, so one kept by a test follows later changes.
    const LcdDisplay::State& shown() { return child<LcdDisplay>(panel, "lcd").state; }

    // From item `from` (0: none), `arrow` selects item `to` and reports that choice alone.
    struct ArrowStep
    {
        int from;
        const char* arrow;
        int to;
    };
    // Puts the list at the start item, clicks the arrow, then checks the selection, the report and
    // the LCD. The step { 5, "next", 1 } must leave item 1 selected, `calls` holding just "select
    // 1" and the display at "P01".
    void expectArrowSteps(const std::vector<ArrowStep>& steps)
    {
        for (const auto& step : steps)
        {
            // Selecting quietly and then clearing `calls` leaves the click as the sole source of
            // what is recorded.
            presets().setSelectedId(step.from, juce::dontSendNotification);
            calls.clear();
            click(step.arrow);
            EXPECT_EQ(presets().getSelectedId(), step.to) << step.from << " " << step.arrow;
            // Comparing the whole vector also fails on a second report of the same choice.
            EXPECT_EQ(calls, std::vector<juce::String> { "select " + juce::String(step.to) }) << step.from << " " << step.arrow;
            EXPECT_EQ(shown().presetNumber, "P" + juce::String(step.to).paddedLeft('0', 2));
        }
    }

    // Members are destroyed in reverse order, so the look and feel and the processor, both
    // declared before the panel, outlive it.
    CorvaneLookAndFeel lookAndFeel;
    std::unique_ptr<VexilAudioProcessor> processor = makeProcessor();
    CenterPanel panel { processor->apvts };
    std::vector<juce::String> calls;
};
} // namespace

TEST_F(CenterPanelTest, ListsTheFactoryPresetsWithTheFirstSelectedQuietly)
{
    // Positions count from 0 and ids from 1, so the text at position 4 belongs to id 5. The
    // assertion stops the test before it looks up items that are not there.
    ASSERT_EQ(presets().getNumItems(), 5);
    EXPECT_EQ(presets().getItemText(0), "01  Clean Digital Echo");
    EXPECT_EQ(presets().getItemText(4), "05  Parallel Stereo Dual");
    EXPECT_EQ(presets().getSelectedId(), 1);
    // A change message posted while the panel was being built would arrive here, after SetUp()
    // attached the callbacks, and show up in `calls`.
    dispatchPendingMessages();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(shown().presetNumber, "P01");
    EXPECT_EQ(shown().presetName, "Clean Digital Echo");
}

// The steps cover both ends of the five items, where 5 leads on to 1 and 1 back to 5, then the
// middle, then the state with nothing selected, from which "next" starts at 1.
TEST_F(CenterPanelTest, ArrowsStepThroughThePresetsAndWrapAround)
{
    // From no selection (a name from elsewhere in the list's place) "prev" goes to the last.
    expectArrowSteps({ { 5, "next", 1 }, { 1, "prev", 5 }, { 2, "next", 3 }, { 3, "prev", 2 }, { 0, "next", 1 },
                       { 0, "prev", 5 } });
}

TEST_F(CenterPanelTest, ShowPresetSelectsAFactoryPresetOrShowsAnyOtherNameQuietly)
{
    panel.showPreset(4, "Granular Cloud", true);
    EXPECT_EQ(presets().getSelectedId(), 4);
    EXPECT_EQ(shown().presetNumber, "P04");
    EXPECT_EQ(shown().presetName, "Granular Cloud");
    EXPECT_TRUE(shown().presetModified);
    // The save button's toggle state serves as its light: on means the preset has unsaved changes.
    EXPECT_TRUE(child<juce::Button>(panel, "save").getToggleState());

    // Id 0 means no item is selected. The list still shows the given name as free text, and the
    // LCD numbers it "P00".
    panel.showPreset(0, "Tape Wash", false);
    EXPECT_EQ(presets().getSelectedId(), 0);
    EXPECT_EQ(presets().getText(), "Tape Wash");
    EXPECT_EQ(shown().presetNumber, "P00");
    EXPECT_EQ(shown().presetName, "Tape Wash");
    EXPECT_FALSE(shown().presetModified);
    // Pumped before the check, because a report that was merely queued would otherwise go
    // unnoticed.
    dispatchPendingMessages();
    EXPECT_TRUE(calls.empty());

    // Picking the selected item again reports it; picking another selects it as usual.
    panel.showPreset(2, {}, false);
    // Item 2 is already selected, and a plain ComboBox sends no change when the same id is set
    // again; choose() has to report it all the same.
    child<PresetBox>(panel, "presets").choose(2);
    child<PresetBox>(panel, "presets").choose(5);
    dispatchPendingMessages();
    EXPECT_EQ(calls, (std::vector<juce::String> { "select 2", "select 5" }));
}

TEST_F(CenterPanelTest, ArrowsIgnoreAnEmptyList)
{
    // With no items there is nothing to step to or wrap around to, so both arrows must leave the
    // selection at 0 and stay silent.
    presets().clear(juce::dontSendNotification);
    click("next");
    click("prev");
    EXPECT_EQ(presets().getSelectedId(), 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(CenterPanelTest, PresetButtonsReportToTheirCallbacks)
{
    // Save passes on the id selected in the list, here "save 3". With nothing selected it still
    // reports, as "save 0", and leaves the decision to its receiver.
    presets().setSelectedId(3, juce::dontSendNotification);
    for (const char* id : { "save", "saveAs", "import", "export" })
        click(id);
    presets().setSelectedId(0, juce::dontSendNotification);
    click("save");
    EXPECT_EQ(calls, (std::vector<juce::String> { "save 3", "save as", "import", "export", "save 0" }));

    // Without callbacks the buttons do nothing at all.
    CenterPanel bare(processor->apvts);
    // Calling an empty std::function throws, so the panel has to test each callback before using
    // it. "next" brings in the selection callback, which none of the four preset buttons uses.
    for (const char* id : { "save", "saveAs", "import", "export", "next" })
    {
        // The fixture's click() is tied to its own panel, so the click and the pump are spelled
        // out for this one.
        child<juce::Button>(bare, id).triggerClick();
        dispatchPendingMessages();
    }
}

TEST_F(CenterPanelTest, LcdShowsThePresetRoutingSpilloverAndBypass)
{
    // A quiet selection tells the panel nothing, so refreshLcd() is what fetches the number and
    // name from the list.
    presets().setSelectedId(3, juce::dontSendNotification);
    panel.refreshLcd();
    EXPECT_EQ(shown().presetNumber, "P03");
    EXPECT_EQ(shown().presetName, "Analog BBD Warmth");

    // Text that matches no item drops the selection to 0, which is why the number becomes "P00"
    // while the name is kept.
    presets().setText("My Own Sound", juce::dontSendNotification);
    panel.refreshLcd();
    EXPECT_EQ(shown().presetNumber, "P00");
    EXPECT_EQ(shown().presetName, "My Own Sound");

    // These are the parameters' starting values: routing 0 is parallel, spillover is on and the
    // master bypass is off.
    EXPECT_TRUE(shown().parallel);
    EXPECT_TRUE(shown().spillover);
    EXPECT_FALSE(shown().masterBypass);

    // From here on refreshLcd() is not called: the parameter changes alone must reach the display
    // and the buttons.
    setPlain(*processor, "routing", 1.0f);
    setPlain(*processor, "spillover", 0.0f);
    setPlain(*processor, "master_bypass", 1.0f);
    EXPECT_FALSE(shown().parallel);
    EXPECT_FALSE(shown().spillover);
    EXPECT_TRUE(shown().masterBypass);
    EXPECT_TRUE(child<juce::Button>(panel, "series").getToggleState());
    EXPECT_FALSE(child<juce::Button>(panel, "parallel").getToggleState());
    // The six leading spaces belong to the button's text, and the status light is painted at that
    // end of the button.
    EXPECT_EQ(child<juce::Button>(panel, "master_bypass").getButtonText(), "      Master bypass");

    setPlain(*processor, "master_bypass", 0.0f);
    EXPECT_EQ(child<juce::Button>(panel, "master_bypass").getButtonText(), "      Master active");
}

TEST_F(CenterPanelTest, RoutingButtonsSetTheParameter)
{
    // Series is parameter value 1 and parallel is 0. The two buttons act as a pair, so lighting
    // one must put out the other.
    click("series");
    EXPECT_EQ(plain(*processor, "routing"), 1.0f);
    EXPECT_TRUE(child<juce::Button>(panel, "series").getToggleState());
    EXPECT_FALSE(child<juce::Button>(panel, "parallel").getToggleState());
    EXPECT_FALSE(shown().parallel);

    click("parallel");
    EXPECT_EQ(plain(*processor, "routing"), 0.0f);
    EXPECT_TRUE(shown().parallel);

    click("parallel");   // clicking the lit one changes nothing
    EXPECT_EQ(plain(*processor, "routing"), 0.0f);
    // A simple toggle would have gone dark on the second click and left neither routing lit.
    EXPECT_TRUE(child<juce::Button>(panel, "parallel").getToggleState());
}

TEST_F(CenterPanelTest, ModifiedStateLightsSaveAndOutlinesTheBadge)
{
    // One call has to update both places that show the state, the save button and the LCD, without
    // touching the preset's number or name.
    panel.setPresetModified(true);
    EXPECT_TRUE(child<juce::Button>(panel, "save").getToggleState());
    EXPECT_TRUE(shown().presetModified);
    panel.setPresetModified(false);
    EXPECT_FALSE(child<juce::Button>(panel, "save").getToggleState());
    EXPECT_FALSE(shown().presetModified);
}

TEST_F(CenterPanelTest, StatusLightTurnsAmberUnderMasterBypass)
{
    // The light sits 22 px into the master button (16, 572, 280, 38), at its vertical centre.
    EXPECT_EQ(child<juce::Button>(panel, "master_bypass").getBounds(), juce::Rectangle<int>(16, 572, 280, 38));
    // x is 16 + 22 = 38, and y is 572 + 38 / 2 = 591.
    const auto active = snapshot(panel).getPixelAt(38, 591);
    EXPECT_EQ(active, CorvaneColours::ok);

    setPlain(*processor, "master_bypass", 1.0f);
    // The first snapshot is a finished image, so the panel has to be painted again to show the new
    // state.
    const auto bypassed = snapshot(panel).getPixelAt(38, 591);
    // Amber is checked by its order of channels, red over green over blue, so its exact shade may
    // change. The green of the active state would fail the first comparison.
    EXPECT_GT(bypassed.getRed(), bypassed.getGreen());
    EXPECT_GT(bypassed.getGreen(), bypassed.getBlue());
}

TEST_F(CenterPanelTest, KnobsAreBoundToTimeAndMasterLevel)
{
    // The value a double click returns each knob to. It shows that the knob took on its own
    // parameter's range and default.
    const std::pair<const char*, double> resets[] = { { "a_time", 0.35 }, { "b_time", 0.35 }, { "master_level", 1.0 } };
    for (const auto& [id, reset] : resets)
        EXPECT_NEAR(child<LabeledKnob>(panel, id).slider.getDoubleClickReturnValue(), reset, 1e-6) << id;

    // The time knobs do not count in seconds: 1.0 reads as "2.00 s". The master level is a gain,
    // and 20 * log10(2) is about 6.02, hence "+6.0 dB".
    setPlain(*processor, "b_time", 1.0f);
    setPlain(*processor, "master_level", 2.0f);
    // Slot A was not touched, so its reading also shows that the two time knobs are not bound to
    // one parameter.
    EXPECT_EQ(child<LabeledKnob>(panel, "a_time").valueLabel.getText(), "100 ms");
    EXPECT_EQ(child<LabeledKnob>(panel, "b_time").valueLabel.getText(), "2.00 s");
    EXPECT_EQ(child<LabeledKnob>(panel, "master_level").valueLabel.getText(), "+6.0 dB");
}

TEST_F(CenterPanelTest, ATimeKnobRecedesOnlyWhileItsSlotFollowsAHostTempo)
{
    // A knob recedes when its own slot is synced and the tempo is above zero. With { true, false,
    // 120 } a_time dims and b_time stays as it was.
    struct Case { bool syncA, syncB; float tempo; bool recededA, recededB; };
    const Case cases[] = {
        { true, false, 120.0f, true, false },
        { false, true, 90.0f, false, true },
        { true, true, 0.0f, false, false },   // no tempo from the host: the knobs set the time
        { false, false, 120.0f, false, false },
    };
    for (const auto& c : cases)
    {
        // The test writes the panel's state directly, and refreshLcd() carries it to both the
        // display and the knobs.
        panel.lcdState.syncA = c.syncA;
        panel.lcdState.syncB = c.syncB;
        panel.lcdState.hostTempo = c.tempo;
        panel.refreshLcd();
        // The last value is the knob's normal tone, 0 for slot A and 1 for slot B; a receded knob
        // takes tone 3 in either slot.
        for (const auto& [id, receded, tone] : { std::tuple("a_time", c.recededA, 0), std::tuple("b_time", c.recededB, 1) })
        {
            auto& knob = child<LabeledKnob>(panel, id);
            EXPECT_EQ(CorvaneLookAndFeel::toneOf(knob.slider), receded ? 3 : tone) << id;
            EXPECT_FLOAT_EQ(knob.slider.getAlpha(), receded ? 0.4f : 1.0f) << id;
            EXPECT_FLOAT_EQ(knob.valueLabel.getAlpha(), receded ? 0.4f : 1.0f) << id;
            // Receding is a matter of looks: the knob can still be turned while the tempo sets the
            // time.
            EXPECT_TRUE(knob.slider.isEnabled()) << id;
        }
        EXPECT_EQ(shown().hostTempo, c.tempo);
    }
}

namespace
{
using Item = CenterPanel::UserPresetItem;
// Each entry holds the program number, the file name and whether the file could be read. Programs
// 0 to 4 are the factory presets, so user files start at 5. The unreadable one in the middle still
// takes up a number.
const std::vector<Item> kUserPresets = { { 5, "Stage Echo.vexil", true }, { 6, "Broken.vexil", false },
                                         { 7, "Tape Wash.vexil", true } };

// Item counts and positions in a ComboBox leave headings out, so they have to be read from the
// menu behind it.
juce::StringArray sectionHeadings(juce::ComboBox& box)
{
    juce::StringArray headings;
    for (juce::PopupMenu::MenuItemIterator items(*box.getRootMenu()); items.next();)
        if (items.getItem().isSectionHeader)
            headings.add(items.getItem().text);
    return headings;
}
} // namespace

TEST_F(CenterPanelTest, ListsTheUserPresetsUnderAHeadingNumberedByTheirProgram)
{
    panel.setUserPresets(kUserPresets);
    // Five factory presets and three user files; the heading does not count as an item.
    ASSERT_EQ(presets().getNumItems(), 8);
    EXPECT_EQ(presets().getItemText(4), "05  Parallel Stereo Dual");
    EXPECT_EQ(presets().getItemText(5), "06  Stage Echo");
    EXPECT_EQ(presets().getItemText(6), "07  Broken");
    EXPECT_EQ(presets().getItemText(7), "08  Tape Wash");
    EXPECT_EQ(presets().getItemId(7), 8) << "program 7, as the factory presets' numbers are theirs plus one";
    EXPECT_FALSE(presets().isItemEnabled(7)) << "an unreadable file cannot be chosen";
    EXPECT_TRUE(presets().isItemEnabled(8));
    EXPECT_EQ(sectionHeadings(presets()), juce::StringArray { "User presets" });
    // File and id can be looked up either way. An unknown file gives 0, the same id that stands
    // for no selection.
    EXPECT_EQ(panel.userPresetFile(8), "Tape Wash.vexil");
    EXPECT_EQ(panel.userPresetId("Stage Echo.vexil"), 6);
    EXPECT_EQ(panel.userPresetId("Gone.vexil"), 0);

    panel.showPreset(8, "Tape Wash", false);
    EXPECT_EQ(shown().presetNumber, "P08");
    EXPECT_EQ(shown().presetName, "Tape Wash");
    dispatchPendingMessages();
    EXPECT_TRUE(calls.empty()) << "listing and showing choose nothing";

    // An empty folder must take the heading away along with the items.
    panel.setUserPresets({});
    EXPECT_EQ(presets().getNumItems(), 5);
    EXPECT_TRUE(sectionHeadings(presets()).isEmpty());
}

TEST_F(CenterPanelTest, ArrowsWalkTheFactoryAndTheUserPresetsPassingOverUnreadableOnes)
{
    panel.setUserPresets(kUserPresets);
    // Id 7 is the unreadable file, so 6 steps on to 8 and 8 steps back to 6. The wrap now joins 8
    // and 1.
    expectArrowSteps({ { 5, "next", 6 }, { 6, "next", 8 }, { 8, "next", 1 }, { 1, "prev", 8 }, { 8, "prev", 6 },
                       { 6, "prev", 5 }, { 0, "next", 1 }, { 0, "prev", 8 } });
}

TEST_F(CenterPanelTest, ANewListKeepsTheUserPresetShownUnderItsNewNumber)
{
    panel.setUserPresets(kUserPresets);
    panel.showPreset(8, "Tape Wash", true);

    // A file added ahead of it in the folder's order moves it on by one.
    panel.setUserPresets({ { 5, "New.vexil", true }, { 6, "Stage Echo.vexil", true }, { 7, "Broken.vexil", false },
                           { 8, "Tape Wash.vexil", true } });
    // The preset is found again by its file. Its program went from 7 to 8, so its id goes from 8
    // to 9; holding on to id 8 would have selected "Broken" instead.
    EXPECT_EQ(presets().getSelectedId(), 9);
    EXPECT_EQ(shown().presetNumber, "P09");
    EXPECT_EQ(shown().presetName, "Tape Wash");
    // The mark for unsaved changes has to survive the rebuilding of the list.
    EXPECT_TRUE(shown().presetModified);

    // Gone from the folder: its name stays where the list shows it, with nothing selected.
    panel.setUserPresets({ { 5, "New.vexil", true } });
    EXPECT_EQ(presets().getSelectedId(), 0);
    EXPECT_EQ(shown().presetNumber, "P00");
    EXPECT_EQ(shown().presetName, "Tape Wash");
    dispatchPendingMessages();
    EXPECT_TRUE(calls.empty());
}

namespace
{
// The rows of a painted component with any text-bright pixel, counted as separate bands.
int brightBands(juce::Component& c)
{
    const auto image = snapshot(c);
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        bool bright = false;
        for (int x = 12; x < image.getWidth() - 24 && ! bright; ++x)   // the text, not the frame or chevron
            bright = image.getPixelAt(x, y).getBrightness() > 0.6f;
        // A band is counted on the step from a dark row to a bright one: dark, bright, bright,
        // dark, bright makes 2. A name wrapped onto a second line would therefore add a band.
        bands += bright && ! inBand ? 1 : 0;
        inBand = bright;
    }
    return bands;
}
} // namespace

TEST_F(CenterPanelTest, ALongPresetNameStaysOnOneLineWithinItsMarginsEndingInAnEllipsis)
{
    const auto ellipsis = juce::String::charToString((juce::juce_wchar) 0x2026);
    const juce::String longName = "A Very Long Preset Name That Goes On And On Past Any Margin";
    auto& lcd = child<LcdDisplay>(panel, "lcd");

    // The display's right margin, where the name row would run on: as bare as with a short name.
    const auto marginOf = [&lcd] {
        // Collects the strip's 14 columns by 18 rows, stopping 2 px short of the display's edge.
        const auto image = snapshot(lcd);
        std::vector<juce::Colour> pixels;
        for (int x = lcd.getWidth() - 16; x < lcd.getWidth() - 2; ++x)
            for (int y = 28; y < 46; ++y)
                pixels.push_back(image.getPixelAt(x, y));
        return pixels;
    };
    // The short name is painted first to give the reference. Text running into the strip would
    // change at least one of its pixels.
    panel.showPreset(0, "Short", false);
    const auto bare = marginOf();
    panel.showPreset(0, longName, false);
    EXPECT_EQ(marginOf(), bare);

    // Cut at a whole letter, with "…" (the display writes capitals).
    const auto drawn = DrawnText::of(lcd);
    EXPECT_TRUE(drawn.contains(ellipsis)) << drawn;
    EXPECT_FALSE(drawn.contains("MARGIN")) << drawn;
    // DrawnText leaves out spaces, so the words are compared run together.
    EXPECT_TRUE(drawn.contains("AVERYLONG")) << drawn;
    EXPECT_EQ(lcd.getTooltip(), longName);

    // The list box: one line at its own size, "…" at the end, the whole name in its tooltip.
    const auto inBox = DrawnText::of(presets());
    EXPECT_TRUE(inBox.startsWith("AVeryLong")) << inBox;
    EXPECT_TRUE(inBox.endsWith(ellipsis)) << inBox;
    // Checked in pixels because the text read back would look the same if it were wrapped.
    EXPECT_EQ(brightBands(presets()), 1);
    EXPECT_EQ(presets().getTooltip(), longName);

    // A name that fits is drawn whole.
    panel.showPreset(0, "Short", false);
    // Equality also rules out an ellipsis added to a name that has room.
    EXPECT_EQ(DrawnText::of(presets()), "Short");
}
