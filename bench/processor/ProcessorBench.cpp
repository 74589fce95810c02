#include <algorithm>
#include <memory>
#include <vector>

#include "BenchUtils.h"
#include "PluginProcessor.h"

using namespace vexilbench;

namespace
{

using Settings = std::vector<std::pair<const char*, float>>;

// A processor at 48 kHz with the given settings on top of the defaults.
std::unique_ptr<VexilAudioProcessor> makeProcessor(const Settings& settings)
{
    auto processor = std::make_unique<VexilAudioProcessor>();
    for (const auto& [id, value] : settings)
        processor->setParameterValue(id, value);
    return processor;
}

// Copies one block of the noise into the buffer: the left channel as it is, the right inverted.
void fillBlock(juce::AudioBuffer<float>& buffer, int start, int n)
{
    const auto& noise = noiseSecond();
    buffer.setSize(2, n, false, false, true);
    buffer.copyFrom(0, 0, noise.data() + start, n);
    buffer.copyFrom(1, 0, noise.data() + start, n, -1.0f);
}

// One second of noise through the processor in blocks of `block` samples.
void playSecond(VexilAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int block)
{
    juce::MidiBuffer midi;
    const int total = static_cast<int>(noiseSecond().size());
    for (int start = 0; start < total; start += block)
    {
        fillBlock(buffer, start, std::min(block, total - start));
        processor.processBlock(buffer, midi);
    }
}

// The whole processor as a host runs it: stereo blocks of `block` samples, parameters read per
// block. Measured once the patch has settled: a slot that starts switched off rings its tail
// (5 s by default) on silence first.
void runProcessor(benchmark::State& state, VexilAudioProcessor& processor, int block = 512)
{
    processor.prepareToPlay(kSampleRate, block);
    juce::AudioBuffer<float> buffer(2, block);
    for (int second = 0; second < 6; ++second)
        playSecond(processor, buffer, block);

    const AudioCost cost;
    for (auto _ : state)
    {
        playSecond(processor, buffer, block);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    cost.report(state);
}

void runPatch(benchmark::State& state, const Settings& settings, int block = 512)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto processor = makeProcessor(settings);
    runProcessor(state, *processor, block);
}

// One plain stereo echo: slot A Digital, slot B off.
void BM_ProcessorEcho(benchmark::State& state) { runPatch(state, { { "b_enable", 0.0f } }); }
BENCHMARK(BM_ProcessorEcho)->Unit(benchmark::kMillisecond);

// The patch a new instance starts with: slot A Digital, slot B Reelio, in parallel.
void BM_ProcessorDefaults(benchmark::State& state) { runPatch(state, {}); }
BENCHMARK(BM_ProcessorDefaults)->Unit(benchmark::kMillisecond);

// Both slots on the algorithm given by the argument.
void BM_ProcessorBothSlots(benchmark::State& state)
{
    const auto algo = static_cast<float>(state.range(0));
    runPatch(state, { { "a_algo", algo }, { "b_algo", algo } });
}
BENCHMARK(BM_ProcessorBothSlots)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

// Defaults with the octave voice on in no slot, in slot A, and in both slots.
void BM_ProcessorOctave(benchmark::State& state)
{
    const auto slots = state.range(0);
    runPatch(state, { { "a_oct_enable", slots >= 1 ? 1.0f : 0.0f }, { "b_oct_enable", slots >= 2 ? 1.0f : 0.0f } });
}
BENCHMARK(BM_ProcessorOctave)->DenseRange(0, 2)->ArgName("slotsWithOctave")->Unit(benchmark::kMillisecond);

// The dearest patch: both slots Granular with ping-pong and reverse at full density, both octave
// voices on with feedback (one up, one down).
const Settings kHeaviest = {
    { "a_algo", 4.0f }, { "b_algo", 4.0f }, { "a_pingpong", 1.0f }, { "b_pingpong", 1.0f },
    { "a_reverse", 1.0f }, { "b_reverse", 1.0f }, { "a_density", 1.0f }, { "b_density", 1.0f },
    { "a_oct_enable", 1.0f }, { "b_oct_enable", 1.0f }, { "a_oct_mode", 1.0f }, { "b_oct_mode", 0.0f },
    { "a_oct_feedback", 0.5f }, { "b_oct_feedback", 0.5f },
};
void BM_ProcessorHeaviest(benchmark::State& state) { runPatch(state, kHeaviest); }
BENCHMARK(BM_ProcessorHeaviest)->Unit(benchmark::kMillisecond);

// The defaults in blocks of 16 to 4096 samples: the cost per frame should not depend on it.
void BM_ProcessorBlockSize(benchmark::State& state) { runPatch(state, {}, static_cast<int>(state.range(0))); }
BENCHMARK(BM_ProcessorBlockSize)->RangeMultiplier(4)->Range(16, 4096)->ArgName("block")->Unit(benchmark::kMillisecond);

// The slowest block when a host plays 64-sample blocks (1.33 ms each at 48 kHz) and both slots
// change algorithm every 100 ms, slot A up through the nine and slot B down, each change ringing
// out over the default tail. Reports, in microseconds of thread CPU time, the slowest block and
// the 99.9th percentile of all blocks, the slowest and the 99th percentile of the blocks that
// carried a change, and how many of either went over a quarter of their real-time budget
// (333 us); and the mean cost per frame. On a shared virtual machine single blocks, with or
// without a change, now and then take several times their usual time: the percentiles and the
// counts say whether the changes themselves are dear.
void BM_ProcessorWorstBlock(benchmark::State& state)
{
    constexpr int block = 64;
    juce::ScopedJuceInitialiser_GUI juce;
    auto processor = makeProcessor({});
    processor->prepareToPlay(kSampleRate, block);
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    const int total = static_cast<int>(noiseSecond().size());
    const int changeEvery = static_cast<int>(0.1 * kSampleRate);

    std::vector<double> blockMicros, changeMicros;
    int changes = 0;
    const AudioCost cost;
    for (auto _ : state)
    {
        for (int start = 0; start < total; start += block)
        {
            const bool change = start % changeEvery < block;
            if (change)
            {
                ++changes;
                processor->setParameterValue("a_algo", static_cast<float>(changes % 9));
                processor->setParameterValue("b_algo", static_cast<float>((9 - changes % 9) % 9));
            }
            fillBlock(buffer, start, std::min(block, total - start));
            const double before = threadCpuSeconds();
            processor->processBlock(buffer, midi);
            const double micros = (threadCpuSeconds() - before) * 1e6;
            blockMicros.push_back(micros);
            if (change)
                changeMicros.push_back(micros);
        }
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    cost.report(state);

    const auto overBudget = [](const std::vector<double>& sorted) {
        return static_cast<double>(sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), 333.0));
    };
    std::sort(blockMicros.begin(), blockMicros.end());
    std::sort(changeMicros.begin(), changeMicros.end());
    state.counters["worst_block_us"] = blockMicros.back();
    state.counters["p999_block_us"] = blockMicros[blockMicros.size() * 999 / 1000];
    state.counters["blocks_over_333us"] = overBudget(blockMicros);
    state.counters["worst_change_block_us"] = changeMicros.back();
    state.counters["p99_change_block_us"] = changeMicros[changeMicros.size() * 99 / 100];
    state.counters["change_blocks_over_333us"] = overBudget(changeMicros);
    state.counters["change_blocks"] = static_cast<double>(changeMicros.size());
}
BENCHMARK(BM_ProcessorWorstBlock)->Unit(benchmark::kMillisecond)->MinTime(5.0);

} // namespace

BENCHMARK_MAIN();
