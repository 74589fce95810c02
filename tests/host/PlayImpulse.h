#pragma once

#include <algorithm>
#include <cmath>

#include <juce_audio_processors/juce_audio_processors.h>

// An impulse played through a hosted plug-in at 48 kHz in 512-sample blocks, as a host plays it.
namespace vexiltest
{

// A unit impulse on every channel at sample 0, then silence; returns `length` samples of output.
inline juce::AudioBuffer<float> playImpulse(juce::AudioProcessor& instance, int channels, int length)
{
    instance.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> all(channels, length);
    all.clear();
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += 512)
    {
        const int n = std::min(512, length - start);
        juce::AudioBuffer<float> block(channels, n);
        block.clear();
        if (start == 0)
            for (int ch = 0; ch < channels; ++ch)
                block.setSample(ch, 0, 1.0f);
        instance.processBlock(block, midi);
        for (int ch = 0; ch < channels; ++ch)
            all.copyFrom(ch, start, block, ch, 0, n);
    }
    instance.releaseResources();
    return all;
}

// The sample of the loudest output on a channel.
inline int peakIndex(const juce::AudioBuffer<float>& b, int ch)
{
    int best = 0;
    for (int i = 1; i < b.getNumSamples(); ++i)
        if (std::abs(b.getSample(ch, i)) > std::abs(b.getSample(ch, best)))
            best = i;
    return best;
}

} // namespace vexiltest
