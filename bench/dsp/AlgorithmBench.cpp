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

// The two-slot engine with the given slot settings, measured once settled: a slot that starts
// switched off rings its tail (5 s by default) on silence first.
void runEngine(benchmark::State& state, const vexildelay::SlotParams& a, const vexildelay::SlotParams& b)
{
    auto engine = std::make_unique<vexildelay::VexilEngine>();
    engine->Init(static_cast<float>(kSampleRate));
    engine->SlotA().UpdateParams(a);
    engine->SlotB().UpdateParams(b);
    float l, r;
    for (int n = 0; n < 6 * static_cast<int>(kSampleRate); ++n)
        engine->Process(0.0f, 0.0f, l, r);
    runAlgorithmSecond(state, *engine);
}

// Each slot on the given algorithm.
void BM_Engine(benchmark::State& state)
{
    vexildelay::SlotParams p;
    p.algo = static_cast<int>(state.range(0));
    runEngine(state, p, p);
}
BENCHMARK(BM_Engine)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

// One plain stereo echo: slot A Digital, slot B off.
void BM_EngineEcho(benchmark::State& state)
{
    vexildelay::SlotParams off;
    off.enabled = false;
    runEngine(state, {}, off);
}
BENCHMARK(BM_EngineEcho)->Unit(benchmark::kMillisecond);

// A new instance's patch: slot A Digital, slot B Reelio.
void BM_EngineDefaults(benchmark::State& state)
{
    vexildelay::SlotParams b;
    b.algo = 2;
    runEngine(state, {}, b);
}
BENCHMARK(BM_EngineDefaults)->Unit(benchmark::kMillisecond);

} // namespace
