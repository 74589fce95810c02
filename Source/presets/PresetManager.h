#pragma once

#include <vector>

#include "PresetData.h"

class VexilAudioProcessor;

namespace vexildelay
{

// Moves presets between the processor's parameters, ".vexil" files and the factory list.
// Everything here is for the message thread (or a tool's main thread); the audio thread
// recalls presets through VexilAudioProcessor::loadPresetByIndex instead.
class PresetManager
{
public:
    PresetManager() = delete;

    static constexpr const char* fileExtension = ".vexil";

    // The current settings as a record named `name` (author "Quelt Effects", no description).
    static PresetData captureCurrent(const juce::String& name, VexilAudioProcessor& processor);

    // Writes the record's 69 parameters with host notification; values land clamped to each
    // parameter's range and on its step.
    static void applyPreset(const PresetData& preset, VexilAudioProcessor& processor);

    // The record's JSON as UTF-8 without a byte-order mark. The text goes to a temporary file
    // beside the target first, so a failed save leaves any previous file intact.
    static bool saveToFile(const PresetData& preset, const juce::File& file);

    // saveToFile, with the reason when it fails (the folder is missing, the disk is full, ...).
    static juce::Result writeToFile(const PresetData& preset, const juce::File& file);

    // False for a missing path, a folder, anything else that is not a regular file (a FIFO is
    // never opened for a blocking read), an oversized file or a text that is not a JSON object;
    // `out` is then untouched.
    static bool loadFromFile(const juce::File& file, PresetData& out);

    // <user application data>/Quelt Effects/Vexil Delay/Presets, created when missing.
    static juce::File getPresetsDirectory();

    static const std::vector<PresetData>& getFactoryPresets();

    // One line of JSON, keys in a fixed order.
    static juce::String serializeToJson(const PresetData& preset);

    // Overwrites the fields of `out` that the text carries. False, with `out` untouched, when
    // the text is not a JSON object; never throws.
    static bool deserializeFromJson(const juce::String& json, PresetData& out);
};

} // namespace vexildelay
