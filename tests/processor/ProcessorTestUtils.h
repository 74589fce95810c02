#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "PluginProcessor.h"

namespace vexiltest
{

// The processor carries its delay memory inline (about 54 MiB): always on the heap. Output
// channels as many as input channels unless given.
inline std::unique_ptr<VexilAudioProcessor> makeProcessor(double sampleRate = 48000.0, int channels = 2,
                                                          int outputChannels = 0)
{
    auto p = std::make_unique<VexilAudioProcessor>();
    const auto set = [](int n) { return n == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set(channels));
    layout.outputBuses.add(set(outputChannels > 0 ? outputChannels : channels));
    p->setBusesLayout(layout);
    p->prepareToPlay(sampleRate, 512);
    return p;
}

// Runs the processor over the channels `in` with the block sizes blockSize(i) for block i;
// returns the channels as the processor left them. (For a mono input into a stereo output, give
// the second channel as anything: the processor clears it.)
inline std::vector<std::vector<float>> renderBlocks(VexilAudioProcessor& p, const std::vector<std::vector<float>>& in,
                                                    const std::function<int(int)>& blockSize)
{
    const int channels = static_cast<int>(in.size());
    const int total = static_cast<int>(in[0].size());
    std::vector<std::vector<float>> out(in.size(), std::vector<float>(in[0].size()));
    juce::AudioBuffer<float> buffer(channels, 8192);
    juce::MidiBuffer midi;
    int start = 0;
    for (int block = 0; start < total; ++block)
    {
        const int n = std::min(blockSize(block), total - start);
        buffer.setSize(channels, n, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            buffer.copyFrom(ch, 0, in[(size_t) ch].data() + start, n);
        p.processBlock(buffer, midi);
        for (int ch = 0; ch < channels; ++ch)
            std::copy(buffer.getReadPointer(ch), buffer.getReadPointer(ch) + n, out[(size_t) ch].begin() + start);
        start += n;
    }
    return out;
}

// Slot `slot` ('a' or 'b') alone at the output, wet only, no modulation: the echo of an impulse is
// easy to find. In series a switched-off slot passes the other's output unchanged.
inline void isolateSlot(VexilAudioProcessor& p, char slot)
{
    const juce::String me = juce::String::charToString(slot) + "_";
    p.setParameterValue("routing", 1.0f);
    p.setParameterValue((slot == 'a' ? "b_" : "a_") + juce::String("enable"), 0.0f);
    p.setParameterValue(me + "dry", 0.0f);
    p.setParameterValue(me + "mod_depth", 0.0f);
}

inline std::vector<std::vector<float>> renderBlocks(VexilAudioProcessor& p, const std::vector<std::vector<float>>& in,
                                                    int blockSize)
{
    return renderBlocks(p, in, [blockSize](int) { return blockSize; });
}

} // namespace vexiltest
