#pragma once

#include <cstddef>
#include <cstdint>

#include "BandDelay.h"
#include "BbdDelay.h"
#include "DigitalDelay.h"
#include "GranularDelay.h"
#include "LofiDelay.h"
#include "MultitapDelay.h"
#include "OnePole.h"
#include "Ramp.h"
#include "ReelioDelay.h"
#include "SwellDelay.h"
#include "VintageDelay.h"

namespace vexildelay
{

// Musical multipliers of the base time, indexed like the subdivision names.
inline constexpr float kSubdivMult[10] = { 2.0f, 1.5f, 1.0f, 0.75f, 0.6666667f,
                                           0.5f, 0.3333333f, 0.25f, 0.1875f, 0.1666667f };

// The algorithm host of one slot: all nine algorithms run in step (the inaudible ones only keep
// their lines filled), one is heard, and a change of algorithm cross-fades over 40 ms or lets the
// old one ring out for the tail time. Around the running algorithm: time mapping, wet and dry,
// low and high cut, ducking, and the tail of a switched-off slot.
//
// The inaudible algorithms cost next to nothing. The six whose lines take the raw input while
// they are not heard share one record of it instead: their own lines stop, and an algorithm that
// comes in reads what it missed from the record until that has been copied over, a little every
// sample. The bucket-brigade and the two tapes pass the input through stages of their own first,
// so their lines go on taking it (the tapes' mono sensing runs once for both while they sense
// alike). Delay times run on only while they still move.
//
// Nothing heard changes in one sample: the wet and dry levels and the feedback move over 20 ms,
// and every echo that ends (a tail, a ring-out, an algorithm dropped by another change, the
// drain under master bypass) fades out over its last 40 ms. Once a tail or a drain has ended, the
// lines are forgotten, so the echoes it held never come back.
class DelayEngine
{
public:
    enum Algo : std::uint8_t
    {
        Digital = 0, Bbd, Reelio, DualReelio, Granular, Multitap, Band, Lofi, Swell
    };
    static constexpr int kNumAlgos = 9;

    void Init(float sampleRate);

    void SetAlgo(Algo a);
    void SetTimeV01(float v);
    // Tempo sync: the base time is one quarter note at the host's tempo (`quarterMs`), and every
    // subdivision means the note value its name says. A tempo change moves like the time knob:
    // it glides, or jumps after a pause. SetTimeV01 hands the time back to the knob.
    void SetSyncedTime(float quarterMs);
    void SetTapMs(float ms);
    void SetSubdiv(std::uint8_t s);
    void SetSubdivB(std::uint8_t s);
    void SetWetLevel(float v);
    void SetDryLevel(float v);
    void SetDuck(float v);
    void SetLowCut(float v);
    void SetHighCut(float v);
    void SetTailTime(float v);
    void SetActive(bool on);

    // A mono source played into a stereo output: with ping-pong on, an algorithm that crosses its
    // repeats then takes the source on the left line only, so that the echoes alternate left,
    // right, left; the dry path keeps the source on both sides. Not a parameter: the processor
    // sets it from its channel layout, and Init keeps it.
    void SetMonoSource(bool on);

    void SetFeedback(float v);
    void SetModRate(float v);
    void SetModDepth(float v);
    void SetTone(float v);
    void SetPingPong(float v);
    void SetReverse(float v);
    void SetPitch(float v);
    void SetDensity(float v);
    void SetPattern(float v);
    void SetSweep(float v);
    void SetSaturation(float v);
    void SetFeedbackB(float v);
    void SetDelayMix(float v);
    void SetFilter(float v);
    void SetOutput(float v);

    // Dry plus wet. dryShare scales the dry part only: in parallel routing each slot's dry counts
    // half, so that the input reaches the output once. Returns the gain the dry part got
    // (DryGain() x dryShare).
    void Process(float inL, float inR, float& outL, float& outR) { Process(inL, inR, 1.0f, outL, outR); }
    float Process(float inL, float inR, float dryShare, float& outL, float& outR);
    // The wet part alone, as Process adds it to the dry: after the wet level, ducking and the fade
    // of an ending.
    void ProcessWetPart(float inL, float inR, float& wetL, float& wetR);
    void ProcessWet(float inL, float inR, float& wetL, float& wetR);
    // The ring-out of a switched-off slot: its echoes on silence, or on an input that is still
    // fading out as the slot switches off.
    void ProcessBypassTail(float& outL, float& outR) { ProcessBypassTail(0.0f, 0.0f, outL, outR); }
    void ProcessBypassTail(float inL, float inR, float& outL, float& outR);
    // A sample in which nothing is played: only carries on forgetting the lines.
    void Idle()
    {
        fresh = false;
        if (forgetting)
            ForgetStep();
    }

