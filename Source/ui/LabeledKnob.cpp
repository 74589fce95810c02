#include "LabeledKnob.h"

#include "CorvaneColours.h"
#include "CorvaneFonts.h"

namespace
{
// Seven-thirty to four-thirty, clockwise through twelve.
constexpr float kRotaryStart = 1.25f * juce::MathConstants<float>::pi;
constexpr float kRotaryEnd = 2.75f * juce::MathConstants<float>::pi;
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
    slider.onValueChange = [this] { refreshValueLabel(); };
    addAndMakeVisible(slider);

    caption.setText(captionText, juce::dontSendNotification);
    caption.setFont(CorvaneFonts::sans(9.5f, true));
    caption.setColour(juce::Label::textColourId, CorvaneColours::textDim);
    caption.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(caption);

    valueLabel.setFont(CorvaneFonts::mono(10.5f));
    valueLabel.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(valueLabel);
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
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(apvts, parameterId, slider);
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

    const int side = juce::jmin(b.getHeight(), b.getWidth());
    slider.setBounds(b.getX() + (b.getWidth() - side) / 2, b.getY() + (b.getHeight() - side) / 2, side, side);
}
