#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "BuiltBundles.h"

// A built plug-in as a JUCE-based host holds it: created from its description, parameters found
// by the names the host shows.
namespace vexiltest
{

// Nothing, with a test failure saying why, when the bundle or the instance cannot be had.
inline std::unique_ptr<juce::AudioPluginInstance> instantiate(const BuiltBundle& bundle, double rate = 48000.0,
                                                              int block = 512)
{
    auto format = bundle.makeFormat();
    const auto description = findDescription(bundle, *format);
    if (description == nullptr)
    {
        ADD_FAILURE() << bundle.name << ": the bundle was not found";
        return nullptr;
    }
    juce::String error;
    auto instance = format->createInstanceFromDescription(*description, rate, block, error);
    if (instance == nullptr)
        ADD_FAILURE() << bundle.name << ": " << error;
    return instance;
}

inline juce::AudioProcessorParameter* parameterNamed(juce::AudioProcessor& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName(100) == name)
            return p;
    return nullptr;
}

// Parameter changes and restored states reach an LV2 plug-in with the next block of audio, as in
// any LV2 host: one silent block delivers them.
inline void settle(juce::AudioPluginInstance& instance)
{
    instance.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> block(2, 512);
    block.clear();
    juce::MidiBuffer midi;
    instance.processBlock(block, midi);
    instance.releaseResources();
}

} // namespace vexiltest
