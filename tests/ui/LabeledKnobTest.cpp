#include <gtest/gtest.h>

#include "UiTestUtils.h"
#include "ui/CorvaneColours.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/Fmt.h"
#include "ui/LabeledKnob.h"

using namespace uitest;

namespace
{
// Slot A's feedback knob (0..1 on a 0.001 grid, default 0.45) as the panel builds it.
class LabeledKnobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        knob.setLookAndFeel(&lookAndFeel);
        knob.setSize(90, 78);
        knob.attachTo(processor->apvts, "a_feedback");
    }
    void TearDown() override { knob.setLookAndFeel(nullptr); }

    float feedback() { return plain(*processor, "a_feedback"); }
    bool press(int keyCode, juce::ModifierKeys mods = {})
    {
        return knob.slider.keyPressed(juce::KeyPress(keyCode, mods, 0));
    }

    // As a user types into the open value (while it has the focus, typing takes nothing yet),
    // then presses `key`: Return by default.
    void typeValue(const juce::String& text, int key = juce::KeyPress::returnKey)
    {
        auto* editor = knob.valueLabel.getCurrentTextEditor();
        ASSERT_NE(editor, nullptr) << "the value is not open for typing";
        editor->setText(text, false);
        editor->keyPressed(juce::KeyPress(key));
        dispatchPendingMessages();
    }

    CorvaneLookAndFeel lookAndFeel;
    std::unique_ptr<VexilAudioProcessor> processor = makeProcessor();
    LabeledKnob knob { "Feedback", Tone::engineA, Fmt::pct, false };
};
} // namespace

TEST_F(LabeledKnobTest, KeysStepJumpAndResetTheValue)
{
    EXPECT_TRUE(knob.slider.getWantsKeyboardFocus());

    struct Step
    {
        const char* what;
        int key;
        juce::ModifierKeys mods;
        float expected;
    };
    const auto fine = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    const Step steps[] = {
        { "up", juce::KeyPress::upKey, {}, 0.46f },
        { "right", juce::KeyPress::rightKey, {}, 0.47f },
        { "down, fine", juce::KeyPress::downKey, fine, 0.469f },
        { "left, fine with Ctrl", juce::KeyPress::leftKey, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier), 0.468f },
        { "left", juce::KeyPress::leftKey, {}, 0.458f },
        { "page up", juce::KeyPress::pageUpKey, {}, 0.558f },
        { "end", juce::KeyPress::endKey, {}, 1.0f },
        { "up at the end stays", juce::KeyPress::upKey, {}, 1.0f },
        { "delete: the default", juce::KeyPress::deleteKey, {}, 0.45f },
        { "home", juce::KeyPress::homeKey, {}, 0.0f },
        { "down at the start stays", juce::KeyPress::downKey, {}, 0.0f },
        { "backspace: the default", juce::KeyPress::backspaceKey, {}, 0.45f },
    };
    for (const auto& step : steps)
    {
        EXPECT_TRUE(press(step.key, step.mods)) << step.what;
        EXPECT_NEAR(feedback(), step.expected, 1e-6) << step.what;
    }
    EXPECT_EQ(knob.valueLabel.getText(), "45%");
    EXPECT_FALSE(press('x')) << "other keys go on to the parent";
}

TEST_F(LabeledKnobTest, AValueTypedAfterReturnOrADoubleClickIsTakenByTheParametersOwnRules)
{
    // Return on the focused dial opens the value, showing the parameter's own text of it.
    EXPECT_TRUE(press(juce::KeyPress::returnKey));
    ASSERT_TRUE(knob.valueLabel.isBeingEdited());
    auto* editor = knob.valueLabel.getCurrentTextEditor();
    EXPECT_EQ(editor->getText(), processor->apvts.getParameter("a_feedback")->getCurrentValueAsText());
    EXPECT_EQ(editor->getHighlightedRegion().getLength(), editor->getText().length());
    typeValue("0.8");
    EXPECT_FLOAT_EQ(feedback(), 0.8f);
    EXPECT_EQ(knob.valueLabel.getText(), "80%");

    // A double-click on the value opens it too.
    static_cast<juce::Component&>(knob.valueLabel).mouseDoubleClick(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f,
                                                      0.0f, 0.0f, 0.0f, 0.0f, &knob.valueLabel, &knob.valueLabel,
                                                      juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(),
                                                      2, false));
    ASSERT_TRUE(knob.valueLabel.isBeingEdited());
    typeValue("  0.25 ");
    EXPECT_FLOAT_EQ(feedback(), 0.25f);

    // Past the end: clamped by the parameter, as its text rules say.
    knob.showValueEditor();
    typeValue("7");
    EXPECT_FLOAT_EQ(feedback(), 1.0f);

    // Escape: nothing taken.
    knob.showValueEditor();
    typeValue("0.1", juce::KeyPress::escapeKey);
    EXPECT_FALSE(knob.valueLabel.isBeingEdited());
    EXPECT_FLOAT_EQ(feedback(), 1.0f);
    EXPECT_EQ(knob.valueLabel.getText(), "100%");
}

TEST_F(LabeledKnobTest, NonsenseIsRefusedInSightAndChangesNothing)
{
    for (const char* nonsense : { "abc", "", "  ", "-", ".x", "loud" })
    {
        knob.showValueEditor();
        typeValue(nonsense);
        EXPECT_FLOAT_EQ(feedback(), 0.45f) << nonsense;
        EXPECT_EQ(knob.valueLabel.getText(), LabeledKnob::refusalText) << nonsense;
        EXPECT_EQ(knob.valueLabel.findColour(juce::Label::textColourId), CorvaneColours::warn) << nonsense;
    }

    // The refusal gives way to the value after its moment, or at once when the value moves.
    ASSERT_TRUE(pumpUntil([this] { return knob.valueLabel.getText() == "45%"; }, 5000));
    EXPECT_NE(knob.valueLabel.findColour(juce::Label::textColourId), CorvaneColours::warn);
    knob.showValueEditor();
    typeValue("what");
    press(juce::KeyPress::upKey);
    EXPECT_EQ(knob.valueLabel.getText(), "46%");
}

TEST_F(LabeledKnobTest, TheFocusedDialWearsALightGoldRing)
{
    knob.setVisible(true);
    knob.addToDesktop(0);
    // Just outside the value track, straight above the dial's centre.
    const auto dial = knob.slider.getBounds();
    const juce::Point<int> onRing(dial.getCentreX(), dial.getY() + 1);
    const auto before = snapshot(knob).getPixelAt(onRing.x, onRing.y);

    // The window takes the focus when the display grants it; asked again until it does.
    ASSERT_TRUE(pumpUntil([this] {
        if (! knob.slider.hasKeyboardFocus(false))
            knob.slider.grabKeyboardFocus();
        return knob.slider.hasKeyboardFocus(false);
    }, 5000));
    const auto focused = snapshot(knob).getPixelAt(onRing.x, onRing.y);
    EXPECT_GT(focused.getBrightness(), before.getBrightness() + 0.3f)
        << before.toDisplayString(true) << " -> " << focused.toDisplayString(true);
    EXPECT_GT(focused.getRed(), focused.getBlue()) << "gold, not grey";

    knob.giveAwayKeyboardFocus();
    EXPECT_EQ(snapshot(knob).getPixelAt(onRing.x, onRing.y), before);
    knob.removeFromDesktop();
}
