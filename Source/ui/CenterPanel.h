#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "LabeledKnob.h"
#include "LcdDisplay.h"
#include "PresetBox.h"
#include "TapTempoButton.h"

// The middle column: the preset bar (the factory presets, then the user's), the LCD, routing, spillover, the two time knobs around the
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

    // Shows the preset the sound comes from: the list's item `itemId` selected, or, for an id
    // the list does not hold (0), `name` in the list's place with nothing selected. Calls no
    // callback.
    void showPreset(int itemId, const juce::String& name, bool modified);

    // A user preset: the program change that reaches it (5..127), which also numbers it in the
    // list (its item id is the program plus one, as a factory preset's is), and its file's name
    // in the presets folder. One that cannot be read is listed, but cannot be chosen.
    struct UserPresetItem
    {
        int program = 0;
        juce::String fileName;
        bool readable = true;
    };

    // Lists the user presets under a heading after the factory presets, and keeps the preset
    // shown selected. Calls no callback.
    void setUserPresets(const std::vector<UserPresetItem>& presets);

    // Whether the user has the list open (it is not rebuilt under them then).
    bool isPresetListOpen() const { return presetBox.isPopupActive(); }

    // The file name of the user preset with this item id, or empty.
    juce::String userPresetFile(int itemId) const;
    // The item id of the user preset with this file name, or 0.
    int userPresetId(const juce::String& fileName) const;

    void buttonClicked(juce::Button*) override;
    void comboBoxChanged(juce::ComboBox*) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    // The pending LCD content; the editor writes the per-slot fields.
    LcdDisplay::State lcdState;

private:
    using ComboAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    void addFactoryPresets();
    void stepThroughPresets(bool forward);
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

    std::map<int, juce::String> userPresetFiles;   // by item id

    std::unique_ptr<ComboAttachment> routingAttachment;
    std::unique_ptr<ButtonAttachment> spilloverAttachment, masterAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CenterPanel)
};
