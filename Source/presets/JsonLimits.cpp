/*
 * Walks the text once, tracking the open quote and bracket depth, without checking that the JSON
 * is valid.
 */
#include "JsonLimits.h"

namespace vexildelay::JsonLimits
{

bool nestsDeeperThan(const juce::String& text, int limit)
{
    int depth = 0;
    juce::juce_wchar quote = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (quote != 0)
        {
            if (c == '\\')
            {
                if (p.isEmpty())
                    break;
                // Skips the escaped character, so an escaped quote does not end the string.
                ++p;
            }
            else if (c == quote)
            {
                quote = 0;
            }
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '{' || c == '[')
        {
            // Depth equal to the limit passes: with limit 2, "[[[" returns true at the third
            // bracket.
            if (++depth > limit)
                return true;
        }
        else if ((c == '}' || c == ']') && depth > 0)
        {
            // Stray closers stop at zero, so they cannot offset later openings.
            --depth;
        }
    }
    return false;
}

} // namespace vexildelay::JsonLimits
