#pragma once

#include <juce_core/juce_core.h>

namespace vexilscreenshot
{

// What the command line asked for.
struct ScreenshotOptions
{
    juce::String outputPath;
    int width = 0;                  // --size or --zoom; 0: the editor's design size
    int height = 0;
    float scale = 1.0f;             // PNG pixels per editor pixel
    juce::String preset;            // --preset, as vexil-render takes it
    juce::StringArray assignments;  // --set ID=VALUE, in order, after the preset
    bool overlay = false;           // the setup overlay open
    juce::String part;              // --part: the component ID of the one part to picture
    bool showHelp = false;
};

struct ParsedScreenshotArguments
{
    ScreenshotOptions options;
    juce::String error; // empty when the arguments are usable
};

// The editor's design size, which --zoom scales (the window opens at it).
constexpr int kDesignWidth = 1180;
constexpr int kDesignHeight = 760;

ParsedScreenshotArguments parseScreenshotArguments(const juce::StringArray& args);
juce::String screenshotUsageText();

} // namespace vexilscreenshot
