#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The status screen of the centre panel. A passive painter of `state`: whoever owns it fills the
// record and repaints. Its tooltip, which the owner sets, can tell what the screen has to cut short.
class LcdDisplay : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    struct State
    {
        juce::String presetNumber { "P01" };
        juce::String presetName { "Celestial Cathedral" };
        bool presetModified = false;
        juce::String algoNameA { "Spring" };
        juce::String algoNameB { "Cathedral" };
        bool slotOnA = true;
        bool slotOnB = true;
        bool octaveOnA = false;
        bool octaveOnB = false;
        bool parallel = true;
        bool spillover = true;
        bool masterBypass = false;
        bool syncA = false;      // the slot's tempo sync switch
        bool syncB = false;
        float hostTempo = 0.0f;  // BPM the host reports; 0: none
        bool longestA = false;   // synced to a note value beyond the longest time, which it plays
        bool longestB = false;
    };

    LcdDisplay();

    void paint(juce::Graphics&) override;

    // The face of the slot cells' algorithm names, which keep their letters' case.
    static juce::Font slotNameFont();

    // The text a signal-flow block shows for an algorithm name: upper case, with the one name too
    // long for a block shortened.
    static juce::String flowBlockText(const juce::String& algorithmName);

    // A synced slot's tempo read-out: "SYNC 120 BPM", with " · MAX" when the note value is longer
    // than the slot can delay and it plays its longest time instead.
    static juce::String syncReadout(float hostTempo, bool longest);

    State state;
};
