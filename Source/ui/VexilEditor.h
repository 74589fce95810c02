#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "CenterPanel.h"
#include "CorvaneLookAndFeel.h"
#include "EnginePanel.h"
#include "SetupOverlay.h"
#include "update/VexilUpdateChecker.h"

class VexilAudioProcessor;

// The plug-in window: header, the two engine panels around the centre column, and the footer.
// It draws only the background, header and footer; the panels hold every control. It also turns
// the centre panel's preset buttons into preset actions, opens the setup overlay, and marks the
// setup button when the update checker finds a newer release.
class VexilEditor : public juce::AudioProcessorEditor,
                    public corvane::updater::VexilUpdateChecker::Listener
{
public:
    VexilEditor(juce::AudioProcessor&, juce::AudioProcessorValueTreeState&);
    ~VexilEditor() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    // The preset actions. The three that ask for a file take the file the user chose, so they
    // work the same whether the choice comes from a dialog or elsewhere; an empty file is a cancel.
    void recallFactoryPreset(int presetId);
    void saveToPresetsFolder(int presetId);
    void saveAs(const juce::File& chosen);
    void importFrom(const juce::File& chosen);
    void exportTo(const juce::File& chosen);

    // The footer's status line for a sample rate in Hz (0 when none is known yet).
    static juce::String footerText(double sampleRate);

    // Shows "UPDATE" on the setup button while a newer release is known.
    void updateCheckFinished(const corvane::updater::UpdateInfo& info) override;

private:
    void showSlotsOnLcd();
    bool writePreset(const juce::File& chosen);
    void choosePresetFile(const juce::String& title, const juce::File& folder, int browserFlags,
                          void (VexilEditor::*handleChoice)(const juce::File&));

    VexilAudioProcessor& vexilProcessor;

    CorvaneLookAndFeel lookAndFeel;
    EnginePanel panelA;
    EnginePanel panelB;
    CenterPanel centre;
    SetupOverlay setupOverlay;
    juce::TextButton setupButton { "Setup / MIDI" };
    juce::TooltipWindow tooltipWindow { this };
    std::unique_ptr<juce::FileChooser> fileChooser;   // keeps a running dialog alive

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VexilEditor)
};
