#pragma once

#include "OnePole.h"
#include "OversampledSoftClip.h"
#include "Ramp.h"
#include "ReverseReader.h"
#include "StereoLine.h"
#include "TimeHeads.h"

namespace vexildelay
{

// Bucket-brigade echo: a 9 kHz anti-aliasing filter before the line, a reconstruction filter
// after it that darkens as the delay grows (the clock of a 4096-stage line), a soft clip on what
// is read and what is written, and a 3.2 kHz filter in the feedback path.
class BbdDelay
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
    void SetTone(float v);      // upper limit of the reconstruction cutoff, 1.5 kHz to 12 kHz
    void SetPingPong(bool on) { pingPong = on; }
    void SetReverse(bool on);

    void Process(float inL, float inR, float& outL, float& outR);
    void WriteDry(float inL, float inR)
    {
        AdvanceTime();
        RecordInput(inL, inR);
    }

    // The two halves of WriteDry. The lines of an inaudible bucket-brigade take the input through
    // its own anti-aliasing filter and the soft clip of its write, as the playing delay writes it
    // without repeats, so they cannot share another algorithm's record; coming in, it writes on at
    // the same level.
    void AdvanceTime() { time.Advance(); }
    bool TimeSettled() const { return time.Settled(); }
    void RecordInput(float inL, float inR)
    {
        float l, r;
        // Clipped as the playing delay writes it, so coming in it goes on writing at the same level.
        writeClip.Process(antiAlias[0].Process(inL), antiAlias[1].Process(inR), l, r);
        lines.PushRaw(l, r);
        // Nothing is read meanwhile: the read clip comes back from silence.
        readClip.Interrupt();
    }

    // Moves the reconstruction cutoff to the clock the current delay needs, limited by the tone.
    void UpdateReconCutoff();

    const QueltCore_DSP::DelayTime& Time() const { return time; }
    float ReconCoef() const { return recon[0].coef; }

private:
    QueltCore_DSP::StereoLine lines;
    QueltCore_DSP::OnePole antiAlias[2];
    QueltCore_DSP::OnePole feedbackFilter[2];
    QueltCore_DSP::OnePole recon[2];
    // Both clips run at twice the rate; the heads read their two latencies sooner.
    QueltCore_DSP::OversampledSoftClip readClip;
    QueltCore_DSP::OversampledSoftClip writeClip;
    float lfoPhase[2] = { 0.0f, 0.25f };
    QueltCore_DSP::ReverseReader reverseRead[2];
    float sampleRate = 48000.0f;
    QueltCore_DSP::DelayTime time;
    float feedbackSetting = 0.4f;  // 0..1.05
    float loopEntry = 1.0f;
    float feedback = 0.4f;         // feedbackSetting x loopEntry
    float modDepth = 0.0f;         // samples
    QueltCore_DSP::Ramp depthGlide;
    float modRate = 0.0f;          // phase increment per sample
    float toneCutoff = 9000.0f;    // Hz
    int controlCounter = 0;
    bool pingPong = false;
    bool reverse = false;
};

} // namespace vexildelay
