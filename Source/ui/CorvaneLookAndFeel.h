#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Redraws JUCE's buttons, toggles, combo boxes, menus and sliders in the Corvane look. Controls
// choose their accent through the int component property "tone" (see Tone); rotary sliders may
// also carry the bool property "bipolar" to draw their value arc from the centre.
class CorvaneLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CorvaneLookAndFeel();

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                        bool shouldDrawButtonAsDown) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont(juce::Label&) override;
    // A combo box's text keeps to one line: narrowed a little at most, else ending in "…".
    void drawLabel(juce::Graphics&, juce::Label&) override;

    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // The component's "tone" property; components without one read as Tone::engineA.
    static int toneOf(const juce::Component&);

    // The keyboard focus ring: a light gold line with a soft gold glow around `area`, drawn by
    // every focusable control over its own outline.
    static void drawFocusRing(juce::Graphics&, juce::Rectangle<float> area, float cornerRadius);
};
