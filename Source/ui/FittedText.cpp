/*
 * Cuts a line to a width using whatever measuring function the caller passes; the font overload
 * only supplies one.
 */
#include "FittedText.h"

namespace FittedText
{
juce::String shortened(const juce::String& text, float maxWidth,
                       const std::function<float(const juce::String&)>& widthOf)
{
    if (widthOf(text) <= maxWidth)
        return text;

    const juce::String ellipsis = juce::String::charToString((juce::juce_wchar) 0x2026);
    // The longest start that fits: widths grow with length, so a binary search finds it.
    int fits = 0, tooLong = text.length();
    // `fits` starts at 0 without being measured, so a lone "…" comes back even if it is too wide.
    // Eight characters try 4 first, then 6 or 2, ending when the bounds are neighbours.
    while (tooLong - fits > 1)
    {
        const int middle = (fits + tooLong) / 2;
        if (widthOf(text.substring(0, middle).trimEnd() + ellipsis) <= maxWidth)
            fits = middle;
        else
            tooLong = middle;
    }
    return text.substring(0, fits).trimEnd() + ellipsis;
}

juce::String shortened(const juce::String& text, float maxWidth, const juce::Font& font)
{
    return shortened(text, maxWidth, [&font](const juce::String& s) { return font.getStringWidthFloat(s); });
}
} // namespace FittedText
