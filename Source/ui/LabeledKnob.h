#pragma once

#include <functional>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "Tone.h"

// A rotary knob with its caption above and its formatted value below.
class LabeledKnob : public juce::Component
{
public:
    using Formatter = std::function<juce::String(float)>;

    LabeledKnob(const juce::String& captionText, Tone tone, Formatter valueFormatter, bool bipolar);

    // Replaces the read-out formatter; a non-empty one refreshes the read-out at once.
    void setFormatter(Formatter f);
    void setTone(Tone t);
    // Operable but in the background (an octave voice switched off, a time the host's tempo
    // sets): muted colour, no glow, 40 % opacity; otherwise drawn in `liveTone`.
    void setReceded(bool receded, Tone liveTone);

    // Binds the slider to a parameter (which also makes the parameter's default the double-click
    // value) and shows the attached value straight away.
    void attachTo(juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterId);

    void resized() override;

    juce::Slider slider;
    juce::Label caption;
    juce::Label valueLabel;
    Formatter formatter;
    // Declared last so it is released before the slider it drives.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

private:
    void refreshValueLabel();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LabeledKnob)
};
