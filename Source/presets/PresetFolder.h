#pragma once

#include <juce_core/juce_core.h>

namespace vexildelay::PresetFolder
{

// <user application data>/Quelt Effects/Vexil Delay/Presets, without creating anything.
juce::File location();

// The ".vexil" files directly inside `folder` (no subfolders, symbolic links followed), by file
// name, case-insensitively and with numbers compared by value ("2" before "10"): this order
// numbers the user presets for program change and lists them in the editor.
// Only regular files count; a FIFO or device of that name is passed over without being opened.
juce::Array<juce::File> listPresetFiles(const juce::File& folder);

} // namespace vexildelay::PresetFolder
