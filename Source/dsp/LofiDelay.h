#pragma once

#include "OnePole.h"
#include "ReverseReader.h"
#include "StereoLine.h"
#include "TimeHeads.h"

namespace vexildelay
{

// Every repeat is sampled and held at a reduced rate and quantised to fewer bits; the crushed
// value is both the output and what recirculates, so each repeat is crushed again. The two
// channels sample half a period apart.
class LofiDelay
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
    void SetModRate(float v);   // bit depth, 16 down to 4 bits
    void SetModDepth(float v);  // held-sample rate, 48 kHz down to 2 kHz
    void SetTone(float v);
    void SetPingPong(bool on) { pingPong = on; }
    void SetReverse(bool on);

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
    struct SampleHold
    {
        float held = 0.0f;
        float phase = 0.0f;  // of the reduced sample clock
    };

    QueltCore_DSP::StereoLine lines;
    QueltCore_DSP::OnePole tone[2];
    SampleHold hold[2];
    QueltCore_DSP::ReverseReader reverseRead[2];
    float sampleRate = 48000.0f;
    QueltCore_DSP::DelayTime time;
    float feedbackSetting = 0.4f;  // 0..1.05
    float loopEntry = 1.0f;
    float feedback = 0.4f;         // feedbackSetting x loopEntry
    float step = 0.00056088780f;  // quantisation step, 2^(1 - bits)
    float levels = 1782.8878f;    // 1 / step
    float holdIncrement = 0.0f;   // reduced rate / host rate, at most 1
    bool pingPong = false;
    bool reverse = false;
};

} // namespace vexildelay
