#pragma once

#include <juce_core/juce_core.h>

namespace vexilrender
{

// What the command line asked for, before anything is opened.
struct RenderOptions
{
    juce::String inputPath;
    juce::String outputPath;
    juce::StringArray assignments; // "ID=VALUE", in the order given
    int blockSize = 512;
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
