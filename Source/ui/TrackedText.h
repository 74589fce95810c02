#pragma once

#include <juce_graphics/juce_graphics.h>

// Letter-spaced capitals, the editor's label style. Both use the font and colour already set on
// the graphics context (or the font passed in).

// Draws `text` upper-cased on one line, each glyph moved `tracking` px further right than the one
// before it. Only the horizontal part of `just` is used; the baseline sits just below the
// vertical centre of `area`.
void drawTracked(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float tracking,
                 juce::Justification just);

// The width drawTracked would give `text` in `font`, whitespace included.
float trackedWidth(const juce::Font& font, const juce::String& text, float tracking);
