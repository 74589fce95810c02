#pragma once

#include <memory>

#include "BuiltBundles.h"

// A built plug-in as a JUCE-based host holds it: created from its description, parameters found
// by the names the host shows.
namespace vexiltest
{

inline std::unique_ptr<juce::AudioPluginInstance> instantiate(const BuiltBundle& bundle, juce::String& error,
                                                              double rate = 48000.0, int block = 512)
{
    auto format = bundle.makeFormat();
    const auto description = findDescription(bundle, *format);
    if (description == nullptr)
    {
        error = "the bundle was not found";
        return nullptr;
    }
    return format->createInstanceFromDescription(*description, rate, block, error);
}

inline juce::AudioProcessorParameter* parameterNamed(juce::AudioProcessor& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName(100) == name)
            return p;
    return nullptr;
}

} // namespace vexiltest
