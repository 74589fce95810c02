/*
 * Drives an engine panel through the parameters of a real processor and checks what the panel then
 * shows: visibility, captions, read-outs, bounds, drawn text and single pixels. The fixture owns
 * the look-and-feel, the processor and a panel for slot A, and counts the panel's change
 * callbacks. Most tests set a parameter with setPlain and then read the child components by their
 * id, so the ids, the parameter names and the expected tables have to stay in step with the panel.
 * Expected positions and sampled pixels hold only for the panel size set in SetUp.
 */
#include <gtest/gtest.h>

#include <set>

#include "DrawnText.h"
#include "UiTestUtils.h"
#include "ui/CorvaneColours.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/EnginePanel.h"
#include "ui/LabeledKnob.h"

using namespace uitest;

namespace
{
// The panel at the size the editor gives it at 1180 x 760.
class EnginePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The look-and-feel goes in before the size, so the first layout already runs under it.
        // The callback comes last, so setting up does not add to the count.
        panel.setLookAndFeel(&lookAndFeel);
        panel.setSize(398, 624);
        panel.onChange = [this] { ++changes; };
    }
    // The panel does not own the look-and-feel, so it lets go of it before the fixture's members
    // are destroyed.
    void TearDown() override { panel.setLookAndFeel(nullptr); }

    // The plain value is the algorithm's index, 0 to 8, not a normalised 0 to 1 position.
    void selectAlgorithm(int algo) { setPlain(*processor, "a_algo", (float) algo); }
    LabeledKnob& knob(const char* id) { return child<LabeledKnob>(panel, id); }

    CorvaneLookAndFeel lookAndFeel;
    // Declared before the panel, which is built on this processor's apvts. Members are destroyed
    // in reverse order, so the panel goes first.
    std::unique_ptr<VexilAudioProcessor> processor = makeProcessor();
    EnginePanel panel { processor->apvts, 'a' };
    int changes = 0;
};

// The visibility test loops over this list, so an id that appears only in a layout's shown set
// would go unchecked. Each id must belong to a direct child of the panel, because the result of
// findChildWithID is dereferenced straight away.
const char* const kOptionalControls[] = { "lowcut", "highcut", "pan", "feedback_b", "filter", "delay_mix",
                                          "output", "subdiv_b", "duck", "saturation", "pitch", "density",
                                          "pattern", "sweep", "pingpong", "reverse" };

// One row of expectations per algorithm. The two read-outs differ between rows although the knobs
// stay at their defaults, because the algorithm decides how a value is turned into text.
struct AlgorithmLayout
{
    // Serves both as the plain value of a_algo and as the index into algorithmNames.
    int algo;
    std::set<juce::String> shown;   // of kOptionalControls
    const char* feedbackCaption;
    const char* toneCaption;
    const char* rateCaption;
    const char* depthCaption;
    const char* rateText;    // the read-out of mod_rate at its default 0.25
    const char* depthText;   // the read-out of mod_depth at its default 0.2
};

const AlgorithmLayout kLayouts[] = {
    { 0, { "lowcut", "highcut", "pan", "duck", "pingpong", "reverse" }, "Feedback", "Tone", "MOD RATE", "MOD DEPTH",
      "0.18 Hz", "20%" },
    { 1, { "lowcut", "highcut", "pan", "duck", "pingpong", "reverse" }, "Feedback", "Tone", "MOD RATE", "MOD DEPTH",
      "0.18 Hz", "20%" },
    { 2, { "lowcut", "highcut", "pan", "duck", "saturation", "pingpong", "reverse" }, "Feedback", "Tone", "WOW",
      "FLUTTER", "25%", "20%" },
    { 3, { "feedback_b", "filter", "delay_mix", "output", "subdiv_b" }, "Feed A", "Saturat.", "WOW", "FLUTTER", "25%",
      "20%" },
    { 4, { "lowcut", "highcut", "pan", "pitch", "density", "pingpong", "reverse" }, "Feedback", "Tone", "SIZE",
      "SPRAY", "45 ms", "20%" },
    { 5, { "lowcut", "highcut", "pan", "pattern" }, "Feedback", "Tone", "TAPS", "SPREAD", "2", "20%" },
    { 6, { "lowcut", "highcut", "pan", "sweep", "pingpong", "reverse" }, "Feedback", "Tone", "FREQ", "RESO", "266 Hz",
      "20%" },
    { 7, { "lowcut", "highcut", "pan", "pingpong", "reverse" }, "Feedback", "Tone", "BITS", "RATE", "13 bits",
      "25.4 kHz" },
    { 8, { "lowcut", "highcut", "pan", "pingpong", "reverse" }, "Feedback", "Tone", "ATTACK", "DEPTH", "38 ms", "20%" },
};
} // namespace

