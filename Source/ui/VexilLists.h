#pragma once

#include "../PluginProcessor.h"

// The item texts of the editor's selectors: the processor's own choice lists, so a box always
// reads like the parameter it is attached to. (References to objects with static storage are
// bound at compile time, so these are safe to use during static initialisation too.)
namespace VexilLists
{
inline const juce::StringArray& algos = VexilAudioProcessor::algorithmNames;
inline const juce::StringArray& subdivs = VexilAudioProcessor::subdivNames;
inline const juce::StringArray& intervals = VexilAudioProcessor::octaveModes;
inline const juce::StringArray& routing = VexilAudioProcessor::routingModes;

// "Omni (All Channels)", then "Channel 1" to "Channel 16": item index k is MIDI channel k.
inline juce::StringArray midiChannels() { return VexilAudioProcessor::midiChannelNames; }
} // namespace VexilLists
