#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vexilrender
{

// One --midi event: a MIDI message and the sample (from the start of the input) it arrives at.
struct TimedMidiEvent
{
    juce::int64 sample = 0;
    juce::MidiMessage message;
};

// Reads "SAMPLE:cc:CHANNEL:CONTROLLER:VALUE" or "SAMPLE:pc:CHANNEL:PROGRAM" (channels 1..16,
// numbers 0..127). Returns an error text, empty on success.
juce::String parseMidiEvent(const juce::String& text, TimedMidiEvent& out);

} // namespace vexilrender
