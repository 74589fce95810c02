/*
 * Builds the full parameter set that the processor's constructor hands to its parameter tree,
 * along with the choice lists behind it and two captions that vary with the algorithm. Both slots
 * come from one routine, which is given a prefix and a default algorithm; the globals and the
 * tempo sync switches follow. The order of the adds fixes each parameter's host index, which must
 * agree with ParamIds. The constructor fills its tables by ID, so its assertions catch a missing
 * ID but not a changed order, which would make getParameterValue read the wrong entry.
 */
#include "PluginProcessor.h"

using namespace vexildelay;

// The position in this list is the parameter's plain value, which readSlotParams passes on as the
// algorithm number and the pot label switches test. Reordering names would change what saved
// states recall.
const juce::StringArray VexilAudioProcessor::algorithmNames {
    "Digital", "BBD", "Reelio", "Dual Reelio", "Granular", "Multitap", "Band", "Lo-Fi", "Swell"
};

// Positions 0 to 9 also index kNoteValueMult in isSyncedTimeAtLongest, so the two must stay in
// step.
const juce::StringArray VexilAudioProcessor::subdivNames {
    "1/2", "1/4.", "1/4", "1/8.", "1/4T", "1/8", "1/8T", "1/16", "1/16.", "1/16T"
};

const juce::StringArray VexilAudioProcessor::octaveModes { "Down (-1)", "Up (+1)" };

// Position 1 is the one updateEngineParams turns into routing 1; the other gives 0.
const juce::StringArray VexilAudioProcessor::routingModes { "Parallel (A || B)", "Series (A -> B)" };

const juce::StringArray VexilAudioProcessor::midiChannelNames = [] {
    // Omni takes position 0 so that each later position equals its channel number, which
    // processMidiMessage compares directly with the message's channel.
    juce::StringArray names { "Omni (All Channels)" };
    for (int ch = 1; ch <= 16; ++ch)
        names.add("Channel " + juce::String(ch));
    return names;
}();

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

void addFloat(Layout& layout, const juce::String& id, const juce::String& name, float defaultValue)
{
    // Linear from 0 to 1 in steps of 0.001: a controller value of 64 arrives as 64 / 127 = 0.5039
    // and is stored as 0.504.
    layout.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { id, 0 }, name,
                                                           juce::NormalisableRange<float>(0.0f, 1.0f, 0.001f, 1.0f),
                                                           defaultValue));
}

void addBool(Layout& layout, const juce::String& id, const juce::String& name, bool defaultValue)
{
    layout.add(std::make_unique<juce::AudioParameterBool>(juce::ParameterID { id, 0 }, name, defaultValue));
}

void addChoice(Layout& layout, const juce::String& id, const juce::String& name,
               const juce::StringArray& choices, int defaultIndex)
{
    // Hosts see the position scaled to 0..1: entry 2 of ten is 2 / 9, about 0.222. Lengthening a
    // list therefore shifts what existing automation selects.
    layout.add(std::make_unique<juce::AudioParameterChoice>(juce::ParameterID { id, 0 }, name, choices, defaultIndex));
}

