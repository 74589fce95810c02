#pragma once

#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

// What the processor tests, the preset tests and the editor tests ask of a processor.
namespace vexiltest
{

// Every parameter's normalised value, in host order, as the host sees them.
inline std::vector<float> allNormalised(juce::AudioProcessor& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back(param->getValue());
    return values;
}

// A short block of silence carrying program change `program` on channel 1, as a foot controller
// sends it.
inline void playProgramChange(juce::AudioProcessor& p, int program)
{
    juce::AudioBuffer<float> buffer(2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::programChange(1, program), 0);
    p.processBlock(buffer, midi);
}

} // namespace vexiltest
