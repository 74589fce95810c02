#include <memory>

#include "BenchUtils.h"
#include "dsp/DelayEngine.h"
#include "dsp/VexilEngine.h"

using namespace vexilbench;

namespace
{

// One algorithm heard, as a slot plays it: the cost of Process alone.
void BM_DigitalDelay(benchmark::State& state)
{
    auto delay = makeAlgorithm<vexildelay::DigitalDelay>(0.25f, 0.2f);
    runAlgorithmSecond(state, *delay);
}
BENCHMARK(BM_DigitalDelay)->Unit(benchmark::kMillisecond);

// An algorithm that is not heard only keeps its lines current; every slot pays this for the
// eight it is not playing.
template <typename Algorithm>
void BM_WriteDry(benchmark::State& state)
{
    auto delay = std::make_unique<Algorithm>();
    delay->Init(static_cast<float>(kSampleRate));
    const auto& in = noiseSecond();
    const AudioCost cost;
    for (auto _ : state)
    {
        for (float x : in)
            delay->WriteDry(x, -x);
        benchmark::ClobberMemory();
    }
    cost.report(state);
}
BENCHMARK_TEMPLATE(BM_WriteDry, vexildelay::DigitalDelay)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WriteDry, vexildelay::BbdDelay)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WriteDry, vexildelay::ReelioDelay)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WriteDry, vexildelay::VintageDelay)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WriteDry, vexildelay::GranularDelay)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WriteDry, vexildelay::MultitapDelay)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WriteDry, vexildelay::BandDelay)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WriteDry, vexildelay::LofiDelay)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WriteDry, vexildelay::SwellDelay)->Unit(benchmark::kMillisecond);

// The two-slot engine with each slot on the given algorithm.
void BM_Engine(benchmark::State& state)
{
    auto engine = std::make_unique<vexildelay::VexilEngine>();
    engine->Init(static_cast<float>(kSampleRate));
    vexildelay::SlotParams p;
    p.algo = static_cast<int>(state.range(0));
    engine->SlotA().UpdateParams(p);
    engine->SlotB().UpdateParams(p);
    runAlgorithmSecond(state, *engine);
}
BENCHMARK(BM_Engine)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

} // namespace
