#pragma once

#include "OnePole.h"
#include "ReverseReader.h"
#include "StereoLine.h"
#include "TimeHeads.h"

namespace vexildelay
{

// Every repeat passes a resonant band-pass inside the loop, so the echoes narrow to a band that
// can be tuned, made resonant and swept once per delay period. What enters the lines is soft
// clipped, so high resonance with high feedback saturates instead of running away.
class BandDelay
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
    void SetModRate(float v);   // band centre, 100 Hz to 5 kHz
    // Resonance 0.5 to 12. It glides over 200 ms, damping and output gain with it, unless `glide`
    // is false, as for the settings the host sends right after Init.
    void SetModDepth(float v, bool glide = false);
    void SetTone(float v);
    void SetPingPong(bool on) { pingPong = on; }
    void SetReverse(bool on);
    void SetSweep(float v);     // 0 to 2 octaves either side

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
    float CentreHz() const { return centreHz; }  // as of the last control-rate update

private:
    // Chamberlin state-variable filter; only the band output is heard.
    struct BandPass
    {
        float low = 0.0f;
        float band = 0.0f;

        float Process(float x, float f, float damping) noexcept;
        void Reset() noexcept { low = band = 0.0f; }
    };

    void UpdateFilter();
    void UpdateOutputGain();
    void ApplyResonance(float knob);

    QueltCore_DSP::StereoLine lines;
    BandPass filter[2];
    QueltCore_DSP::OnePole tone[2];
    QueltCore_DSP::ReverseReader reverseRead[2];
    float sampleRate = 48000.0f;
    QueltCore_DSP::DelayTime time;
    float feedbackSetting = 0.4f;  // 0..1.05
    float loopEntry = 1.0f;
    float feedback = 0.4f;         // feedbackSetting x loopEntry
    float bandHz = 800.0f;
    float resonanceKnob = 0.0f;        // 0..1, where the glide is
    float resonanceTarget = 0.0f;
    float damping = 0.25f;     // 1 / resonance
    float sweep = 0.0f;        // octaves
    float sweepPhase = 0.0f;
    float bandGain = 1.0f;     // sqrt(resonance)
    float outGain = 1.0f;      // bandGain, held down where the band would lift its peak past the cap
    float filterCoef = 0.0f;   // 2 sin(pi fc / fs)
    float coefLimit = 2.0f;    // largest coefficient that keeps the filter tame at this damping
    float centreHz = 800.0f;
    int controlCounter = 0;
    bool pingPong = false;
    bool reverse = false;
};

} // namespace vexildelay
