#include <memory>

#include "BenchUtils.h"
#include "PluginProcessor.h"

using namespace vexilbench;

namespace
{

// The whole processor as a host runs it: 512-sample stereo blocks, parameters read per block.
void runProcessor(benchmark::State& state, VexilAudioProcessor& processor)
{
    constexpr int block = 512;
    processor.prepareToPlay(kSampleRate, block);
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    const auto& noise = noiseSecond();
    const int total = static_cast<int>(noise.size());

    const AudioCost cost;
    for (auto _ : state)
    {
        for (int start = 0; start < total; start += block)
        {
            const int n = std::min(block, total - start);
            buffer.setSize(2, n, false, false, true);
            buffer.copyFrom(0, 0, noise.data() + start, n);
            buffer.copyFrom(1, 0, noise.data() + start, n, -1.0f);
            processor.processBlock(buffer, midi);
        }
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    cost.report(state);
}

void BM_ProcessorDefaults(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto processor = std::make_unique<VexilAudioProcessor>();
    runProcessor(state, *processor);
}
BENCHMARK(BM_ProcessorDefaults)->Unit(benchmark::kMillisecond);

// Both slots on the algorithm given by the argument.
void BM_ProcessorBothSlots(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto processor = std::make_unique<VexilAudioProcessor>();
    const auto algo = static_cast<float>(state.range(0));
    processor->setParameterValue("a_algo", algo);
    processor->setParameterValue("b_algo", algo);
    runProcessor(state, *processor);
}
BENCHMARK(BM_ProcessorBothSlots)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

// Defaults with the octave voice on in no slot, in slot A, and in both slots.
void BM_ProcessorOctave(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto processor = std::make_unique<VexilAudioProcessor>();
    if (state.range(0) >= 1)
        processor->setParameterValue("a_oct_enable", 1.0f);
    if (state.range(0) >= 2)
        processor->setParameterValue("b_oct_enable", 1.0f);
    runProcessor(state, *processor);
}
BENCHMARK(BM_ProcessorOctave)->DenseRange(0, 2)->ArgName("slotsWithOctave")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