TEST_F(EnginePanelTest, ShowsRenamesAndReformatsTheControlsOfEachAlgorithm)
{
    // Visit each algorithm from Dual Reelio, whose layout differs most, so every switch is a real change.
    for (const auto& layout : kLayouts)
    {
        // In the row for algorithm 3 itself the second call selects the same value again; the real
        // change there is this first call, coming from the row before.
        selectAlgorithm(3);
        selectAlgorithm(layout.algo);
        // Adds the algorithm to each failure message until the end of this pass of the loop.
        SCOPED_TRACE("algorithm " + std::to_string(layout.algo));

        // The comparison works both ways: a control missing from the set must be hidden, not
        // merely left out. isVisible reads the component's own flag, so no window has to be open.
        for (const char* id : kOptionalControls)
            EXPECT_EQ(panel.findChildWithID(id)->isVisible(), layout.shown.count(id) == 1) << id;
        // These stay on show under each of the algorithms, even where their caption changes.
        for (const char* id : { "feedback", "tone", "dry", "wet", "mod_rate", "mod_depth", "oct_level",
                                "oct_feedback", "oct_dry", "algo", "subdiv", "oct_mode", "oct_enable", "enable" })
            EXPECT_TRUE(panel.findChildWithID(id)->isVisible()) << id;

        EXPECT_EQ(knob("feedback").caption.getText(), layout.feedbackCaption);
        EXPECT_EQ(knob("tone").caption.getText(), layout.toneCaption);
        EXPECT_EQ(knob("mod_rate").caption.getText(), layout.rateCaption);
        EXPECT_EQ(knob("mod_depth").caption.getText(), layout.depthCaption);
        EXPECT_EQ(knob("mod_rate").valueLabel.getText(), layout.rateText);
        EXPECT_EQ(knob("mod_depth").valueLabel.getText(), layout.depthText);
        // The feedback read-out is a percentage of its default 0.45 in each layout, also where the
        // caption reads Feed A.
        EXPECT_EQ(knob("feedback").valueLabel.getText(), "45%");
        EXPECT_EQ(panel.getAlgorithmName(), VexilAudioProcessor::algorithmNames[layout.algo]);
    }
}

TEST_F(EnginePanelTest, LaysOutTheGridOfEachAlgorithm)
{
    struct Cell
    {
        int algo;
        const char* id;
        juce::Rectangle<int> bounds;
    };
    // The columns lie between x = 18 and x = 380, which is 362 px of the 398 px panel. Quarters
    // are 90 px and thirds 120 px, rounded down, with 2 px left over; halves are 181 px. Only
    // oct_dry takes up that remainder, with 258 + 122 = 380. Centred items share the middle at x =
    // 199: the Lo-Fi pan knob spans 160 to 238.
    const Cell cells[] = {
        // Digital: the selectors with the sync switch before the subdivision; four quarters,
        // four quarters, two halves, then the switches.
        { 0, "algo", { 124, 14, 140, 30 } },      { 0, "sync", { 270, 14, 48, 30 } },
        { 0, "subdiv", { 324, 14, 56, 30 } },
        { 0, "feedback", { 18, 60, 90, 78 } },    { 0, "dry", { 288, 60, 90, 78 } },
        { 0, "mod_rate", { 18, 148, 90, 78 } },   { 0, "highcut", { 288, 148, 90, 78 } },
        { 0, "duck", { 18, 236, 181, 78 } },      { 0, "pan", { 199, 236, 181, 78 } },
        { 0, "pingpong", { 48, 326, 147, 26 } },  { 0, "reverse", { 203, 326, 147, 26 } },
        // Reelio: the third row in thirds.
        { 2, "saturation", { 18, 236, 120, 78 } }, { 2, "duck", { 138, 236, 120, 78 } },
        { 2, "pan", { 258, 236, 120, 78 } },
        // Dual Reelio: a second subdivision box (the algorithm's narrower, past the title) and
        // taller rows.
        { 3, "algo", { 113, 14, 100, 30 } },      { 3, "sync", { 218, 14, 48, 30 } },
        { 3, "subdiv", { 271, 14, 52, 30 } },
        { 3, "subdiv_b", { 328, 14, 52, 30 } },   { 3, "feedback", { 18, 69, 90, 82 } },
        { 3, "feedback_b", { 108, 69, 90, 82 } }, { 3, "wet", { 288, 69, 90, 82 } },
        { 3, "tone", { 288, 165, 90, 82 } },      { 3, "delay_mix", { 18, 261, 181, 82 } },
        { 3, "output", { 199, 261, 181, 82 } },
        // Granular: four rows, the last shared by pan and the switches.
        { 4, "feedback", { 18, 54, 90, 72 } },    { 4, "pitch", { 198, 134, 90, 72 } },
        { 4, "density", { 288, 134, 90, 72 } },   { 4, "highcut", { 199, 214, 181, 72 } },
        { 4, "pan", { 18, 294, 120, 72 } },       { 4, "pingpong", { 150, 317, 111, 26 } },
        { 4, "reverse", { 269, 317, 111, 26 } },
        // Multitap: the pattern beside pan.
        { 5, "pattern", { 18, 261, 181, 82 } },   { 5, "pan", { 199, 261, 181, 82 } },
        // Lo-Fi: pan alone, centred.
        { 7, "pan", { 160, 236, 78, 78 } },
        // The octave section and the footswitch do not move.
        { 7, "oct_enable", { 18, 398, 96, 26 } }, { 7, "oct_mode", { 122, 398, 258, 26 } },
        { 7, "oct_level", { 18, 430, 120, 72 } }, { 7, "oct_feedback", { 138, 430, 120, 72 } },
        { 7, "oct_dry", { 258, 430, 122, 72 } },  { 7, "enable", { 109, 510, 180, 100 } },
    };
    for (const auto& cell : cells)
    {
        selectAlgorithm(cell.algo);
        // The bounds are relative to the panel, since findChildWithID returns direct children
        // only.
        EXPECT_EQ(panel.findChildWithID(cell.id)->getBounds(), cell.bounds)
            << "algorithm " << cell.algo << ", " << cell.id;
    }
}

