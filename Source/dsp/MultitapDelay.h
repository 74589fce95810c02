#pragma once

#include "OnePole.h"
#include "StereoLine.h"
#include "TimeHeads.h"

namespace vexildelay
{

// Up to four taps per line at fixed fractions of the delay time, with gains and stereo
// positions from one of four rhythm patterns. The repeats recirculate in mono from the last
// active tap. All taps share one set of heads, so a time jump cross-fades them together.
class MultitapDelay
{
public:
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

    void SetTimeMs(float ms, bool immediate) { time.SetTarget(ms, immediate); }
    void SetFeedback(float v);
    void SetModRate(float v);   // number of taps, 1 to 4
    void SetModDepth(float v);  // stereo spread of the taps
    void SetTone(float v);
    void SetPattern(float v);   // EVEN, CASCADE, GALLOP, TRIPLET

    void Process(float inL, float inR, float& outL, float& outR);
    void WriteDry(float inL, float inR)
    {
        AdvanceTime();
        lines.PushRaw(inL, inR);
    }

    // The two halves of WriteDry for a host that keeps the raw input in one record for every
    // algorithm it does not play (see DelayLine::Resume): the delay time runs on, the lines wait.
    void AdvanceTime() { time.Advance(); }
    bool TimeSettled() const { return time.Settled(); }
    QueltCore_DSP::StereoLine& Lines() { return lines; }
    const QueltCore_DSP::StereoLine& Lines() const { return lines; }

    const QueltCore_DSP::DelayTime& Time() const { return time; }

private:
    struct Tap
    {
        float ratio;  // of the delay time
        float gain;
        float pan;    // -1 hard left, +1 hard right
    };

    static constexpr int kNumPatterns = 4;
    static constexpr int kMaxTaps = 4;

    // The ratios are exactly these decimals: 0.333 is not a third, 0.833 not five sixths.
    static constexpr Tap kPatterns[kNumPatterns][kMaxTaps] = {
        { { 0.25f, 0.85f, -1.0f }, { 0.5f, 0.85f, 1.0f }, { 0.75f, 0.85f, -1.0f }, { 1.0f, 1.0f, 1.0f } },    // EVEN
        { { 0.25f, 0.4f, -1.0f }, { 0.5f, 0.6f, 0.5f }, { 0.75f, 0.8f, -0.5f }, { 1.0f, 1.0f, 1.0f } },       // CASCADE
        { { 0.333f, 0.8f, -1.0f }, { 0.5f, 0.7f, 1.0f }, { 0.833f, 0.8f, -0.5f }, { 1.0f, 1.0f, 1.0f } },     // GALLOP
        { { 0.333f, 0.85f, -1.0f }, { 0.667f, 0.85f, 1.0f }, { 1.0f, 1.0f, 0.0f }, { 1.0f, 1.0f, 0.0f } },    // TRIPLET
    };

    QueltCore_DSP::StereoLine lines;
    QueltCore_DSP::OnePole tone;  // the feedback is mono
    float sampleRate = 48000.0f;
    QueltCore_DSP::DelayTime time;
    float feedbackSetting = 0.35f;  // 0..1.05
    float loopEntry = 1.0f;
    float feedback = 0.35f;         // feedbackSetting x loopEntry
    float spread = 0.7f;
    int taps = 4;
    float tapNorm = 2.0f;  // sqrt(taps), the divisor of the tap sum
    int pattern = 0;
};

} // namespace vexildelay
