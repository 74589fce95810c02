#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

// The rotary dial of a knob, worked from the keyboard as well as the mouse: the arrow keys step
// by a hundredth of its travel (a thousandth with Shift, Ctrl, Alt or Cmd held), Page Up and
// Page Down by a tenth, Home and End go to its ends, Delete and Backspace back to its reset value,
// and Return asks for a typed value.
class KnobSlider : public juce::Slider
{
public:
    KnobSlider();

    // Called on Return; the knob opens its value for typing.
    std::function<void()> onTypeValueRequested;

    bool keyPressed(const juce::KeyPress&) override;
    void focusGained(FocusChangeType) override;
    void focusLost(FocusChangeType) override;

private:
    void moveBy(double proportion);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KnobSlider)
};
