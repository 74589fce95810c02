#pragma once

#include "OversampledSaturator.h"
#include "ReverseReader.h"
#include "StereoLine.h"
#include "TapeParts.h"
#include "TimeHeads.h"

namespace vexildelay
{

// Single-head tape echo: wow and flutter move the playback head, the record head saturates,
// the playback path darkens through a fixed 15.5 kHz low-pass and the measured tone curve, and a
// signal on one input only is copied to the silent side.
class ReelioDelay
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

    void SetTimeMs(float ms, bool immediate) { time.SetTarget(ms, immediate); }
    void SetFeedback(float v);    // 0..110 internally; unity loop gain at 97.3 %
    void SetModRate(float v);     // wow
    void SetModDepth(float v);    // flutter
    void SetSaturation(float v);
    void SetTone(float v);        // fully up is open
    void SetPingPong(bool on) { pingPong = on; }
    void SetReverse(bool on);
    // A mono source ping-ponging is fed to one side on purpose; it is then not spread.
    void SetKeepOneSided(bool on) { keepOneSided = on; }
    bool KeepsOneSided() const { return keepOneSided; }

    void Process(float inL, float inR, float& outL, float& outR);
    void WriteDry(float inL, float inR)
    {
        AdvanceTime();
        RecordInput(inL, inR);
    }

    // The two halves of WriteDry. The lines of an inaudible tape take the input through its own
    // mono sensing, so they cannot share another algorithm's record.
    void AdvanceTime() { time.Advance(); }
    bool TimeSettled() const { return time.Settled(); }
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
        float l, r;
        recordSat.Pass(monoL, monoR, l, r);
        lines.PushRaw(l, r);
    }
    const tape::MonoSense& Sensing() const { return monoSense; }
    void FollowSensing(const tape::MonoSense& other) { monoSense = other; }

    // Control-rate designs, from a saturation amount 0..10 and a tone value 0..100.
    void UpdateSatCoeffs(float amount);
    void UpdateVariableFilter(float value);
    void SenseMono(float inL, float inR, float& outL, float& outR)
    {
        if (keepOneSided)
        {
            outL = inL;
            outR = inR;
            return;
        }
        monoSense.Process(inL, inR, outL, outR);
    }

    const QueltCore_DSP::DelayTime& Time() const { return time; }
    const tape::SatCoeffs& SatCoefficients() const { return satCoeffs; }
    const Bq& ToneFilter(int channel) const { return path[channel].tone; }
    float ToneGain() const { return toneGain; }

private:
    QueltCore_DSP::StereoLine lines;
    tape::TapePath path[2];
    tape::OversampledSaturator recordSat;
    QueltCore_DSP::ReverseReader reverseRead[2];
    float sampleRate = 48000.0f;
    QueltCore_DSP::DelayTime time;
    tape::Smoother feedback;    // 0..110
    tape::Smoother saturation;  // 0..10
    tape::Smoother tone;        // 0..100, 0 open
    tape::Smoother wow;         // 0..10
    tape::Smoother flutter;     // 0..10
    tape::SatCoeffs satCoeffs;
    float toneGain = 1.0f;
    float loopEntry = 1.0f;
    tape::ControlClock control;
    tape::MonoSense monoSense;
    tape::WowFlutter wowFlutter;
    bool pingPong = false;
    bool reverse = false;
    bool keepOneSided = false;
};

} // namespace vexildelay