// One slot's 32 parameters in host order.
void addSlot(Layout& layout, const juce::String& prefix, const juce::String& slotName, int defaultAlgo)
{
    // Both lambdas hold references to the arguments, which is sound because they are used only
    // within this call.
    const auto id = [&prefix](const char* suffix) { return prefix + suffix; };
    const auto name = [&slotName](const char* suffix) { return slotName + suffix; };

    addBool(layout, id("enable"), name(" Enable"), true);
    addChoice(layout, id("algo"), name(" Algorithm"), VexilAudioProcessor::algorithmNames, defaultAlgo);
    addFloat(layout, id("time"), name(" Time"), 0.35f);
    addChoice(layout, id("subdiv"), name(" Subdivision"), VexilAudioProcessor::subdivNames, 2);
    addFloat(layout, id("feedback"), name(" Feedback"), 0.45f);
    addFloat(layout, id("mod_rate"), name(" Mod Rate"), 0.25f);
    addFloat(layout, id("mod_depth"), name(" Mod Depth"), 0.2f);
    addFloat(layout, id("wet"), name(" Wet"), 0.5f);
    addFloat(layout, id("dry"), name(" Dry"), 1.0f);
    addFloat(layout, id("tone"), name(" Tone"), 0.5f);
    addFloat(layout, id("lowcut"), name(" Low Cut"), 0.0f);
    addFloat(layout, id("highcut"), name(" High Cut"), 0.0f);
    addFloat(layout, id("tail"), name(" Tail"), 0.5f);
    addFloat(layout, id("pan"), name(" Pan"), 0.5f);
    addBool(layout, id("pingpong"), name(" Ping-Pong"), false);
    addBool(layout, id("reverse"), name(" Reverse"), false);
    addFloat(layout, id("duck"), name(" Ducking"), 0.0f);
    addFloat(layout, id("pitch"), name(" Pitch"), 0.5f);
    addFloat(layout, id("density"), name(" Density"), 0.25f);
    addFloat(layout, id("pattern"), name(" Pattern"), 0.0f);
    addFloat(layout, id("sweep"), name(" Sweep"), 0.5f);
    addFloat(layout, id("saturation"), name(" Saturation"), 0.3f);
    addChoice(layout, id("subdiv_b"), name(" Subdiv B"), VexilAudioProcessor::subdivNames, 3);
    addFloat(layout, id("feedback_b"), name(" Feedback B"), 0.35f);
    addFloat(layout, id("delay_mix"), name(" Delay Mix"), 0.5f);
    addFloat(layout, id("filter"), name(" Filter"), 0.5f);
    // 0.667, not 2/3: where the (36 v - 24) dB trim is about unity.
    addFloat(layout, id("output"), name(" Output Trim"), 0.667f);
    addBool(layout, id("oct_enable"), name(" Octave Enable"), false);
    addChoice(layout, id("oct_mode"), name(" Octave Mode"), VexilAudioProcessor::octaveModes, 1);
    addFloat(layout, id("oct_level"), name(" Octave Level"), 0.5f);
    addFloat(layout, id("oct_dry"), name(" Octave Dry"), 1.0f);
    addFloat(layout, id("oct_feedback"), name(" Octave Feedback"), 0.0f);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout VexilAudioProcessor::createParameterLayout()
{
    Layout layout;
    // Slot A takes indices 0 to 31 and starts on Digital; slot B takes 32 to 63 and starts on
    // Reelio.
    addSlot(layout, "a_", "Delay A", 0);
    addSlot(layout, "b_", "Delay B", 2);

    // The seven globals, indices 64 to 70. Those with their own range reach the engine as plain
    // values, not as 0 to 1.
    addChoice(layout, "routing", "Routing", routingModes, 0);
    addBool(layout, "spillover", "Spillover", true);
    layout.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { "spill_fade_in", 0 }, "Spillover Fade-In",
                                                           juce::NormalisableRange<float>(5.0f, 1000.0f, 1.0f, 1.0f), 80.0f));
    layout.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { "spill_tail_ms", 0 }, "Spillover Tail Drain",
                                                           juce::NormalisableRange<float>(500.0f, 10000.0f, 10.0f, 1.0f), 800.0f));
    addChoice(layout, "midi_channel", "MIDI Channel", midiChannelNames, 0);
    addBool(layout, "master_bypass", "Master Bypass", false);
    layout.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { "master_level", 0 }, "Master Level",
                                                           juce::NormalisableRange<float>(0.0f, 2.0f, 0.01f, 1.0f), 1.0f));

    // Indices 71 and 72, matching syncIndex; a parameter inserted above would move them.
    addBool(layout, "a_sync", "Delay A Tempo Sync", false);
    addBool(layout, "b_sync", "Delay B Tempo Sync", false);
    return layout;
}

juce::String VexilAudioProcessor::getPot1Label(int algo)
{
    // Cases are positions in algorithmNames, so 2 and 3 are the two Reelios. Digital, BBD and any
    // number outside the list get the default caption.
    switch (algo)
    {
        case 2: case 3: return "WOW";
        case 4: return "SIZE";
        case 5: return "TAPS";
        case 6: return "FREQ";
        case 7: return "BITS";
        case 8: return "ATTACK";
        default: return "MOD RATE";
    }
}

juce::String VexilAudioProcessor::getPot2Label(int algo)
{
    // Must be kept in step with the cases of getPot1Label, as both caption the same algorithm.
    switch (algo)
    {
        case 2: case 3: return "FLUTTER";
        case 4: return "SPRAY";
        case 5: return "SPREAD";
        case 6: return "RESO";
        case 7: return "RATE";
        case 8: return "DEPTH";
        default: return "MOD DEPTH";
    }
}
