#pragma once

#include <functional>

#include "RenderOptions.h"

class VexilAudioProcessor;

namespace vexilrender
{

struct RenderReport
{
    juce::String error;      // empty on success
    juce::StringArray warnings;
    juce::int64 framesWritten = 0;
};

// Hooks for the caller: `configure` runs after the input is known and the processor prepared,
// before any audio (it may add errors); `progress` gets the share done (0..1) and the length
// of the whole render in seconds.
struct RenderHooks
{
    std::function<juce::String(VexilAudioProcessor&, juce::StringArray& warnings)> configure;
    std::function<void(double done, double totalSeconds)> progress;
};

// Applies --preset, then every --set on top of it, to `processor`. Returns an error text; a value
// clamped into its range adds a warning.
juce::String applySettings(VexilAudioProcessor& processor, const RenderOptions& options, juce::StringArray& warnings);

// Reads the input, runs it (plus the tail of silence) through a VexilAudioProcessor block by
// block, and writes a 32-bit float WAV. The output appears only when everything succeeded.
// The preset of --save-preset is written once the settings are in place, before any audio.
RenderReport renderFile(const RenderOptions& options, const RenderHooks& hooks);

// Applies --preset and --set to a fresh processor and writes them as the --save-preset file,
// without rendering anything.
RenderReport writePresetOnly(const RenderOptions& options);

} // namespace vexilrender
