#pragma once

#include <juce_core/juce_core.h>

namespace vexildelay
{

// One slot's sound in a preset. Numbers are the parameters' plain values (choice indices as
// ints, switches as bools); the defaults are the record's own, not the parameter defaults.
struct EnginePresetData
{
    bool enabled = true;
    int algo = 0;
    float time = 0.3f;
    int subdiv = 2;
    float feedback = 0.4f;
    float mod_rate = 0.25f;
    float mod_depth = 0.2f;
    float wet = 0.5f;
    float dry = 1.0f;
    float tone = 0.5f;
    float lowcut = 0.0f;
    float highcut = 0.0f;
    float tail = 0.5f;
    float pan = 0.5f;
    bool pingpong = false;
    bool reverse = false;
    float duck = 0.0f;
    float pitch = 0.5f;
    float density = 0.25f;
    float pattern = 0.0f;
    float sweep = 0.5f;
    float saturation = 0.3f;
    int subdiv_b = 3;
    float feedback_b = 0.35f;
    float delay_mix = 0.5f;
    float filter = 0.5f;
    float output = 0.667f;
    bool octEnabled = false;
    int octMode = 1;
    float octLevel = 0.5f;
    float octDry = 1.0f;
    float octFeedback = 0.0f;
    bool sync = false;   // tempo sync; presets from before it read as off
};

// A whole preset: both slots, routing, spillover and master level. Installation settings
// (spillover times, MIDI channel, master bypass) are deliberately not part of a sound.
struct PresetData
{
    juce::String name;
    juce::String author = "Quelt Effects";
    juce::String description;
    int routing = 0;
    bool spillover = true;
    float masterLevel = 1.0f;
    EnginePresetData engineA;
    EnginePresetData engineB;
};

} // namespace vexildelay
