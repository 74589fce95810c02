/*
 * Turns taps on a pad, or a typed tempo, into one delay time written to both slots' parameters,
 * and shows slot A's time back as BPM and as a pulsing light. A press feeds the clock reading to
 * the tap series, and setBothTimes converts what comes out into parameter values. The way back is
 * polled: a 30 Hz timer runs tick, which fades the tap flash, derives the beat pulse from slot A's
 * time and rewrites the read-out unless it is being edited. Painting takes the brighter of the two
 * light levels, so taps and beats share one lamp.
 */
#include "TapTempoButton.h"

#include <cmath>

#include "CorvaneColours.h"
#include "CorvaneFonts.h"
#include "TrackedText.h"

namespace
{
namespace C = CorvaneColours;

const juce::Colour fieldBacking { 0xff101a26 };

// The time knob's mapping: 20 ms at 0 to 2000 ms at 1.
double msForValue(float v)
{
    // Exponential, so equal knob steps multiply the time by equal factors: 0.5 gives 20 * 10 = 200
    // ms. Values outside 0 to 1 are clamped first.
    return 20.0 * std::pow(100.0, juce::jlimit(0.0, 1.0, (double) v));
}

juce::String withoutBpmSuffix(const juce::String& text)
{
    auto s = text.trim();
    if (s.endsWithIgnoreCase("BPM"))
        s = s.dropLastCharacters(3).trim();
    return s;
}
} // namespace

TapTempoButton::TapTempoButton(juce::AudioProcessorValueTreeState& state, Clock clockToUse)
    : clock(clockToUse ? std::move(clockToUse) : Clock([] { return juce::Time::getMillisecondCounterHiRes(); })),
      timeA(state.getParameter("a_time")),
      timeB(state.getParameter("b_time"))
{
    setTooltip(juce::String::fromUTF8("Tap Tempo \xe2\x80\x94 Clique para definir o tempo, ou clique no BPM para "
                                      "digitar manualmente"));
    bpmField.setComponentID("bpm");
    bpmField.addListener(this);
    addAndMakeVisible(bpmField);
    updateBpmDisplay();
    startTimerHz(30);
}

TapTempoButton::~TapTempoButton()
{
    bpmField.removeListener(this);
}

// The value goes through the host-notifying setter, so the host and attached controls see it. A
// pointer is null when the state has no parameter of that id, and that slot is then skipped.
void TapTempoButton::setBothTimes(double milliseconds)
{
    const float v = vexildelay::timeValueForMs(milliseconds);
    for (auto* p : { timeA, timeB })
        if (p != nullptr)
            p->setValueNotifyingHost(p->convertTo0to1(v));
}

void TapTempoButton::registerTap()
{
    // Whole milliseconds, as the system's millisecond counter counts them.
    if (const auto ms = taps.tap((double) (juce::uint32) clock()))
        setBothTimes(*ms);
    // Set even when the series gives no time yet, so a press is always acknowledged.
    tapFlash = 1.0f;
}

void TapTempoButton::updateBpmDisplay()
{
    if (timeA == nullptr)
        return;

    // 500 ms reads as 120 BPM; the clamp keeps the read-out between 30 and 3000.
    const auto ms = juce::jlimit(20.0, 2000.0, msForValue(timeA->convertFrom0to1(timeA->getValue())));
    const auto text = juce::String(juce::roundToInt(60000.0 / ms)) + " BPM";
    // Written without notification, since a change message would reach labelTextChanged and set
    // both times again from the rounded number.
    if (bpmField.getText() != text && ! bpmField.isBeingEdited())
        bpmField.setText(text, juce::dontSendNotification);

    bpmField.setColour(juce::Label::textColourId, juce::jmax(tapFlash, beatPulse) > 0.3f ? C::goldLight : C::textMute);
}

bool TapTempoButton::tick()
{
    bool changed = false;
    // From 1.0 the flash fades over 21 ticks, about 0.7 s at 30 Hz, then snaps to zero and stops
    // asking for repaints.
    if (tapFlash > 0.01f)
    {
        tapFlash *= 0.8f;
        if (tapFlash <= 0.01f)
            tapFlash = 0.0f;
        changed = true;
    }

    // The beat light follows slot A's time on the system clock, not the taps.
    if (timeA != nullptr)
    {
        const double period = juce::jlimit(20.0, 2000.0, msForValue(timeA->convertFrom0to1(timeA->getValue())));
        // The pulse jumps to 1 at the start of a period and falls to 0 over its first 18 %, which
        // is 90 ms of a 500 ms period.
        const double phase = std::fmod(clock(), period) / period;
        const float pulse = phase < 0.18 ? (float) (1.0 - phase / 0.18) : 0.0f;
        if (std::abs(pulse - beatPulse) > 0.02f)
        {
            beatPulse = pulse;
            changed = true;
        }
    }

    // Comes last because the text colour is taken from the tapFlash and beatPulse just computed.
    if (! bpmField.isBeingEdited())
        updateBpmDisplay();
    return changed;
}

void TapTempoButton::timerCallback()
{
    if (tick())
        repaint();
}

void TapTempoButton::mouseDown(const juce::MouseEvent&)
{
    pressed = true;
    // The field is a child with its own position, so it must be moved by the pixel that paint
    // shifts the pad.
    bpmField.setTopLeftPosition(bpmField.getX(), fieldRestY + 1);
    registerTap();
    repaint();
}

