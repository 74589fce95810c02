#pragma once

#include "OnePole.h"
#include "Ramp.h"
#include "ReverseReader.h"
#include "StereoLine.h"
#include "TimeHeads.h"

namespace vexildelay
{

// Clean stereo echo: one modulated read head per channel on a full-bandwidth line, a darkening
// one-pole on the repeats only, ping-pong cross-feed and a two-grain reverse mode.
class DigitalDelay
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
    void SetModRate(float v);   // 0.05 Hz to 8 Hz
    // 0 to 10 ms; glides over 20 ms (a jump of the depth is a jump of the read position)
    // unless `glide` is false, as for the settings the host sends right after Init.
    void SetModDepth(float v, bool glide = false);
    void SetTone(float v);      // repeats darken from 20 kHz down to 2 kHz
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
    QueltCore_DSP::StereoLine lines;
    QueltCore_DSP::OnePole tone[2];
    float lfoPhase[2] = { 0.0f, 0.25f };
    QueltCore_DSP::ReverseReader reverseRead[2];
    float sampleRate = 48000.0f;
    QueltCore_DSP::DelayTime time;
    float feedbackSetting = 0.35f;  // 0..1.05
    float loopEntry = 1.0f;
    float feedback = 0.35f;         // feedbackSetting x loopEntry
    float modDepth = 0.0f;  // samples
    QueltCore_DSP::Ramp depthGlide;
    float modRate = 0.0f;   // phase increment per sample
    bool pingPong = false;
    bool reverse = false;
};

} // namespace vexildelay
