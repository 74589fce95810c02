#pragma once

#include <juce_core/juce_core.h>

// The limits every JSON text from outside (a preset file, the update manifest) is read within.
namespace vexildelay::JsonLimits
{

// A preset nests three deep, a manifest one. JUCE's parser recurses once per level, so far
// deeper text could exhaust the stack of the thread reading it; anything past this is refused
// before parsing.
inline constexpr int maxNesting = 256;

// True when brackets outside string literals nest deeper than `limit`. Follows the parser's
// string rules (double or single quotes, backslash escapes), so it never undercounts.
bool nestsDeeperThan(const juce::String& text, int limit = maxNesting);

} // namespace vexildelay::JsonLimits
