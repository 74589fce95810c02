/*
 * Turns key presses into slider changes and notifies listeners synchronously, before the key
 * handler returns. Arrow and page keys share moveBy, which works on the dial's travel, while the
 * other keys set a value outright or ask for typing. Keys not used here go on to the base slider.
 */
#include "KnobSlider.h"

namespace
{
constexpr double kStep = 0.01;
constexpr double kFineStep = 0.001;
constexpr double kPageStep = 0.1;
} // namespace

KnobSlider::KnobSlider()
{
    setWantsKeyboardFocus(true);
}

void KnobSlider::moveBy(double proportion)
{
    // Stepping along the travel keeps the steps even on the dial when the range is skewed. A step
    // of 0.01 from 0.995 stops at 1.0.
    const double from = valueToProportionOfLength(getValue());
    setValue(proportionOfLengthToValue(juce::jlimit(0.0, 1.0, from + proportion)), juce::sendNotificationSync);
}

bool KnobSlider::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const double step = mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown()
                            ? kFineStep
                            : kStep;
    const int code = key.getKeyCode();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        moveBy(step);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        moveBy(-step);
    else if (code == juce::KeyPress::pageUpKey)
        moveBy(kPageStep);
    else if (code == juce::KeyPress::pageDownKey)
        moveBy(-kPageStep);
    else if (code == juce::KeyPress::homeKey)
        setValue(getMinimum(), juce::sendNotificationSync);
    else if (code == juce::KeyPress::endKey)
        setValue(getMaximum(), juce::sendNotificationSync);
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        // Without a reset value nothing changes, but the key still counts as used.
        if (isDoubleClickReturnEnabled())
            setValue(getDoubleClickReturnValue(), juce::sendNotificationSync);
    }
    else if (code == juce::KeyPress::returnKey && onTypeValueRequested)
        onTypeValueRequested();
    else
        return juce::Slider::keyPressed(key);
    // Tells JUCE the key is consumed, so it is not offered to the parent components.
    return true;
}

// The focus ring is part of the dial's drawing.
void KnobSlider::focusGained(FocusChangeType cause)
{
    juce::Slider::focusGained(cause);
    repaint();
}

void KnobSlider::focusLost(FocusChangeType cause)
{
    juce::Slider::focusLost(cause);
    repaint();
}
