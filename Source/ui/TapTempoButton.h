#pragma once

#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

#include "TapSeries.h"

// The tap pad between the two time knobs. Taps set the base time of both slots to the average of
// the last few tap intervals; the field below "TAP" shows slot A's time as a tempo and takes a
// typed one. A light pulses once per delay period and flashes on every tap.
class TapTempoButton : public juce::Component,
                       public juce::SettableTooltipClient,
                       public juce::Timer,
                       public juce::Label::Listener
{
public:
    // Milliseconds on a monotonic clock; the system's by default, a controlled one in tests.
    using Clock = std::function<double()>;

    explicit TapTempoButton(juce::AudioProcessorValueTreeState& apvts, Clock clock = {});
    ~TapTempoButton() override;

    void registerTap();
    void updateBpmDisplay();

    // One animation step: decays the tap flash, follows the beat and refreshes the tempo field.
    // Returns whether the pad looks different, so the timer repaints only then.
    bool tick();

    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void timerCallback() override;
    void paint(juce::Graphics&) override;
    void resized() override;

    // The typed text arrives here on Return and on focus loss; the read-out is rewritten only
    // after it has been read (Escape leaves the text as it was before the edit).
    void labelTextChanged(juce::Label*) override;

    // The tempo read-out: one click opens it for typing a bare number of beats per minute.
    class BpmField : public juce::Label
    {
    public:
        BpmField();
        void mouseDown(const juce::MouseEvent&) override;

    protected:
        juce::TextEditor* createEditorComponent() override;
        void editorShown(juce::TextEditor*) override;
    };

private:
    void setBothTimes(double milliseconds);

    const Clock clock;
    juce::RangedAudioParameter* const timeA;
    juce::RangedAudioParameter* const timeB;
    bool pressed = false;
    vexildelay::TapSeries taps;
    float tapFlash = 0.0f;
    float beatPulse = 0.0f;
    int fieldRestY = 50;
    BpmField bpmField;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TapTempoButton)
};
