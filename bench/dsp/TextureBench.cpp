#include <memory>

#include "BenchUtils.h"
#include "dsp/BandDelay.h"
#include "dsp/GranularDelay.h"
#include "dsp/LofiDelay.h"
#include "dsp/MultitapDelay.h"
#include "dsp/SwellDelay.h"

using namespace vexilbench;

namespace
{
// Each algorithm heard, as a slot plays it, at its most expensive ordinary setting.

// Four overlapping grains per side: four Hermite reads per channel.
void BM_GranularDelay(benchmark::State& state)
{
    auto delay = makeAlgorithm<vexildelay::GranularDelay>(0.5f, 0.5f);
    delay->SetPitch(0.75f);
    delay->SetDensity(1.0f);
    runAlgorithmSecond(state, *delay);
}
BENCHMARK(BM_GranularDelay)->Unit(benchmark::kMillisecond);

// Four taps: eight Hermite reads.
void BM_MultitapDelay(benchmark::State& state)
{
    auto delay = makeAlgorithm<vexildelay::MultitapDelay>(1.0f, 0.7f);
    delay->SetPattern(2.0f / 3.0f);
    runAlgorithmSecond(state, *delay);
}
BENCHMARK(BM_MultitapDelay)->Unit(benchmark::kMillisecond);

// Sweep on, so the control-rate update takes its exp2 and sin.
void BM_BandDelay(benchmark::State& state)
{
    auto delay = makeAlgorithm<vexildelay::BandDelay>(0.5f, 0.5f);
    delay->SetSweep(0.5f);
    runAlgorithmSecond(state, *delay);
}
BENCHMARK(BM_BandDelay)->Unit(benchmark::kMillisecond);

void BM_LofiDelay(benchmark::State& state)
{
    auto delay = makeAlgorithm<vexildelay::LofiDelay>(0.5f, 0.5f);
    runAlgorithmSecond(state, *delay);
}
BENCHMARK(BM_LofiDelay)->Unit(benchmark::kMillisecond);

void BM_SwellDelay(benchmark::State& state)
{
    auto delay = makeAlgorithm<vexildelay::SwellDelay>(0.5f, 1.0f);
    runAlgorithmSecond(state, *delay);
}
BENCHMARK(BM_SwellDelay)->Unit(benchmark::kMillisecond);

// Reverse reads two grains per channel; the dearest mode of the one-head algorithms.
void BM_BandDelayReverse(benchmark::State& state)
{
    auto delay = makeAlgorithm<vexildelay::BandDelay>(0.5f, 0.5f);
    delay->SetSweep(0.5f);
    delay->SetReverse(true);
    runAlgorithmSecond(state, *delay);
}
BENCHMARK(BM_BandDelayReverse)->Unit(benchmark::kMillisecond);

} // namespace