    // Master bypass with spillover: an enabled slot's echoes drain away within `samples`, fading
    // over their last 40 ms (over all of them when shorter), and the lines are forgotten; a
    // switched-off slot's tail is only ever shortened to it. A silent host is left alone.
    void EndWithin(int samples);
    // Master bypass released: a running drain stops and the wet signal rises back to full over
    // `samples` (once the lines are forgotten, if they are being forgotten).
    void FadeIn(int samples);

    // The gain the dry path gets in Process: the dry level, times the dual-head tape's output
    // trim while that algorithm is current (moving with the cross-fade when it comes or goes).
    float DryGain() const;

    int BypassTailCount() const { return bypassTailCount; }
    Algo CurrentAlgo() const { return algo; }
    float BaseTimeMs() const { return baseTimeMs; }
    bool Synced() const { return synced; }
    float TimeMs() const { return timeMs; }
    float TimeBMs() const { return timeBMs; }
    bool Fading() const { return xfade < 1.0f || prevTailCount > 0 || dropping > 0; }
    int PrevTailCount() const { return prevTailCount; }
    // The lines were forgotten (a tail or a drain ended) and nothing has been played since.
    bool Silent() const { return silent; }
    bool Forgetting() const { return forgetting; }
    const DigitalDelay& DigitalAlgo() const { return digital; }

private:
    void PushTime(bool immediate);
    void SetBaseTime(float ms, bool sync);
    float Multiplier(std::uint8_t s, bool sync) const;
    float DuckGain(float inL, float inR);
    void ScaleWet(float wetL, float wetR, float duckGain, float& outL, float& outR) const;
    void StartEnding(int samples);
    void Drop(int index, float gain, float input);
    void SettleMix();
    void Forget();
    void ForgetStep();

    // Samples a level change takes: none right after Init, so the first settings land at once.
    int LevelRamp() const { return fresh ? 0 : levelRampSamples; }
    void PushOneSided();
    void FeedWet(float inL, float inR, float& wetL, float& wetR);
    // A mono source ping-ponging goes into the left line only, so its repeats alternate from the
    // left (the two algorithms that do not cross their repeats take it as it is).
    void FeedOneSided(float& inL, float& inR) const
    {
        if (monoSource && pingPong && algo != DualReelio && algo != Multitap)
        {
            inL = 0.5f * (inL + inR);
            inR = 0.0f;
        }
    }

    // Calls f on every algorithm instance in index order.
    template <typename F>
    void ForEachAlgo(F&& f)
    {
        f(digital); f(bbd); f(tape); f(vintage); f(granular); f(multitap); f(band); f(lofi); f(swell);
    }

    // Calls f on the algorithm with index i.
    template <typename F>
    void WithAlgo(int i, F&& f)
    {
        switch (i)
        {
            case Digital: f(digital); break;
            case Bbd: f(bbd); break;
            case Reelio: f(tape); break;
            case DualReelio: f(vintage); break;
            case Granular: f(granular); break;
            case Multitap: f(multitap); break;
            case Band: f(band); break;
            case Lofi: f(lofi); break;
            default: f(swell); break;
        }
    }

    // Calls f on every algorithm whose lines share the record, with its index.
    template <typename F>
    void ForEachSharing(F&& f)
    {
        f(digital, Digital); f(granular, Granular); f(multitap, Multitap); f(band, Band); f(lofi, Lofi); f(swell, Swell);
    }

    static constexpr std::uint16_t Bit(int i) { return static_cast<std::uint16_t>(1u << i); }

    // Only the current algorithm plays, at its full input, and nothing moves: no cross-fade,
    // ring-out, dropped algorithm, level ramp, recent time change, ending, fade-in or forgetting.
    // A sample then needs none of that bookkeeping (SteadyWet), and gives the same result.
    bool SettledNow() const;
    void SteadyWet(float inL, float inR, float& outL, float& outR);

