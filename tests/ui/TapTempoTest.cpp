#include <gtest/gtest.h>

#include <cmath>

#include "UiTestUtils.h"
#include "ui/CorvaneColours.h"
#include "ui/TapTempoButton.h"

using namespace uitest;

namespace
{
// The time knob's value for a time in ms, as the parameter stores it (on its 0.001 grid).
float valueFor(double ms)
{
    return std::round(1000.0f * (float) (0.5 * std::log10(ms / 20.0))) / 1000.0f;
}

class TapTempoTest : public ::testing::Test
{
protected:
    void SetUp() override { pad.setSize(96, 76); }

    void tapAt(double ms)
    {
        now = ms;
        pad.registerTap();
    }

    void type(const juce::String& text)
    {
        field().setText(text, juce::sendNotificationSync);
    }

    juce::Label& field() { return child<juce::Label>(pad, "bpm"); }

    std::unique_ptr<VexilAudioProcessor> processor = makeProcessor();
    double now = 10000.0;
    TapTempoButton pad { processor->apvts, [this] { return now; } };
};
} // namespace

TEST_F(TapTempoTest, TwoTapsSetBothTimesAndTheTempo)
{
    tapAt(10000.0);
    EXPECT_FLOAT_EQ(plain(*processor, "a_time"), 0.35f);   // the first tap only starts the series
    tapAt(10500.0);
    EXPECT_FLOAT_EQ(plain(*processor, "a_time"), valueFor(500.0));
    EXPECT_FLOAT_EQ(plain(*processor, "b_time"), valueFor(500.0));
    pad.updateBpmDisplay();
    EXPECT_EQ(field().getText(), "120 BPM");
}

TEST_F(TapTempoTest, AveragesTheLastFourIntervals)
{
    for (double t : { 10000.0, 10400.0, 10800.0, 11200.0, 11600.0, 12200.0 })
        tapAt(t);
    EXPECT_FLOAT_EQ(plain(*processor, "a_time"), valueFor(450.0));   // (400 + 400 + 400 + 600) / 4
}

TEST_F(TapTempoTest, IgnoresBounceAndStartsOverAfterALongPause)
{
    struct Case
    {
        const char* what;
        std::vector<double> taps;
        float expected;
    };
    const Case cases[] = {
        { "taps 100 ms apart are bounce", { 10000.0, 10100.0, 10200.0, 10300.0 }, 0.35f },
        { "a bounce does not break the series", { 10000.0, 10100.0, 10600.0 }, valueFor(500.0) },
        { "3000 ms still counts", { 10000.0, 13000.0 }, 1.0f },
        { "3001 ms starts over", { 10000.0, 10500.0, 13501.0, 14501.0 }, valueFor(1000.0) },
    };
    for (const auto& c : cases)
    {
        auto processorForCase = makeProcessor();
        double clock = 0.0;
        TapTempoButton casePad(processorForCase->apvts, [&clock] { return clock; });
        for (double t : c.taps)
        {
            clock = t;
            casePad.registerTap();
        }
        EXPECT_FLOAT_EQ(plain(*processorForCase, "a_time"), c.expected) << c.what;
    }
}

TEST_F(TapTempoTest, EveryTapFlashesTheTempo)
{
    // Half-way through the beat the pulse light is dark, so only the flash lights the field.
    const double period = 20.0 * std::pow(100.0, 0.35);
    now = 200.5 * period;
    pad.tick();
    EXPECT_EQ(field().findColour(juce::Label::textColourId), CorvaneColours::textMute);

    tapAt(now + 100.0 * period);
    tapAt(now + 100.0);   // bounce: no timing, still a flash
    pad.updateBpmDisplay();
    EXPECT_EQ(field().findColour(juce::Label::textColourId), CorvaneColours::goldLight);
}

TEST_F(TapTempoTest, RepaintsOnlyWhileSomethingChanges)
{
    const double period = 20.0 * std::pow(100.0, 0.35);
    now = 300.5 * period;   // mid-beat: the pulse stays dark while the clock stands still
    pad.tick();
    EXPECT_FALSE(pad.tick());
    EXPECT_FALSE(pad.tick());

    pad.registerTap();
    int repaints = 0;
    while (pad.tick() && repaints < 100)
        ++repaints;
    EXPECT_EQ(repaints, 21);   // 0.8^21 is the first power at or below 0.01
    EXPECT_FALSE(pad.tick());

    now = 301.05 * period;     // early in a beat the pulse lights up once
    EXPECT_TRUE(pad.tick());
    EXPECT_FALSE(pad.tick());
}

TEST_F(TapTempoTest, TypedTempoSetsBothTimesWithinItsRange)
{
    struct Case
    {
        const char* typed;
        float expectedTime;
        const char* shown;
    };
    const Case cases[] = {
        { "120", valueFor(500.0), "120 BPM" },
        { "10", valueFor(500.0), "120 BPM" },     // below 20 BPM: refused, the old tempo returns
        { "25", 1.0f, "30 BPM" },                 // 2400 ms is beyond the longest time
        { "3000", 0.0f, "3000 BPM" },
        { "3001", 0.0f, "3000 BPM" },
        { "90 bpm", valueFor(60000.0 / 90.0), "90 BPM" },
        { "fast", valueFor(60000.0 / 90.0), "90 BPM" },
    };
    for (const auto& c : cases)
    {
        type(c.typed);
        EXPECT_FLOAT_EQ(plain(*processor, "a_time"), c.expectedTime) << c.typed;
        EXPECT_FLOAT_EQ(plain(*processor, "b_time"), c.expectedTime) << c.typed;
        EXPECT_EQ(field().getText(), c.shown) << c.typed;
    }
}

