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
    auto delay = std::make_unique<vexildelay::BbdDelay>();
    delay->Init(static_cast<float>(kSampleRate));
    delay->SetFeedback(0.45f);
    delay->SetModDepth(0.2f);
    delay->SetModRate(0.25f);
    delay->SetTone(0.5f);
    runAlgorithmSecond(state, *delay);
}
BENCHMARK(BM_BbdDelay)->Unit(benchmark::kMillisecond);

// range(0) is the saturation knob in percent: 0 leaves the tanh stage out.
void BM_ReelioDelay(benchmark::State& state)
{
    auto delay = std::make_unique<vexildelay::ReelioDelay>();
    delay->Init(static_cast<float>(kSampleRate));
    delay->SetFeedback(0.45f);
    delay->SetModRate(0.5f);
    delay->SetModDepth(0.5f);
    delay->SetTone(0.5f);
    delay->SetSaturation(static_cast<float>(state.range(0)) * 0.01f);
    runAlgorithmSecond(state, *delay);
}
BENCHMARK(BM_ReelioDelay)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_VintageDelay(benchmark::State& state)
{
    auto delay = std::make_unique<vexildelay::VintageDelay>();
    delay->Init(static_cast<float>(kSampleRate));
    delay->SetFeedback(0.45f);
    delay->SetFeedbackB(0.45f);
    delay->SetModRate(0.5f);
    delay->SetModDepth(0.5f);
    delay->SetFilter(0.5f);
    delay->SetTone(static_cast<float>(state.range(0)) * 0.01f);
    runAlgorithmSecond(state, *delay);
}
BENCHMARK(BM_VintageDelay)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace
