#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "Tone.h"

// A slot's tempo-sync switch, sized for the engine panel's header beside the subdivision box: an
// LED and "SYNC", framed like the selectors around it and lit in the panel's tone when on.
class SyncSwitch : public juce::ToggleButton
{
public:
    explicit SyncSwitch(Tone tone);

    void paintButton(juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    static constexpr int preferredWidth = 48;

private:
    const Tone tone;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SyncSwitch)
};