TEST_F(EnginePanelTest, NoAlgorithmSelectedIsLaidOutAsDigital)
{
    // Start from Multitap, which shows the pattern knob and hides duck, so that falling back to
    // Digital has something to change.
    selectAlgorithm(5);
    // Id 0 means no selection in a JUCE combo box. Without a notification the parameter stays at 5
    // and no layout is triggered, hence the direct call below; the layout must follow the box, not
    // the parameter.
    child<juce::ComboBox>(panel, "algo").setSelectedId(0, juce::dontSendNotification);
    panel.updateAlgorithmLayout();
    EXPECT_EQ(knob("mod_rate").caption.getText(), "MOD RATE");
    EXPECT_TRUE(knob("duck").isVisible());
    EXPECT_FALSE(knob("pattern").isVisible());
    EXPECT_EQ(knob("duck").getBounds(), juce::Rectangle<int>(18, 236, 181, 78));
}

TEST_F(EnginePanelTest, SelectorAndSwitchChangesNotifyButKnobMovesDoNot)
{
    // Start from zero so that only the knob moves below can be counted.
    changes = 0;
    setPlain(*processor, "a_feedback", 0.9f);
    setPlain(*processor, "a_time", 0.9f);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(knob("feedback").valueLabel.getText(), "90%");

    // One parameter for the algorithm selector and one for each switch whose change must reach
    // onChange.
    for (const char* id : { "a_algo", "a_enable", "a_oct_enable", "a_pingpong", "a_reverse", "a_sync" })
    {
        const int before = changes;
        auto* param = processor->apvts.getParameter(id);
        // The value is normalised here, and jumping to the far end guarantees a real change. For
        // a_algo the ends are the first and the last algorithm.
        param->setValueNotifyingHost(param->getValue() > 0.5f ? 0.0f : 1.0f);
        // Only an increase is required, because one change may notify more than once.
        EXPECT_GT(changes, before) << id;
    }
    // A change on another slot is not this panel's business.
    const int before = changes;
    setPlain(*processor, "b_algo", 4.0f);
    EXPECT_EQ(changes, before);
}

