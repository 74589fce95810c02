/*
 * Lays text out as spaced capitals and either draws or measures it; both paths share one layout
 * step, so they agree for the same font and tracking.
 */
#include "TrackedText.h"

namespace
{
juce::GlyphArrangement layOut(const juce::Font& font, const juce::String& text, float tracking)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text.toUpperCase(), 0.0f, 0.0f);
    // With a tracking of 2 the second glyph moves 2 px and the third 4; nothing is added after the
    // last.
    for (int i = 1; i < glyphs.getNumGlyphs(); ++i)
        glyphs.moveRangeOfGlyphs(i, 1, (float) i * tracking, 0.0f);
    return glyphs;
}
} // namespace

void drawTracked(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float tracking,
                 juce::Justification just)
{
    const auto font = g.getCurrentFont();
    auto glyphs = layOut(font, text, tracking);
    const auto box = glyphs.getBoundingBox(0, -1, true);

    // Centred is the fallback when neither the left nor the right flag is set.
    float left = area.getCentreX() - box.getWidth() / 2.0f;
    if (just.testFlags(juce::Justification::left))
        left = area.getX();
    else if (just.testFlags(juce::Justification::right))
        left = area.getRight() - box.getWidth();

    const float baseline = area.getCentreY() + 0.35f * font.getAscent();
    glyphs.moveRangeOfGlyphs(0, -1, left - box.getX(), baseline);
    glyphs.draw(g);
}

float trackedWidth(const juce::Font& font, const juce::String& text, float tracking)
{
    return layOut(font, text, tracking).getBoundingBox(0, -1, true).getWidth();
}