void TapTempoButton::mouseUp(const juce::MouseEvent&)
{
    pressed = false;
    bpmField.setTopLeftPosition(bpmField.getX(), fieldRestY);
    repaint();
}

void TapTempoButton::mouseDoubleClick(const juce::MouseEvent&)
{
    // Both presses of the double-click have already gone through mouseDown, so they count as taps
    // as well.
    bpmField.showEditor();
}

void TapTempoButton::labelTextChanged(juce::Label* label)
{
    if (label != &bpmField)
        return;

    // Empty text parses as 0 and fails the range test, which also keeps the division away from
    // zero; the read-out then returns to the current time. A typed 120 gives 500 ms.
    const float bpm = withoutBpmSuffix(bpmField.getText()).getFloatValue();
    if (bpm >= 20.0f && bpm <= 3000.0f)
        setBothTimes(60000.0 / bpm);
    updateBpmDisplay();
}

void TapTempoButton::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    auto pad = bounds.reduced(2.0f);
    if (pressed)
        pad.translate(0.0f, 1.0f);

    g.setColour(pressed ? C::ink2 : C::ink3);
    g.fillRoundedRectangle(pad, 5.0f);

    const float glow = juce::jmax(tapFlash, beatPulse);
    g.setColour(C::gold.interpolatedWith(C::goldLight, glow).withAlpha(0.35f + 0.65f * glow));
    g.drawRoundedRectangle(pad, 5.0f, pressed ? 1.5f : 1.0f);

    const juce::Point<float> light(pad.getCentreX(), pad.getY() + 15.0f);
    const auto lamp = juce::Rectangle<float>(10.0f, 10.0f).withCentre(light);
    if (glow > 0.05f)
    {
        g.setColour(C::gold.withAlpha(0.5f * glow));
        g.fillEllipse(juce::Rectangle<float>(10.0f + 10.0f * glow, 10.0f + 10.0f * glow).withCentre(light));
        g.setColour(C::goldLight.interpolatedWith(juce::Colours::white, 0.6f * glow));
        g.fillEllipse(lamp);
    }
    else
    {
        g.setColour(fieldBacking);
        g.fillEllipse(lamp);
        g.setColour(C::hairline);
        g.drawEllipse(lamp, 1.0f);
    }

    g.setFont(CorvaneFonts::display(16.0f));
    g.setColour(pressed || glow > 0.3f ? C::goldLight : C::gold);
    drawTracked(g, "TAP", { pad.getX(), pad.getY() + 27.0f, pad.getWidth(), 22.0f }, 2.5f,
                juce::Justification::centred);

    // The backing is painted here, beneath the label's transparent background, and from its live
    // bounds, so it follows the pressed offset.
    const auto field = bpmField.getBounds().toFloat();
    g.setColour(fieldBacking.withAlpha(0.7f));
    g.fillRoundedRectangle(field, 3.0f);
    g.setColour(C::hairline.withAlpha(0.5f));
    g.drawRoundedRectangle(field, 3.0f, 1.0f);
}

void TapTempoButton::resized()
{
    const auto b = getLocalBounds();
    // The 2 is the pad's inset in paint, and the sum is 50 at rest. A resize during a press keeps
    // the one-pixel offset.
    fieldRestY = b.getY() + 2 + 48;
    bpmField.setBounds(b.getX() + 6, fieldRestY + (pressed ? 1 : 0), b.getWidth() - 12, 18);
}

//==============================================================================
TapTempoButton::BpmField::BpmField()
{
    setJustificationType(juce::Justification::centred);
    setFont(CorvaneFonts::mono(10.0f));
    setColour(juce::Label::textColourId, C::textMute);
    setColour(juce::Label::textWhenEditingColourId, C::goldLight);
    setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    setColour(juce::Label::backgroundWhenEditingColourId, fieldBacking);
    setColour(juce::Label::outlineWhenEditingColourId, C::gold);
    // Clicking away commits what was typed rather than throwing it away.
    setEditable(true, true, false);
    setTooltip("Clique para digitar o BPM manualmente");
    setMouseCursor(juce::MouseCursor::IBeamCursor);
}

void TapTempoButton::BpmField::mouseDown(const juce::MouseEvent& e)
{
    juce::Label::mouseDown(e);
    showEditor();
}

juce::TextEditor* TapTempoButton::BpmField::createEditorComponent()
{
    auto* textEditor = juce::Label::createEditorComponent();
    textEditor->setJustification(juce::Justification::centred);
    textEditor->setColour(juce::TextEditor::backgroundColourId, fieldBacking);
    textEditor->setColour(juce::TextEditor::textColourId, C::goldLight);
    textEditor->setColour(juce::TextEditor::highlightColourId, C::gold.withAlpha(0.4f));
    textEditor->setColour(juce::TextEditor::outlineColourId, C::gold);
    textEditor->setColour(juce::TextEditor::focusedOutlineColourId, C::goldLight);
    textEditor->setFont(CorvaneFonts::mono(10.5f));
    textEditor->setInputRestrictions(6, "0123456789.");
    return textEditor;
}

// The user edits the bare number: the " BPM" of the read-out is taken off and the rest selected.
void TapTempoButton::BpmField::editorShown(juce::TextEditor* textEditor)
{
    if (textEditor != nullptr)
    {
        textEditor->setText(withoutBpmSuffix(textEditor->getText()), false);
        textEditor->selectAll();
    }
    juce::Label::editorShown(textEditor);
}
