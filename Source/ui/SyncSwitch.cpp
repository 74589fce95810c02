/*
 * Paints the whole switch from its toggle state and tone, without the look-and-feel's own toggle
 * drawing. Frame, LED and lettering share the tone's colour when on and fall back to neutral
 * colours when off.
 */
#include "SyncSwitch.h"

#include "CorvaneColours.h"
#include "CorvaneFonts.h"
#include "CorvaneLookAndFeel.h"
#include "TrackedText.h"

namespace C = CorvaneColours;

SyncSwitch::SyncSwitch(Tone t) : juce::ToggleButton("Sync"), tone(t)
{
    // Also kept as a component property, readable by code that does not know this class.
    getProperties().set("tone", static_cast<int>(t));
    setTooltip(juce::String::fromUTF8("Tempo Sync \xe2\x80\x94 Segue o andamento do host: a subdivis\xc3\xa3o escolhe "
                                      "a figura (1/8. = colcheia pontuada). Sem andamento do host, vale o knob Time."));
}

void SyncSwitch::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const auto c = C::forTone(static_cast<int>(tone));
    const bool on = getToggleState();
    const auto r = getLocalBounds().toFloat().reduced(0.5f);

    g.setColour(down ? C::ink4 : C::ink);
    g.fillRoundedRectangle(r, 2.0f);
    // On takes precedence over hover, so a lit switch keeps its tone's colour under the mouse.
    g.setColour(on ? c : (highlighted ? C::gold : C::gold.withAlpha(0.16f)));
    g.drawRoundedRectangle(r, 2.0f, 1.0f);
    if (hasKeyboardFocus(false))
        CorvaneLookAndFeel::drawFocusRing(g, r.reduced(1.0f), 2.0f);

    // The LED: lit with a glow when on, a dark lens when off.
    const auto led = juce::Rectangle<float>(6.0f, 6.0f).withCentre({ r.getX() + 10.0f, r.getCentreY() });
    if (on)
    {
        g.setColour(c.withAlpha(0.35f));
        g.fillEllipse(led.expanded(3.0f));
        g.setColour(c);
        g.fillEllipse(led);
    }
    else
    {
        g.setColour(C::lineNavy);
        g.fillEllipse(led);
    }

    g.setFont(CorvaneFonts::sans(9.5f, true));
    g.setColour(on ? c : C::textDim);
    // The LED is centred 10 pixels into the frame and its glow has a radius of 6, ending at 16, so
    // text starting at 17 stays clear of it.
    drawTracked(g, "SYNC", r.withTrimmedLeft(17.0f), 1.0f, juce::Justification::centredLeft);
}