TEST_F(EnginePanelTest, OctaveSectionRecedesWhileTheOctaveIsOff)
{
    auto& toggle = child<juce::ToggleButton>(panel, "oct_enable");
    // The octave starts switched off, so turning it on first makes both passes real changes.
    for (bool on : { true, false })
    {
        setPlain(*processor, "a_oct_enable", on ? 1.0f : 0.0f);
        EXPECT_EQ(toggle.getButtonText(), on ? "On" : "Off");
        EXPECT_EQ(panel.isOctaveOn(), on);
        for (const char* id : { "oct_level", "oct_feedback", "oct_dry" })
        {
            auto& k = knob(id);
            // Tone 0 is slot A's colour and tone 3 the receded one; slot B uses 1.
            EXPECT_EQ(CorvaneLookAndFeel::toneOf(k.slider), on ? 0 : 3) << id;
            EXPECT_FLOAT_EQ(k.slider.getAlpha(), on ? 1.0f : 0.4f) << id;
            EXPECT_FLOAT_EQ(k.caption.getAlpha(), on ? 1.0f : 0.4f) << id;
            EXPECT_FLOAT_EQ(k.valueLabel.getAlpha(), on ? 1.0f : 0.4f) << id;
            // The fade sits on the slider, caption and read-out, not on the knob that holds them.
            // Alpha multiplies down the component tree, so fading both would give 0.4 x 0.4 =
            // 0.16.
            EXPECT_FLOAT_EQ(k.getAlpha(), 1.0f) << id;
            // A receded knob can still be moved, so the octave can be set up while it is off.
            EXPECT_TRUE(k.slider.isEnabled()) << id;
        }
    }
}

TEST_F(EnginePanelTest, TheSyncSwitchIsBoundToItsSlotsTempoSyncAndLightsInTheSlotColour)
{
    auto& sync = child<juce::Button>(panel, "sync");
    EXPECT_FALSE(panel.isSynced());
    // Its LED, 10 px in from the left at mid-height, dark while off.
    const auto ledAt = [&] { return snapshot(panel).getPixelAt(sync.getX() + 10, sync.getY() + 15); };
    EXPECT_LT(ledAt().getGreen(), 100);

    setPlain(*processor, "a_sync", 1.0f);
    EXPECT_TRUE(panel.isSynced());
    EXPECT_TRUE(sync.getToggleState());
    EXPECT_EQ(ledAt(), CorvaneColours::engA);
    const auto drawn = DrawnText::of(panel);
    EXPECT_TRUE(drawn.contains("SYNC")) << drawn;

    // triggerClick only posts a message, so the queue has to be run before the parameter is read.
    // The click turns sync off again, which proves the binding from button to parameter as well.
    sync.triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ(plain(*processor, "a_sync"), 0.0f);
    EXPECT_TRUE(sync.getTooltip().startsWith("Tempo Sync"));
}

TEST_F(EnginePanelTest, KnobsResetToTheirNeutralValues)
{
    // Neutral is not always zero or the middle: on a scale of -24 to +12 dB the output reaches 0
    // dB at 24 / 36 = 2/3, while pitch has its 0 st at 0.5.
    const std::pair<const char*, double> resets[] = {
        { "output", 2.0 / 3.0 }, { "pitch", 0.5 },  { "sweep", 0.0 },     { "duck", 0.0 },
        { "saturation", 0.3 },   { "mod_rate", 0.25 }, { "feedback", 0.45 }, { "dry", 1.0 },
        { "oct_dry", 1.0 },
    };
    for (const auto& [id, value] : resets)
    {
        EXPECT_NEAR(knob(id).slider.getDoubleClickReturnValue(), value, 1e-6) << id;
        EXPECT_TRUE(knob(id).slider.isDoubleClickReturnEnabled()) << id;
    }
}

// Does without the fixture, whose panel is always slot A. The panel is declared after the
// processor and so is destroyed before it.
TEST(EnginePanelSlot, SlotBIsDrawnInTheEngineBColour)
{
    auto processor = makeProcessor();
    EnginePanel panel(processor->apvts, 'b');
    for (const char* id : { "pingpong", "reverse", "oct_enable", "sync" })
        EXPECT_EQ(CorvaneLookAndFeel::toneOf(*panel.findChildWithID(id)), 1) << id;
    EXPECT_EQ(CorvaneLookAndFeel::toneOf(child<LabeledKnob>(panel, "feedback").slider), 1);
    // Slot B's algorithm before any parameter is touched.
    EXPECT_EQ(panel.getAlgorithmName(), "Reelio");
    EXPECT_EQ(child<juce::Button>(panel, "enable").getName(), "fs");
}

