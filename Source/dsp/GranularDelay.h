#pragma once

#include <cstdint>

#include "Glide.h"
#include "OnePole.h"
#include "StereoLine.h"

namespace vexildelay
{

// A cloud of up to four windowed grains per channel in place of the read head. Grains launch at
// a regular interval, each at a scattered point around the delay time, and travel through the
// line at a speed that transposes them by up to an octave either way or plays them backwards.
// There is no two-head cross-fade: the delay time only glides.
class GranularDelay
{
public:
    static constexpr int kGrainsPerChannel = 4;

    struct Grain
    {
        float position = 0.0f;   // read delay in samples
        float speed = 0.0f;      // change of the read delay per sample
        float phase = 0.0f;      // 0..1 through the window
        float phaseStep = 0.0f;  // 1 / grain size at launch
        bool active = false;
    };

    struct Channel
    {
        QueltCore_DSP::OnePole tone;
        std::uint32_t random = 0;
        Grain grains[kGrainsPerChannel];
        int steal = 0;      // slot cut next when all four sound
        int countdown = 1;  // samples until the next launch
    };

    void Init(float sampleRate);
    void Reset();
    // As Reset, but the lines are cleared a chunk at a time by ForgetSome (see DelayLine::Forget).
    void Forget();
    std::size_t ForgetSome(std::size_t budget) { return lines.ForgetSome(budget); }
    // The loop as after Init (filters, held values, last output); the lines are left as they are.
    // An algorithm that comes back to be heard starts from it, so nothing of its last turn is
    // written into its lines again.
    void ClearLoop();
    // 0..1: how much of the feedback enters the lines. The host raises it over the cross-fade of an
    // algorithm coming in, so its first repeats do not write a step into lines that held only the
    // raw input.
    void SetLoopEntry(float g);

    void SetTimeMs(float ms);
    void SetFeedback(float v);
    void SetModRate(float v);   // grain size, 20 ms to 500 ms
    void SetModDepth(float v);  // spray: starts scatter up to the delay time either side
    void SetTone(float v);
    void SetPingPong(bool on) { pingPong = on; }
    void SetReverse(bool on) { reverse = on; }  // acts on grains launched afterwards
    void SetPitch(float v);     // -12 to +12 semitones
    // 1 to 4 overlapping grains. The grains already sounding keep overlapping as they were, so the
    // level that balances them glides over a grain's length (at least 40 ms), unless `smoothly` is
    // false, as for the settings the host sends right after Init.
    void SetDensity(float v, bool smoothly = false);

    void Process(float inL, float inR, float& outL, float& outR);
    void WriteDry(float inL, float inR)
    {
        AdvanceTime();
        lines.PushRaw(inL, inR);
    }

    // The two halves of WriteDry for a host that keeps the raw input in one record for every
    // algorithm it does not play (see DelayLine::Resume): the delay time runs on, the lines wait.
    void AdvanceTime() { smoothedTime = glide.Step(smoothedTime, targetTime); }
    bool TimeSettled() const { return smoothedTime == targetTime; }
    QueltCore_DSP::StereoLine& Lines() { return lines; }
    const QueltCore_DSP::StereoLine& Lines() const { return lines; }

    void LaunchGrain(Channel& channel);

    const Channel& Left() const { return channels[0]; }
    const Channel& Right() const { return channels[1]; }
    float SmoothedTime() const { return smoothedTime; }
    int LaunchInterval() const { return launchInterval; }

private:
    float PlayGrains(Channel& channel, const QueltCore_DSP::Line& line);
    void UpdateLaunchInterval();

    QueltCore_DSP::StereoLine lines;
    Channel channels[2];
    float sampleRate = 48000.0f;
    float targetTime = 0.0f;    // samples
    float smoothedTime = 0.0f;  // samples
    QueltCore_DSP::Glide glide;
    float feedbackSetting = 0.35f;  // 0..1.05
    float loopEntry = 1.0f;
    float feedback = 0.35f;         // feedbackSetting x loopEntry
    float grainSize = 0.0f;     // samples
    float spray = 0.25f;
    float pitchRatio = 1.0f;
    int density = 2;
    float densityGain = 0.70710677f;
    float densityGainTarget = 0.70710677f;
    float densityGainStep = 0.0f;
    int launchInterval = 16;
    bool pingPong = false;
    bool reverse = false;
};

} // namespace vexildelay
