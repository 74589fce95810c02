#pragma once

#include <functional>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "Footswitch.h"
#include "LabeledKnob.h"
#include "SyncSwitch.h"
#include "Tone.h"

// The control surface of one delay slot. Shows only the controls the selected algorithm uses,
// renames the four shared knobs for it and rearranges the knob grid. Every control is bound to its
// parameter, so host automation, MIDI and preset recall move the controls and the layout follows.
// Each control's component ID is its parameter suffix ("feedback", "algo", "enable", ...).
class EnginePanel : public juce::Component,
                    public juce::ComboBox::Listener,
                    public juce::Button::Listener
{
public:
    EnginePanel(juce::AudioProcessorValueTreeState& apvts, char slot);

    // Called after a selector or switch changed, from the user or through a parameter.
    std::function<void()> onChange;

    void updateAlgorithmLayout();
    void updateOctaveState();

    void paint(juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged(juce::ComboBox*) override;
    void buttonClicked(juce::Button*) override;

    // What the rest of the editor shows about this slot.
    juce::String getAlgorithmName() const { return algoBox.getText(); }
    bool isSlotOn() const { return footswitch.getToggleState(); }
    bool isOctaveOn() const { return octaveSwitch.getToggleState(); }
    bool isSynced() const { return syncSwitch.getToggleState(); }

    // Where the panel writes its title ("DELAY A") and the octave section's heading; no control
    // covers them.
    juce::Rectangle<int> getTitleArea() const { return titleArea; }
    juce::Rectangle<int> getOctaveHeadArea() const { return octaveHeadArea; }

private:
    using ComboAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    void updateRecededControls();
    int currentAlgorithm() const;
    void layOutKnobGrid(juce::Rectangle<int> area, int algo);
    juce::String parameterId(const juce::String& suffix) const;

    juce::AudioProcessorValueTreeState& apvts;
    const char slot;
    const Tone panelTone;

    LabeledKnob modRateKnob, modDepthKnob, feedbackKnob, toneKnob, dryKnob, wetKnob, lowCutKnob, highCutKnob,
        panKnob, feedbackBKnob, filterKnob, headsKnob, outputKnob, pitchKnob, densityKnob, patternKnob, sweepKnob,
        duckKnob, saturationKnob;
    juce::ToggleButton pingPongButton { "Ping-Pong" }, reverseButton { "Reverse" };
    juce::ComboBox algoBox, subdivBox, subdivBBox, octaveModeBox;
    SyncSwitch syncSwitch;
    juce::ToggleButton octaveSwitch;
    LabeledKnob octaveLevelKnob, octaveFeedbackKnob, octaveDryKnob;
    Footswitch footswitch;
    juce::Rectangle<int> titleArea, octaveHeadArea;

    // Released before the controls they drive.
    std::unique_ptr<ComboAttachment> algoAttachment, subdivAttachment, subdivBAttachment, octaveModeAttachment;
    std::unique_ptr<ButtonAttachment> octaveAttachment, pingPongAttachment, reverseAttachment, syncAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EnginePanel)
};
