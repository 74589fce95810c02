/*
 * Paints a latching button from its toggle state, tone and keyboard focus: the LED first, then the
 * cap, then the caption. The base button holds the state; paintButton only reads it and stores
 * nothing. The LED and cap are placed from the top centre, the caption from the bottom edge.
 */
#include "Footswitch.h"

#include "CorvaneColours.h"
#include "CorvaneFonts.h"
#include "CorvaneLookAndFeel.h"
#include "TrackedText.h"

Footswitch::Footswitch(const juce::String& labelText, Tone t)
    : juce::Button("fs"), label(labelText), tone(t)
{
    // Clicks must flip the toggle state, because the LED and the caption are drawn from it.
    setClickingTogglesState(true);
}

void Footswitch::paintButton(juce::Graphics& g, bool, bool down)
{
    const auto c = CorvaneColours::forTone(static_cast<int>(tone));
    const bool on = getToggleState();
    const auto bounds = getLocalBounds().toFloat();
    const float cx = bounds.getCentreX();

    const juce::Point<float> led(cx, bounds.getY() + 13.0f);
    if (on)
    {
        // The faint 24 px halo goes down before the 12 px core, which would otherwise be tinted by
        // it.
        g.setColour(c.withAlpha(0.35f));
        g.fillEllipse(juce::Rectangle<float>(24.0f, 24.0f).withCentre(led));
        g.setColour(c);
        g.fillEllipse(juce::Rectangle<float>(12.0f, 12.0f).withCentre(led));
    }
    else
    {
        const auto dark = juce::Rectangle<float>(12.0f, 12.0f).withCentre(led);
        g.setColour(juce::Colour(0xff101a26));
        g.fillEllipse(dark);
        g.setColour(juce::Colour(0xff23334a));
        g.drawEllipse(dark, 1.2f);
    }

    // The cap sinks a pixel while pressed.
    const auto cap = juce::Rectangle<float>(48.0f, 48.0f)
                         .withCentre({ cx, bounds.getY() + 55.0f + (down ? 1.0f : 0.0f) });
    // The shadow is drawn first and 4 px lower, so the cap covers all but its lower edge.
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.fillEllipse(cap.translated(0.0f, 4.0f));
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff3d4854), cap.getX() + 18.0f, cap.getY() + 14.0f,
                                           juce::Colour(0xff131b24), cap.getX() + 48.0f, cap.getY() + 48.0f, true));
    g.fillEllipse(cap);
    g.setColour(juce::Colour(0xff0a1017));
    g.drawEllipse(cap.reduced(1.0f), 2.0f);
    if (hasKeyboardFocus(false))
        CorvaneLookAndFeel::drawFocusRing(g, cap.expanded(4.0f), cap.getWidth() / 2.0f + 4.0f);

    g.setFont(CorvaneFonts::sans(10.0f, true));
    g.setColour(on ? c : CorvaneColours::textMute);
    // The caption strip is 14 px high, or the whole height of a shorter button.
    drawTracked(g, label + (on ? " ACTIVE" : " BYPASSED"),
                bounds.withTop(bounds.getBottom() - juce::jmin(bounds.getHeight(), 14.0f)), 2.0f,
                juce::Justification::centred);
}
