/*
 * Turns a control's tone number into its accent colour, using the muted colour for anything else.
 */
#include "CorvaneColours.h"

#include "Tone.h"

juce::Colour CorvaneColours::forTone(int tone)
{
    switch (static_cast<Tone>(tone))
    {
        case Tone::engineA: return engA;
        case Tone::engineB: return engB;
        case Tone::gold: return goldLight;
        case Tone::muted: break;
    }
    return textMute;
}
