#pragma once

#include <functional>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "KnobSlider.h"
#include "Tone.h"

// A rotary knob with its caption above and its formatted value below. A double-click on the value
// (or Return on the focused dial) opens it for typing: the text is read by the parameter's own
// text-to-value rules, and text that is no number is refused.
class LabeledKnob : public juce::Component,
                    private juce::Timer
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

    // Opens the value for typing, showing the parameter's own text of it.
    void showValueEditor();
    // What a typed text does: sets the parameter by its text-to-value rules, or, for text that
    // is no number, changes nothing and says so in the read-out for a moment. True when taken.
    bool applyTypedValue(const juce::String& text);

    void resized() override;

    // The read-out while typed text is refused.
    static constexpr const char* refusalText = "not a number";

    KnobSlider slider;
    juce::Label caption;
    juce::Label valueLabel;
    Formatter formatter;
    // Declared last so it is released before the slider it drives.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

private:
    void refreshValueLabel();
    void timerCallback() override;

    juce::RangedAudioParameter* parameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LabeledKnob)
};
