#pragma once

#include <vector>

#include "MidiEventParsing.h"

namespace vexilrender
{

// What the command line asked for, before anything is opened.
struct RenderOptions
{
    juce::String inputPath;        // empty, with outputPath, when only a preset is written
    juce::String outputPath;
    juce::String preset;           // --preset: factory name or number, or a ".vexil" file
    juce::StringArray assignments; // "ID=VALUE", in the order given, applied after the preset
    std::vector<TimedMidiEvent> midiEvents; // in the order given
    juce::String savePresetPath;   // --save-preset: the settings before any MIDI event
    int blockSize = 512;
    double bpm = 0.0;              // --bpm: the host tempo a synced slot follows; 0: none
    double tailSeconds = 0.0;
    bool showHelp = false;
};

struct ParsedArguments
{
    RenderOptions options;
    juce::String error; // empty when the arguments are usable
};

ParsedArguments parseArguments(const juce::StringArray& args);
juce::String usageText();

} // namespace vexilrender