TEST_F(EnginePanelTest, BypassedSlotDimsTheBadge)
{
    // The badge sits at (18, 14) in the slot colour; a bypassed slot veils it.
    EXPECT_EQ(snapshot(panel).getPixelAt(21, 17), CorvaneColours::engA);
    setPlain(*processor, "a_enable", 0.0f);
    EXPECT_FALSE(panel.isSlotOn());
    const auto veiled = snapshot(panel).getPixelAt(21, 17);
    // The veil moves the colour 45% of the way towards ink3. Each channel may be off by 2 to allow
    // for rounding while blending.
    const auto expected = CorvaneColours::engA.interpolatedWith(CorvaneColours::ink3, 0.45f);
    EXPECT_NEAR(veiled.getRed(), expected.getRed(), 2);
    EXPECT_NEAR(veiled.getGreen(), expected.getGreen(), 2);
    EXPECT_NEAR(veiled.getBlue(), expected.getBlue(), 2);
}

TEST_F(EnginePanelTest, FootswitchCaptionSaysWhetherTheSlotIsActive)
{
    auto& footswitch = child<juce::Button>(panel, "enable");
    // The drawn text comes back without spaces, so the three parts run together: DELAY, A, ACTIVE.
    // Only the end is compared, which leaves room for anything drawn earlier.
    EXPECT_TRUE(DrawnText::of(footswitch).endsWith("DELAYAACTIVE")) << DrawnText::of(footswitch);

    setPlain(*processor, "a_enable", 0.0f);
    EXPECT_TRUE(DrawnText::of(footswitch).endsWith("DELAYABYPASSED")) << DrawnText::of(footswitch);

    // A second panel on the same processor shows that the caption follows its own slot: A is
    // bypassed at this point while B is active.
    EnginePanel panelB(processor->apvts, 'b');
    setPlain(*processor, "b_enable", 1.0f);
    EXPECT_TRUE(DrawnText::of(child<juce::Button>(panelB, "enable")).endsWith("DELAYBACTIVE"));
}

TEST_F(EnginePanelTest, ASwitchedOffSlotsControlsRecede)
{
    // Drawn over its controls, not under them: a knob's lit arc and the algorithm box's text fade.
    const auto arcPixel = [this] {
        auto& k = knob("feedback");
        const auto image = snapshot(panel);
        // The value arc's start at seven-thirty, inside the dial.
        const auto dial = panel.getLocalArea(&k.slider, k.slider.getLocalBounds());
        return image.getPixelAt(dial.getX() + dial.getWidth() / 5, dial.getBottom() - dial.getHeight() / 5);
    };
    const auto on = arcPixel();
    setPlain(*processor, "a_enable", 0.0f);
    const auto off = arcPixel();
    EXPECT_LT(off.getBrightness(), on.getBrightness() * 0.7f) << on.toDisplayString(false) << " " << off.toDisplayString(false);

    for (const char* id : { "feedback", "tone", "dry", "wet", "mod_rate", "mod_depth", "oct_level" })
    {
        // oct_level is at 0.4 too, although both the octave and the slot are off: the two reasons
        // to recede do not add up.
        EXPECT_FLOAT_EQ(knob(id).slider.getAlpha(), 0.4f) << id;
        EXPECT_EQ(CorvaneLookAndFeel::toneOf(knob(id).slider), 3) << id;
    }
    for (const char* id : { "algo", "subdiv", "sync", "oct_enable", "oct_mode", "pingpong", "reverse" })
        EXPECT_FLOAT_EQ(panel.findChildWithID(id)->getAlpha(), 0.4f) << id;
    EXPECT_FLOAT_EQ(panel.findChildWithID("enable")->getAlpha(), 1.0f) << "the footswitch turns it back on";

    // Back on: lit again, except the octave knobs while the octave is off.
    setPlain(*processor, "a_enable", 1.0f);
    // The pixel has to match the first one exactly, so nothing of the fade may remain.
    EXPECT_EQ(arcPixel(), on);
    EXPECT_FLOAT_EQ(knob("feedback").slider.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(panel.findChildWithID("algo")->getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(knob("oct_level").slider.getAlpha(), 0.4f);
}

TEST_F(EnginePanelTest, EveryAlgorithmNameShowsWholeInItsBox)
{
    // Dual Reelio's box is the narrowest: a name a little too long is narrowed, never cut.
    for (int algo = 0; algo < 9; ++algo)
    {
        // Selecting the algorithm also resizes the box, for example to 140 px for Digital and 100
        // px for Dual Reelio, so each name is tested at the width it really gets. The names are
        // compared without spaces because the drawn text has none.
        selectAlgorithm(algo);
        EXPECT_EQ(DrawnText::of(child<juce::ComboBox>(panel, "algo")),
                  DrawnText::withoutSpaces(VexilAudioProcessor::algorithmNames[algo]));
    }
}