TEST_F(TapTempoTest, TheFieldEditsTheBareNumber)
{
    pad.updateBpmDisplay();
    EXPECT_EQ(field().getText(), "599 BPM");   // the default 100.2 ms

    field().showEditor();
    auto* editor = field().getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getText(), "599");
    EXPECT_EQ(editor->getHighlightedRegion(), juce::Range<int>(0, 3));

    // Typing replaces the selection; at most six characters, digits and the point only.
    editor->insertTextAtCaret("1234567");
    EXPECT_EQ(editor->getText(), "123456");
    editor->selectAll();
    editor->insertTextAtCaret("9x0 b");
    EXPECT_EQ(editor->getText(), "90");

    field().hideEditor(false);
    EXPECT_FLOAT_EQ(plain(*processor, "a_time"), valueFor(60000.0 / 90.0));
    EXPECT_EQ(field().getText(), "90 BPM");
}

namespace
{
// A mouse event on the pad as JUCE delivers it: `clicks` 2 for the second press of a double click.
juce::MouseEvent padEvent(juce::Component& pad, int clicks)
{
    const juce::Point<float> centre(48.0f, 20.0f);
    const auto time = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys::leftButtonModifier,
             1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &pad, &pad, time, centre, time, clicks, false };
}
} // namespace

TEST_F(TapTempoTest, AClickOnThePadIsATapAndADoubleClickOpensTheTempoField)
{
    const auto restY = field().getY();

    // Press and release: a tap each time, the field sinking a pixel while the pad is held.
    for (double t : { 10000.0, 10500.0 })
    {
        now = t;
        pad.mouseDown(padEvent(pad, 1));
        EXPECT_EQ(field().getY(), restY + 1);
        pad.mouseUp(padEvent(pad, 1));
        EXPECT_EQ(field().getY(), restY);
    }
    EXPECT_FLOAT_EQ(plain(*processor, "a_time"), valueFor(500.0)) << "two clicks 500 ms apart";
    EXPECT_FALSE(field().isBeingEdited());

    // A double click: its second press is a tap too (a bounce here), and the field opens.
    now = 10600.0;
    pad.mouseDown(padEvent(pad, 2));
    pad.mouseUp(padEvent(pad, 2));
    pad.mouseDoubleClick(padEvent(pad, 2));
    EXPECT_TRUE(field().isBeingEdited());
    EXPECT_FLOAT_EQ(plain(*processor, "a_time"), valueFor(500.0)) << "100 ms after the last tap: bounce";
    field().hideEditor(true);
}

TEST_F(TapTempoTest, ATypedTempoIsTakenOnReturnAndOnFocusLossAndEscapeCancelsIt)
{
    // As a user types: open the field, type a number into it (while the field has the focus,
    // typing takes nothing yet), then leave it.
    const auto typeAndLeave = [this](const juce::String& typed, const std::function<void(juce::TextEditor&)>& leave) {
        field().showEditor();
        auto* editor = field().getCurrentTextEditor();
        ASSERT_NE(editor, nullptr);
        editor->setText(typed, false);
        leave(*editor);
        dispatchPendingMessages();   // the editor reports Return and focus loss asynchronously
        EXPECT_FALSE(field().isBeingEdited()) << typed;
    };
    const auto pressReturn = [](juce::TextEditor& e) { e.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); };
    const auto clickElsewhere = [](juce::TextEditor& e) { e.focusLost(juce::Component::focusChangedByMouseClick); };
    const auto pressEscape = [](juce::TextEditor& e) { e.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); };

    typeAndLeave("120", pressReturn);
    EXPECT_FLOAT_EQ(plain(*processor, "a_time"), valueFor(500.0));
    EXPECT_FLOAT_EQ(plain(*processor, "b_time"), valueFor(500.0));
    EXPECT_EQ(field().getText(), "120 BPM");

    typeAndLeave("75", clickElsewhere);
    EXPECT_FLOAT_EQ(plain(*processor, "a_time"), valueFor(800.0));
    EXPECT_FLOAT_EQ(plain(*processor, "b_time"), valueFor(800.0));
    EXPECT_EQ(field().getText(), "75 BPM");

    typeAndLeave("150", pressEscape);
    EXPECT_FLOAT_EQ(plain(*processor, "a_time"), valueFor(800.0));
    EXPECT_EQ(field().getText(), "75 BPM");

    // Out of range on Return: refused, the tempo that plays is shown again.
    typeAndLeave("5", pressReturn);
    EXPECT_FLOAT_EQ(plain(*processor, "a_time"), valueFor(800.0));
    EXPECT_EQ(field().getText(), "75 BPM");
}
