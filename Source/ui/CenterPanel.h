#pragma once

#include <functional>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "LabeledKnob.h"
#include "LcdDisplay.h"
#include "PresetBox.h"
#include "TapTempoButton.h"

// The middle column: the preset bar, the LCD, routing, spillover, the two time knobs around the
// tap pad, the master knob and master bypass. Preset actions are not performed here; the panel
// reports them through its callbacks, which the editor installs. Controls carry component IDs
// ("prev", "next", "presets", "save", ...) so they can be found by name.
class CenterPanel : public juce::Component,
                    public juce::Button::Listener,
                    public juce::ComboBox::Listener
{
public:
    explicit CenterPanel(juce::AudioProcessorValueTreeState& apvts);

    // presetId is the preset box's item id: 1-based, 0 when nothing is selected. Picking the
    // preset already selected calls onPresetSelected again.
    std::function<void(int presetId)> onPresetSelected;
    std::function<void(int presetId)> onSave;
    std::function<void()> onSaveAs;
    std::function<void()> onImport;
    std::function<void()> onExport;

    // Recomputes the panel's own part of lcdState, shows it and repaints.
    void refreshLcd();

    // Shows whether the settings differ from the last recalled or saved preset: the LCD badge and
    // the lit "Save" button.
    void setPresetModified(bool modified);

    // Shows the preset the sound comes from: factory preset `factoryId` (1-based) selected in the
    // list, or, for any other id, `name` in the list's place with nothing selected. Calls no
    // callback.
    void showPreset(int factoryId, const juce::String& name, bool modified);

    void buttonClicked(juce::Button*) override;
    void comboBoxChanged(juce::ComboBox*) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    // The pending LCD content; the editor writes the per-slot fields.
    LcdDisplay::State lcdState;

private:
    using ComboAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    juce::AudioProcessorValueTreeState& apvts;

    juce::DrawableButton prevButton { "prev", juce::DrawableButton::ImageFitted };
    juce::DrawableButton nextButton { "next", juce::DrawableButton::ImageFitted };
    PresetBox presetBox;
    juce::ComboBox routingBox;   // never shown: it carries the parameter for the two routing buttons
    juce::TextButton saveButton { "Save" }, saveAsButton { "Save as..." }, importButton { "Import" },
        exportButton { "Export" };
    juce::TextButton parallelButton { "Parallel  A | B" }, seriesButton { "Series  A -> B" };
    juce::TextButton masterButton;
    juce::ToggleButton spilloverSwitch { "Spillover" };
    LcdDisplay lcd;
    LabeledKnob timeAKnob, timeBKnob;
    TapTempoButton tapTempo;
    LabeledKnob masterKnob;

    std::unique_ptr<ComboAttachment> routingAttachment;
    std::unique_ptr<ButtonAttachment> spilloverAttachment, masterAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CenterPanel)
};
