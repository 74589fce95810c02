#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's three faces. The embedded typefaces are created once per process and shared;
// the fonts themselves are cheap values made on each request.
namespace CorvaneFonts
{
juce::Font sans(float size, bool bold);   // Ubuntu Regular / Bold
juce::Font mono(float size);              // the platform's monospaced face
juce::Font display(float size);           // Rokkitt Black
} // namespace CorvaneFonts
