/*
 * Joins a dial, a caption and an editable read-out around one parameter. Dial movement reaches the
 * read-out through the formatter; typed text goes to the parameter, and the attachment brings the
 * new value back to the dial. The read-out also carries the refusal message, and a running timer
 * marks the time it is up. Typed values are refused until attachTo has supplied the parameter.
 */
#include "LabeledKnob.h"

#include "CorvaneColours.h"
#include "CorvaneFonts.h"

namespace
{
// Seven-thirty to four-thirty, clockwise through twelve.
constexpr float kRotaryStart = 1.25f * juce::MathConstants<float>::pi;
// The end lies past a full turn so that it stays greater than the start: 2.75 pi less 1.25 pi is
// 1.5 pi, a travel of 270 degrees.
constexpr float kRotaryEnd = 2.75f * juce::MathConstants<float>::pi;
constexpr int kRefusalMs = 1500;

// A number as the start of the text: an optional sign, then digits, or a point and a digit.
bool startsWithNumber(const juce::String& text)
{
    // Only the beginning is checked, so "12 dB" and "-.5" pass while "-" and "abc" fail.
    auto t = text.trimStart();
    if (t.startsWithChar('-') || t.startsWithChar('+'))
        t = t.substring(1);
    if (t.startsWithChar('.'))
        t = t.substring(1);
    return t.isNotEmpty() && juce::CharacterFunctions::isDigit(t[0]);
}
} // namespace

LabeledKnob::LabeledKnob(const juce::String& captionText, Tone tone, Formatter valueFormatter, bool bipolar)
    : formatter(std::move(valueFormatter))
{
    slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    slider.setRotaryParameters(kRotaryStart, kRotaryEnd, true);
    slider.setDoubleClickReturnValue(true, 0.5);
    slider.getProperties().set("tone", static_cast<int>(tone));
    slider.getProperties().set("bipolar", bipolar);
    slider.onValueChange = [this] {
        if (isTimerRunning())
            timerCallback();   // a new value ends a refusal's moment
        else
            refreshValueLabel();
    };
    addAndMakeVisible(slider);

    caption.setText(captionText, juce::dontSendNotification);
    caption.setFont(CorvaneFonts::sans(9.5f, true));
    caption.setColour(juce::Label::textColourId, CorvaneColours::textDim);
    caption.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(caption);

    valueLabel.setFont(CorvaneFonts::mono(10.5f));
    valueLabel.setJustificationType(juce::Justification::centred);
    // A double-click opens the editor, a single one does not. The last argument keeps the typed
    // text when focus is lost, so clicking elsewhere applies it.
    valueLabel.setEditable(false, true, false);
    valueLabel.setColour(juce::Label::textWhenEditingColourId, CorvaneColours::goldLight);
    valueLabel.setColour(juce::Label::backgroundWhenEditingColourId, CorvaneColours::ink);
    valueLabel.setColour(juce::Label::outlineWhenEditingColourId, CorvaneColours::gold);
    valueLabel.onEditorShow = [this] {
        if (auto* editor = valueLabel.getCurrentTextEditor())
        {
            editor->setJustification(juce::Justification::centred);
            // The read-out may be rounded by the formatter, so editing starts from the parameter's
            // own text. The editor is changed without a notification.
            if (parameter != nullptr)
                editor->setText(parameter->getCurrentValueAsText(), false);
            editor->selectAll();
        }
    };
    valueLabel.onTextChange = [this] { applyTypedValue(valueLabel.getText()); };
    addAndMakeVisible(valueLabel);

    slider.onTypeValueRequested = [this] { showValueEditor(); };
}

void LabeledKnob::showValueEditor()
{
    stopTimer();
    valueLabel.showEditor();
}

bool LabeledKnob::applyTypedValue(const juce::String& text)
{
    if (parameter == nullptr || ! startsWithNumber(text))
    {
        valueLabel.setText(refusalText, juce::dontSendNotification);
        valueLabel.setColour(juce::Label::textColourId, CorvaneColours::warn);
        startTimer(kRefusalMs);
        return false;
    }

    // The gesture brackets the change so that the host sees one complete edit.
    parameter->beginChangeGesture();
    // getValueForText returns the normalised 0..1 value, which is what setValueNotifyingHost
    // takes.
    parameter->setValueNotifyingHost(parameter->getValueForText(text.trim()));
    parameter->endChangeGesture();
    // Typing the current value again moves no slider and so fires no onValueChange; this call
    // still replaces the raw typed text with the formatted one.
    refreshValueLabel();
    return true;
}

void LabeledKnob::timerCallback()
{
    // A JUCE timer repeats until stopped, so the first tick ends it. Removing the colour lets the
    // label fall back to its look-and-feel's.
    stopTimer();
    valueLabel.removeColour(juce::Label::textColourId);
    refreshValueLabel();
}

void LabeledKnob::setFormatter(Formatter f)
{
    formatter = std::move(f);
    refreshValueLabel();
}

void LabeledKnob::setTone(Tone t)
{
    slider.getProperties().set("tone", static_cast<int>(t));
    repaint();
}

void LabeledKnob::setReceded(bool receded, Tone liveTone)
{
    setTone(receded ? Tone::muted : liveTone);
    const float alpha = receded ? 0.4f : 1.0f;
    slider.setAlpha(alpha);
    caption.setAlpha(alpha);
    valueLabel.setAlpha(alpha);
}

void LabeledKnob::attachTo(juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterId)
{
    // The pointer is not owned here; the parameter belongs to the processor and must outlive this
    // knob's use of it.
    parameter = apvts.getParameter(parameterId);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(apvts, parameterId, slider);
    // If the slider already stood at the parameter's value, attaching fires no change, so the
    // handler is called directly to fill the read-out.
    slider.onValueChange();
}

void LabeledKnob::refreshValueLabel()
{
    if (formatter)
        valueLabel.setText(formatter((float) slider.getValue()), juce::dontSendNotification);
}

void LabeledKnob::resized()
{
    auto b = getLocalBounds();
    caption.setBounds(b.removeFromTop(juce::jmin(13, b.getHeight())));
    valueLabel.setBounds(b.removeFromBottom(juce::jmin(14, b.getHeight())));

    // The dial is the largest centred square left between the texts. In 60 by 80, 53 px of height
    // remain, so the side is 53 and the dial sits at x 3, y 13.
    const int side = juce::jmin(b.getHeight(), b.getWidth());
    slider.setBounds(b.getX() + (b.getWidth() - side) / 2, b.getY() + (b.getHeight() - side) / 2, side, side);
}
