#pragma once

#include <juce_graphics/juce_graphics.h>

// Painting shared by the editor's panels.
namespace PanelBackground
{
// The dark rounded body with its faint gold border that every panel sits on.
void body(juce::Graphics& g, juce::Rectangle<int> bounds);

// A section title in small tracked capitals with a hairline running on to the right edge of `area`.
void groupHead(juce::Graphics& g, const juce::String& title, juce::Rectangle<int> area);
} // namespace PanelBackground
