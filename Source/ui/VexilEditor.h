#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "CenterPanel.h"
#include "CorvaneLookAndFeel.h"
#include "EnginePanel.h"
#include "PresetActions.h"
#include "SetupOverlay.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetSource.h"
#include "update/VexilUpdateChecker.h"

class VexilAudioProcessor;

// The plug-in window: header, the two engine panels around the centre column, and the footer.
// It draws only the background, header and footer; the panels hold every control. Everything is
// laid out once at the design size and scaled uniformly to the window, so the whole editor zooms
// (a menu in the header picks 80 to 150 %, remembered for the user). It also turns
// the centre panel's preset buttons into preset actions, shows on the LCD the preset the
// processor says the sound comes from, opens the setup overlay, and marks the setup button when
// the update checker finds a newer release.
class VexilEditor : public juce::AudioProcessorEditor,
                    public corvane::updater::VexilUpdateChecker::Listener,
                    private juce::Timer
{
public:
    VexilEditor(juce::AudioProcessor&, juce::AudioProcessorValueTreeState&);
    ~VexilEditor() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    // What the preset bar's buttons do, with the dialogs they open.
    PresetActions& getPresetActions() { return presetActions; }

    // Brings the LCD and the preset list up to date with the processor's preset identity and the
    // presets folder. Runs on a timer too, since a program change, the host, a knob or a file can
    // change them.
    void showPresetSource();

    // Sizes the window to `percent` of the design size and remembers the choice for the next
    // editor; anything but one of EditorZoom::choices changes nothing.
    void setZoom(int percent);

    // The footer's status line for a sample rate in Hz (0 when none is known yet).
    static juce::String footerText(double sampleRate);

    // Shows "UPDATE" on the setup button while a newer release is known.
    void updateCheckFinished(const corvane::updater::UpdateInfo& info) override;

private:
    // The scale and offset that fit the design size into the window.
    juce::AffineTransform designToWindow() const;
    void showZoomMenu();
    void showSlotsOnLcd();
    // Lists the user presets anew when the library has scanned a change; true when it did.
    bool showUserPresets();
    void presetChosen(int itemId);
    void timerCallback() override;

    VexilAudioProcessor& vexilProcessor;

    CorvaneLookAndFeel lookAndFeel;
    EnginePanel panelA;
    EnginePanel panelB;
    CenterPanel centre;
    SetupOverlay setupOverlay;
    juce::TextButton setupButton { "Setup / MIDI" };
    juce::TextButton zoomButton;
    juce::TooltipWindow tooltipWindow { this };
    PresetActions presetActions { vexilProcessor, *this };
    juce::SharedResourcePointer<vexildelay::PresetLibrary> presetLibrary;
    juce::uint64 listedGeneration = 0;
    bool userPresetsListed = false;
    vexildelay::PresetSource shownSource;
    bool sourceShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VexilEditor)
};