    std::uint64_t Pushes() const { return record.Pushes(); }
    std::uint16_t PlayingNow(bool oldRuns) const;
    void StartAndStop(std::uint16_t nowPlaying);
    void KeepIdleCurrent(float inL, float inR);
    void AdvanceIdleTimes();
    void FillStep();
    void StepLoopEntries();
    void StepCutCoefs();
    void CutWet(float wL, float wR, float& wetL, float& wetR);

    DigitalDelay digital;
    BbdDelay bbd;
    ReelioDelay tape;
    VintageDelay vintage;
    GranularDelay granular;
    MultitapDelay multitap;
    BandDelay band;
    LofiDelay lofi;
    SwellDelay swell;

    float duckEnv = 0.0f;
    float duckAttack = 0.0f;
    float duckRelease = 0.0f;
    QueltCore_DSP::Ramp duckAmount;   // 0..1, moves over 20 ms like the levels
    float sampleRate = 48000.0f;
    QueltCore_DSP::Ramp wetLevel;
    QueltCore_DSP::Ramp dryLevel;
    QueltCore_DSP::OnePole lowCutL, lowCutR;
    QueltCore_DSP::OnePole highCutL, highCutR;
    // The cut coefficients move over 20 ms: a jump of the corner changes the filters' output at once.
    QueltCore_DSP::Ramp lowCutCoef, highCutCoef;
    float baseTimeMs = 400.0f;
    int samplesSinceTimeChange = 0;
    int timeChangeHold = 0;
    std::uint8_t subdiv = 2;
    std::uint8_t subdivB = 3;
    float timeMs = 400.0f;
    float timeBMs = 400.0f;
    bool synced = false;              // the subdivisions are note values of a synced quarter note
    Algo algo = Digital;
    Algo prevAlgo = Digital;
    float xfade = 1.0f;
    float xfadeStep = 0.0f;
    int prevTailCount = 0;
    bool active = true;
    bool pingPong = false;
    bool monoSource = false;
    int tailSamples = 0;
    int bypassTailCount = 0;

    QueltCore_DSP::Ramp feedback;     // the feedback every algorithm gets, 0..1
    QueltCore_DSP::Ramp trimWeight;   // 1 while the dual-head tape is current, 0 otherwise
    int levelRampSamples = 0;         // 20 ms
    bool fresh = true;                // Init ran and nothing has been played since

    // The algorithm coming in after a change that interrupted another: its input rises back to
    // full over 40 ms from where it was.
    float curInput = 1.0f;
    // Algorithms dropped by a change that came while they were still heard: each fades out
    // over 40 ms from the gain and input it had.
    float dropGain[kNumAlgos] = {};
    float dropInput[kNumAlgos] = {};
    int dropping = 0;

    // The wet signal's gate: it falls along the last 40 ms of a tail or a drain, and rises again
    // at gateRise when one is called off.
    float gate = 1.0f;
    float gateRise = 0.0f;
    float endStep = 0.0f;
    int drainCount = 0;               // samples of drain left under master bypass; 0 when none runs

    bool silent = false;
    bool forgetting = false;
    std::size_t forgetBudget = 0;     // line samples zeroed per sample while forgetting

    // The raw input, as every algorithm not heard would have pushed it into its lines.
    QueltCore_DSP::StereoLine record;
    std::uint16_t playing = 0;                    // bit i: algorithm i ran Process in the last sample
    std::uint64_t stoppedAt[kNumAlgos] = {};      // the push count at which each sharing algorithm's lines stopped
    std::uint16_t filling = 0;                    // bit i: algorithm i is still copying from the record
    std::size_t fillBudget = 0;                   // samples copied per line per sample: a whole line in 50 ms
    bool idleTimesMoving = true;                  // some algorithm not heard has a delay time still moving
    bool tapesInStep = true;                      // neither tape is heard and both sense alike: one senses for both
    bool steady = false;                          // SettledNow() as of the last sample; any setter clears it

    // The feedback of an algorithm that starts to be heard enters its lines over 40 ms: they held
    // only the raw input, and its full feedback at once would write a step into them.
    float loopEntry[kNumAlgos] = {};
    std::uint16_t entering = 0;                   // bit i: algorithm i's loop entry is still rising
};

} // namespace vexildelay
