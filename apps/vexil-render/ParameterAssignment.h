#pragma once

#include "PluginProcessor.h"

namespace vexilrender
{

// Applies "ID=VALUE" in the parameter's plain units. Returns an error text for an unknown ID
// (naming the nearest IDs) or a value that is not a number; a value outside the parameter's
// range is clamped and reported in `warning`.
juce::String applyAssignment(VexilAudioProcessor& processor, const juce::String& assignment, juce::String& warning);

// The parameter IDs closest to `id` by edit distance, best first.
juce::StringArray nearestParameterIds(const VexilAudioProcessor& processor, const juce::String& id, int count = 3);

} // namespace vexilrender
