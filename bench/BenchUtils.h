#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <ctime>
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

// The CPU time this thread has used, in seconds.
inline double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// Measures the thread's CPU time over a benchmark loop in which every iteration plays one second
// of 48 kHz audio, and reports it as real-time factor (audio seconds per CPU second) and
// nanoseconds per stereo frame. Create it just before the loop; call report() after it.
class AudioCost
{
public:
    AudioCost() : start(threadCpuSeconds()) {}

    void report(benchmark::State& state) const
    {
        const double cpu = threadCpuSeconds() - start;
        const double audioSeconds = static_cast<double>(state.iterations());
        state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSampleRate));
        if (cpu > 0.0)
        {
            state.counters["rtf"] = audioSeconds / cpu;
            state.counters["ns_per_frame"] = cpu * 1e9 / (audioSeconds * kSampleRate);
        }
    }

private:
    double start;
};

// A freshly initialised algorithm at 48 kHz with the controls every model shares set as a slot
// plays them: feedback 0.45, tone 0.5, and the two character knobs as given.
template <typename Algorithm>
std::unique_ptr<Algorithm> makeAlgorithm(float modRate, float modDepth)
{
    auto algorithm = std::make_unique<Algorithm>();
    algorithm->Init(static_cast<float>(kSampleRate));
    algorithm->SetFeedback(0.45f);
    algorithm->SetModRate(modRate);
    algorithm->SetModDepth(modDepth);
    algorithm->SetTone(0.5f);
    return algorithm;
}

// Runs one algorithm instance (anything with Process(inL, inR, outL, outR)) over a second of noise.
template <typename Algorithm>
void runAlgorithmSecond(benchmark::State& state, Algorithm& algorithm)
{
    const auto& in = noiseSecond();
    const AudioCost cost;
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
    cost.report(state);
}

} // namespace vexilbench
