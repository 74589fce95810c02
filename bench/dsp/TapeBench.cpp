#include <memory>

#include "BenchUtils.h"
#include "dsp/BbdDelay.h"
#include "dsp/ReelioDelay.h"
#include "dsp/VintageDelay.h"

using namespace vexilbench;

namespace
{

// Each algorithm heard, with its character controls in use: the cost of Process alone.

void BM_BbdDelay(benchmark::State& state)
{
    auto delay = makeAlgorithm<vexildelay::BbdDelay>(0.25f, 0.2f);
    runAlgorithmSecond(state, *delay);
}
BENCHMARK(BM_BbdDelay)->Unit(benchmark::kMillisecond);

// range(0) is the saturation knob in percent: 0 leaves the tanh stage out.
void BM_ReelioDelay(benchmark::State& state)
{
    auto delay = makeAlgorithm<vexildelay::ReelioDelay>(0.5f, 0.5f);
    delay->SetSaturation(static_cast<float>(state.range(0)) * 0.01f);
    runAlgorithmSecond(state, *delay);
}
BENCHMARK(BM_ReelioDelay)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_VintageDelay(benchmark::State& state)
{
    auto delay = makeAlgorithm<vexildelay::VintageDelay>(0.5f, 0.5f);
    delay->SetFeedbackB(0.45f);
    delay->SetFilter(0.5f);
    delay->SetTone(static_cast<float>(state.range(0)) * 0.01f);
    runAlgorithmSecond(state, *delay);
}
BENCHMARK(BM_VintageDelay)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace
