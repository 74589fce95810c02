#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "update/VexilUpdateChecker.h"

// The "GLOBAL SETUP & MIDI" card the editor lays over itself: spillover and its two times, the
// MIDI input channel, the version with the update check and its status, and the MIDI reference table.
// Hidden until the editor shows it; hides itself on "Close setup", Escape or a click outside the card.
class SetupOverlay : public juce::Component,
                     public corvane::updater::VexilUpdateChecker::Listener
{
public:
    explicit SetupOverlay(juce::AudioProcessorValueTreeState& state);
    ~SetupOverlay() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;
    // Escape closes the overlay, from wherever inside it the focus is.
    bool keyPressed(const juce::KeyPress&) override;

    void updateCheckStarted() override;
    void updateCheckFinished(const corvane::updater::UpdateInfo& info) override;
    void updateDownloadProgress(float progress) override;
    void updateDownloadFinished(bool ok, const juce::String& message) override;

    // Component IDs of the controls, for whoever needs to find them (tests, accessibility tools).
    static constexpr const char* spilloverSwitchId = "spilloverSwitch";
    static constexpr const char* fadeInSliderId = "fadeInSlider";
    static constexpr const char* tailSliderId = "tailSlider";
    static constexpr const char* midiChannelBoxId = "midiChannelBox";
    static constexpr const char* closeButtonId = "closeButton";
    static constexpr const char* checkButtonId = "checkButton";
    static constexpr const char* updateNowButtonId = "updateNowButton";
    static constexpr const char* statusLabelId = "statusLabel";
    static constexpr const char* versionLabelId = "versionLabel";
    static constexpr const char* releaseInfoId = "releaseInfo";

    // Where to get a newer release and what it brings, in the overlay's language: shown instead
    // of a download when this build cannot verify installers.
    static juce::String releaseInfoText(const corvane::updater::UpdateInfo& info);

private:
    void spilloverClicked();
    void paintMidiMap(juce::Graphics&) const;

    juce::Rectangle<int> card, midiMapBox, spilloverHead, midiHead, updatesHead;

    juce::ToggleButton spilloverSwitch;
    juce::Slider fadeInSlider;
    juce::Slider tailSlider;
    juce::ComboBox midiChannelBox;
    juce::TextButton closeButton;
    juce::TextButton checkButton;
    juce::TextButton updateNowButton;
    juce::Label versionLabel;   // always shown, whatever the status says
    juce::Label statusLabel;    // wraps onto a second line rather than squeezing its letters
    juce::TextEditor releaseInfo;   // read-only, so the address can be selected and copied

    // Declared after the controls, so they are released first.
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> spilloverAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> fadeInAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> tailAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> midiChannelAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SetupOverlay)
};
