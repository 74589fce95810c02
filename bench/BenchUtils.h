#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace vexilbench
{

constexpr double kSampleRate = 48000.0;

// One second of deterministic stereo noise at 48 kHz, the input every benchmark plays.
inline const std::vector<float>& noiseSecond()
{
    static const std::vector<float> noise = [] {
        std::vector<float> x(static_cast<std::size_t>(kSampleRate));
        std::uint32_t s = 0x1234567u;
        for (auto& v : x)
        {
            s = s * 1664525u + 1013904223u;
            v = 0.5f * static_cast<float>(static_cast<std::int32_t>(s)) * 4.656613e-10f;
        }
        return x;
    }();
    return noise;
}

// Reports the cost of one second of 48 kHz audio per iteration as real-time factor (audio
// seconds per CPU second) and nanoseconds per stereo frame.
inline void reportPerSecondOfAudio(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSampleRate));
    state.counters["rtf"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSampleRate * 1e-9,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Runs one algorithm instance (anything with Process(inL, inR, outL, outR)) over a second of noise.
template <typename Algorithm>
void runAlgorithmSecond(benchmark::State& state, Algorithm& algorithm)
{
    const auto& in = noiseSecond();
    for (auto _ : state)
    {
        float l = 0.0f, r = 0.0f, sink = 0.0f;
        for (float x : in)
        {
            algorithm.Process(x, -x, l, r);
            sink += l + r;
        }
        benchmark::DoNotOptimize(sink);
    }
    reportPerSecondOfAudio(state);
}

} // namespace vexilbench
