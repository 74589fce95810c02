/*
 * Checks the look and feel at three levels: the tone number read from a component property and its
 * colour, the typefaces behind the font helpers, and the pixels of a rotary slider. The slider
 * tests set the "tone" and "bipolar" properties, take a new snapshot and sample it at an angle and
 * radius, so they depend on the fixture's bounds and rotary range.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestUtils.h"
#include "ui/CorvaneColours.h"
#include "ui/CorvaneFonts.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/Tone.h"

using namespace uitest;

TEST(CorvaneLookAndFeel, ToneComesFromTheComponentPropertyAndDefaultsToEngineA)
{
    juce::Component c;
    EXPECT_EQ(CorvaneLookAndFeel::toneOf(c), 0);
    c.getProperties().set("tone", static_cast<int>(Tone::gold));
    EXPECT_EQ(CorvaneLookAndFeel::toneOf(c), 2);

    // Tone 3 and numbers outside the known tones, above or below, fall back to the muted colour.
    const std::pair<int, juce::Colour> tones[] = {
        { 0, CorvaneColours::engA }, { 1, CorvaneColours::engB },     { 2, CorvaneColours::goldLight },
        { 3, CorvaneColours::textMute }, { 7, CorvaneColours::textMute }, { -1, CorvaneColours::textMute },
    };
    for (const auto& [tone, colour] : tones)
        EXPECT_EQ(CorvaneColours::forTone(tone), colour) << "tone " << tone;
}

TEST(CorvaneFonts, UseTheEmbeddedFaces)
{
    const auto regular = CorvaneFonts::sans(12.0f, false);
    const auto bold = CorvaneFonts::sans(12.0f, true);
    const auto display = CorvaneFonts::display(19.0f);

    // The resolved typeface is asked for its name, so a silent fallback to a system font would
    // show here.
    EXPECT_EQ(regular.getTypefacePtr()->getName(), "Ubuntu");
    EXPECT_EQ(bold.getTypefacePtr()->getName(), "Ubuntu");
    EXPECT_EQ(bold.getTypefacePtr()->getStyle(), "Bold");
    EXPECT_TRUE(display.getTypefacePtr()->getName().startsWith("Rokkitt"));
    EXPECT_FLOAT_EQ(regular.getHeight(), 12.0f);
    EXPECT_FLOAT_EQ(display.getHeight(), 19.0f);
    EXPECT_GT(CorvaneFonts::mono(10.0f).getStringWidthFloat("M"), 0.0f);
}

// A 100 px knob: arc radius 46 around (50, 50), angles clockwise from twelve o'clock.
class RotaryKnobDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        slider.setLookAndFeel(&lookAndFeel);
        slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
        // The sweep covers 1.5 pi, from 1.25 pi to 2.75 pi, so the middle value 0.5 points to 2
        // pi, twelve o'clock.
        slider.setRotaryParameters(1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
        slider.setRange(0.0, 1.0);
        slider.setBounds(0, 0, 100, 100);
    }
    void TearDown() override { slider.setLookAndFeel(nullptr); }

    juce::Colour at(const juce::Image& image, float angle, float radius) const
    {
        // Image y grows downwards, hence the minus: angle 2 pi at radius 46 gives (50, 4).
        return image.getPixelAt(juce::roundToInt(50.0f + radius * std::sin(angle)),
                                juce::roundToInt(50.0f - radius * std::cos(angle)));
    }

    CorvaneLookAndFeel lookAndFeel;
    juce::Slider slider;
};

TEST_F(RotaryKnobDrawing, OnlyTheMutedToneDropsTheGlow)
{
    // At full value the arc passes twelve o'clock, where both samples are taken.
    slider.setValue(1.0);
    const float twelve = 2.0f * juce::MathConstants<float>::pi;
    for (int tone : { 0, 1, 2, 3, 4 })
    {
        slider.getProperties().set("tone", tone);
        const auto image = snapshot(slider);
        // The arc ends at 46 + 1.5 = 47.5 and the glow at 46 + 3.5 = 49.5, so radius 49 meets the
        // glow alone.
        const auto glow = at(image, twelve, 49.0f);   // outside the 3 px arc, inside the 7 px glow
        if (tone == 3)
            EXPECT_EQ(glow.getAlpha(), 0) << "tone " << tone;
        else
            EXPECT_GT(glow.getAlpha(), 40) << "tone " << tone;
        EXPECT_EQ(at(image, twelve, 46.0f).withAlpha(1.0f), CorvaneColours::forTone(tone)) << "tone " << tone;
    }
}

TEST_F(RotaryKnobDrawing, BipolarArcRunsFromTheCentreToTheValue)
{
    const float twelve = 2.0f * juce::MathConstants<float>::pi;
    const auto track = CorvaneColours::track;
    const auto lit = CorvaneColours::engA;

    slider.getProperties().set("bipolar", true);
    slider.setValue(0.75);
    auto image = snapshot(slider);
    // Value 0.75 points to 2.375 pi, about 1.18 past twelve, so a sample 0.6 past it lies on the
    // value arc; the mirrored sample must show bare track.
    EXPECT_EQ(at(image, twelve + 0.6f, 46.0f), lit);
    EXPECT_EQ(at(image, twelve - 0.6f, 46.0f), track);

    slider.setValue(0.25);
    image = snapshot(slider);
    EXPECT_EQ(at(image, twelve - 0.6f, 46.0f), lit);
    EXPECT_EQ(at(image, twelve + 0.6f, 46.0f), track);

    // At the centre there is no value arc at all, only the track.
    slider.setValue(0.5);
    image = snapshot(slider);
    EXPECT_EQ(at(image, twelve - 0.6f, 46.0f), track);
    EXPECT_EQ(at(image, twelve + 0.6f, 46.0f), track);

    // Without the property the arc starts at the low end, so the sample before twelve is lit at
    // the same value.
    slider.getProperties().set("bipolar", false);
    slider.setValue(0.75);
    image = snapshot(slider);
    EXPECT_EQ(at(image, twelve - 0.6f, 46.0f), lit);
}
