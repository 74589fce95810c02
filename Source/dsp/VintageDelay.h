#pragma once

#include "OversampledSaturator.h"
#include "StereoLine.h"
#include "TapeParts.h"
#include "TimeHeads.h"

namespace vexildelay
{

// Two tape paths side by side: the left input records onto head A, the right onto head B, each
// with its own time, feedback, saturator and filters, both moved by one wow and flutter
// generator. A head mix places the two playbacks in the stereo field and an output trim follows,
// which the host applies to its dry path as well.
class VintageDelay
{
public:
    using Bq = tape::Bq;
    using Osc = tape::Osc;
    using Sat = tape::Sat;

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

    void SetTimeMs(float ms, bool immediate) { timeA.SetTarget(ms, immediate); }
    void SetTimeBMs(float ms, bool immediate) { timeB.SetTarget(ms, immediate); }
    void SetFeedback(float v);    // Feed A
    void SetFeedbackB(float v);   // Feed B
    void SetDelayMix(float v);    // Heads: 0 A/A, 0.5 A/B, 1 B/B
    void SetFilter(float v);      // 0 is open
    void SetOutput(float v);      // -24 dB to +12 dB, unity at 2/3
    void SetModRate(float v);     // wow
    void SetModDepth(float v);    // flutter
    void SetTone(float v);        // saturation

    void Process(float inL, float inR, float& outL, float& outR);
    void WriteDry(float inL, float inR)
    {
        AdvanceTime();
        RecordInput(inL, inR);
    }

    // The two halves of WriteDry. The lines of an inaudible tape take the input through its own
    // mono sensing, so they cannot share another algorithm's record.
    void AdvanceTime()
    {
        timeA.Advance();
        timeB.Advance();
    }
    bool TimeSettled() const { return timeA.Settled() && timeB.Settled(); }
    void RecordInput(float inL, float inR)
    {
        float monoL, monoR;
        SenseMono(inL, inR, monoL, monoR);
        RecordSensed(monoL, monoR);
    }
    // Both tapes sense the same input alike while neither is heard: one senses for both, the
    // other only records, and takes the sensing state over when it is heard again.
    void RecordSensed(float monoL, float monoR)
    {
        float a, b;
        recordSat.Pass(monoL, monoR, a, b);
        lines.PushRaw(a, b);
    }
    const tape::MonoSense& Sensing() const { return monoSense; }
    void FollowSensing(const tape::MonoSense& other) { monoSense = other; }

    // The smoothed output trim; the host scales its dry path by it while this algorithm plays.
    float OutputGain() const { return outputGain.value; }

    // Control-rate designs, from a saturation amount 0..10 and a filter value 0..100.
    void UpdateSatCoeffs(float amount);
    void UpdateVariableFilter(float value);
    void SenseMono(float inL, float inR, float& outL, float& outR) { monoSense.Process(inL, inR, outL, outR); }

    const QueltCore_DSP::DelayTime& TimeA() const { return timeA; }
    const QueltCore_DSP::DelayTime& TimeB() const { return timeB; }
    const Bq& ToneFilter(int head) const { return path[head].tone; }
    float ToneGain() const { return toneGain; }

private:
    QueltCore_DSP::StereoLine lines;  // channel 0 is head A, channel 1 head B
    tape::TapePath path[2];
    tape::OversampledSaturator recordSat;
    float sampleRate = 48000.0f;
    QueltCore_DSP::DelayTime timeA;
    QueltCore_DSP::DelayTime timeB;
    tape::Smoother feedbackA;   // 0..110
    tape::Smoother feedbackB;   // 0..110
    tape::Smoother headMix;     // 0..1
    tape::Smoother saturation;  // 0..10
    tape::Smoother filter;      // 0..100, 0 open
    tape::Smoother wow;         // 0..10
    tape::Smoother flutter;     // 0..10
    tape::Smoother outputGain;  // linear
    tape::SatCoeffs satCoeffs;
    float toneGain = 1.0f;
    float loopEntry = 1.0f;
    tape::ControlClock control;
    tape::MonoSense monoSense;
    tape::WowFlutter wowFlutter;
};

} // namespace vexildelay
