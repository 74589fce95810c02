#pragma once

#include "presets/PresetData.h"

namespace vexilrender
{

// Resolves --preset: a factory preset by number (0..4) or by name in any letter case, else a
// ".vexil" file. Returns an error text, empty on success.
juce::String findPreset(const juce::String& nameOrFile, vexildelay::PresetData& out);

} // namespace vexilrender
