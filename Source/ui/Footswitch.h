#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "Tone.h"

// The stomp switch that turns a delay slot on and off: an LED, a round cap and a status caption.
class Footswitch : public juce::Button
{
public:
    Footswitch(const juce::String& labelText, Tone tone);

    void paintButton(juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::String label;
    Tone tone;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Footswitch)
};
