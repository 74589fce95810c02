#pragma once

#include <functional>

#include <juce_graphics/juce_graphics.h>

// One line of text that must stay within a width: cut at the end, with "…" where the cut is.
namespace FittedText
{
// `text` itself when `widthOf(text)` fits `maxWidth`; otherwise its longest start that fits
// with "…" after it (trailing spaces dropped), or just "…" when nothing more does.
juce::String shortened(const juce::String& text, float maxWidth,
                       const std::function<float(const juce::String&)>& widthOf);

// The same for text drawn plainly in `font`.
juce::String shortened(const juce::String& text, float maxWidth, const juce::Font& font);
} // namespace FittedText
