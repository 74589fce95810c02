#pragma once

#include <cstdint>

#include "BandDelay.h"
#include "BbdDelay.h"
#include "DigitalDelay.h"
#include "GranularDelay.h"
#include "LofiDelay.h"
#include "MultitapDelay.h"
#include "OnePole.h"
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

    void Process(float inL, float inR, float& outL, float& outR);
    void ProcessWet(float inL, float inR, float& wetL, float& wetR);
    void ProcessBypassTail(float& outL, float& outR);

    // The gain the dry path gets in Process: the dry level, times the dual-head tape's output
    // trim while that algorithm is current.
    float DryGain() const;

    int BypassTailCount() const { return bypassTailCount; }
    Algo CurrentAlgo() const { return algo; }
    float BaseTimeMs() const { return baseTimeMs; }
    float TimeMs() const { return timeMs; }
    float TimeBMs() const { return timeBMs; }
    bool Fading() const { return xfade < 1.0f || prevTailCount > 0; }
    int PrevTailCount() const { return prevTailCount; }
    const DigitalDelay& DigitalAlgo() const { return digital; }

private:
    void PushTime(bool immediate);
    void PushOneSided();

    // Calls f on every algorithm instance in index order.
    template <typename F>
    void ForEachAlgo(F&& f)
    {
        f(digital); f(bbd); f(tape); f(vintage); f(granular); f(multitap); f(band); f(lofi); f(swell);
    }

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
    float duckAmount = 0.0f;
    float sampleRate = 48000.0f;
    float wetLevel = 0.5f;
    float dryLevel = 1.0f;
    QueltCore_DSP::OnePole lowCutL, lowCutR;
    QueltCore_DSP::OnePole highCutL, highCutR;
    float baseTimeMs = 400.0f;
    int samplesSinceTimeChange = 0;
    int timeChangeHold = 0;
    std::uint8_t subdiv = 2;
    std::uint8_t subdivB = 3;
    float timeMs = 400.0f;
    float timeBMs = 400.0f;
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
};

} // namespace vexildelay
