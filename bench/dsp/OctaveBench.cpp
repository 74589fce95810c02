#include <memory>

#include "BenchUtils.h"
#include "dsp/OctaveProcessor.h"
#include "dsp/VexilEngine.h"

using namespace vexilbench;

namespace
{

// The two-slot engine at its defaults with the octave voice on in none, one or both slots.
void BM_EngineOctave(benchmark::State& state)
{
    auto engine = std::make_unique<vexildelay::VexilEngine>();
    engine->Init(static_cast<float>(kSampleRate));
    vexildelay::SlotParams on;
    on.octEnabled = true;
    on.octFeedback = 0.5f;
    const vexildelay::SlotParams off;
    const auto slotsOn = state.range(0);
    engine->SlotA().UpdateParams(slotsOn >= 1 ? on : off);
    engine->SlotB().UpdateParams(slotsOn >= 2 ? on : off);
    runAlgorithmSecond(state, *engine);
}
BENCHMARK(BM_EngineOctave)->DenseRange(0, 2)->ArgName("slotsWithOctave")->Unit(benchmark::kMillisecond);

// The voice alone, fed back its own output the way a slot feeds back its repeats.
struct SelfFedOctave
{
    orvikoctave::OctaveProcessor octave;
    float fb = 0.0f;

    void Process(float inL, float inR, float& outL, float& outR)
    {
        octave.Process(inL, inR, fb, outL, outR);
        fb = 0.5f * (outL + outR);
    }
};

void BM_OctaveProcessor(benchmark::State& state)
{
    SelfFedOctave voice;
    voice.octave.Init(static_cast<float>(kSampleRate));
    voice.octave.enabled = true;
    voice.octave.mode = static_cast<std::int32_t>(state.range(0));
    voice.octave.feedbackGain = 0.75f;
    runAlgorithmSecond(state, voice);
}
BENCHMARK(BM_OctaveProcessor)->Arg(0)->Arg(1)->ArgName("mode")->Unit(benchmark::kMillisecond);

} // namespace
