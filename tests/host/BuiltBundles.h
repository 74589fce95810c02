#pragma once

#include <functional>
#include <memory>
#include <ostream>

#include <juce_audio_processors/juce_audio_processors.h>

// The VST3 and LV2 bundles this build produced, found the way a JUCE-based host finds them.
namespace vexiltest
{

struct BuiltBundle
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> makeFormat;
    std::function<juce::String(juce::AudioPluginFormat&)> identifier;
    // LV2 has fixed ports, no version string, and a JUCE host lists its parameters by name.
    bool hasVersionAndHostOrder;
};

inline void PrintTo(const BuiltBundle& bundle, std::ostream* os) { *os << bundle.name; }

inline const BuiltBundle kBuiltBundles[] = {
    { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); },
      [](juce::AudioPluginFormat&) { return juce::String(VEXIL_VST3_BUNDLE); }, true },
    { "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); },
      [](juce::AudioPluginFormat& format) {
          // The LV2 world knows plug-ins by URI once their bundle's folder has been searched.
          const auto uris = format.searchPathsForPlugins(juce::FileSearchPath(VEXIL_LV2_BUNDLE_PARENT), true, false);
          return uris.contains(VEXIL_LV2_URI) ? juce::String(VEXIL_LV2_URI) : juce::String();
      }, false },
};

// The LV2 plug-in for mono tracks: one input, two outputs, a URI of its own, in the same folder.
inline const BuiltBundle kMonoInLv2Bundle = {
    "LV2MonoIn", [] { return std::make_unique<juce::LV2PluginFormat>(); },
    [](juce::AudioPluginFormat& format) {
        const auto uris = format.searchPathsForPlugins(juce::FileSearchPath(VEXIL_LV2_BUNDLE_PARENT), true, false);
        return uris.contains(VEXIL_LV2_MONO_IN_URI) ? juce::String(VEXIL_LV2_MONO_IN_URI) : juce::String();
    }, false
};

// The bundle's one plug-in description, or nothing when the bundle is not found.
inline std::unique_ptr<juce::PluginDescription> findDescription(const BuiltBundle& bundle, juce::AudioPluginFormat& format)
{
    const auto identifier = bundle.identifier(format);
    if (identifier.isEmpty())
        return nullptr;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile(descriptions, identifier);
    if (descriptions.size() != 1)
        return nullptr;
    return std::make_unique<juce::PluginDescription>(*descriptions[0]);
}

} // namespace vexiltest
