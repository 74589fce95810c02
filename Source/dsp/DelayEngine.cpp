#include "DelayEngine.h"

#include <algorithm>
#include <cmath>

#include "DspMath.h"
#include "Float4.h"
#include "TempoSync.h"

namespace vexildelay
{
using namespace QueltCore_DSP;

void DelayEngine::Init(float rate)
{
    steady = false;
    sampleRate = rate;
    ForEachAlgo([rate](auto& a) { a.Init(rate); });

    duckEnv = 0.0f;
    duckAttack = Clamp01(1.0f - std::exp(-200.0f / rate));
    duckRelease = Clamp01(1.0f - std::exp(-5.0f / rate));
    duckAmount.Reset(0.0f);
    wetLevel.Reset(0.5f);
    dryLevel.Reset(1.0f);
    lowCutL = lowCutR = OnePole { 0.0f, OnePoleCoef(20.0f, rate) };
    highCutL = highCutR = OnePole { 0.0f, OnePoleCoef(20000.0f, rate) };
    lowCutCoef.Reset(lowCutL.coef);
    highCutCoef.Reset(highCutL.coef);
    baseTimeMs = 400.0f;
    timeChangeHold = static_cast<int>(0.15f * rate);
    samplesSinceTimeChange = timeChangeHold;
    subdiv = 2;
    subdivB = 3;
    timeMs = 400.0f;
    timeBMs = 400.0f;
    synced = false;
    algo = Digital;
    xfadeStep = 1.0f / (0.04f * rate);
    active = true;
    pingPong = false;
    tailSamples = 0;
    SettleMix();

    feedback.Reset(0.4f);
    trimWeight.Reset(0.0f);
    levelRampSamples = static_cast<int>(0.02f * rate + 0.5f);
    fresh = true;
    gate = 1.0f;
    gateRise = xfadeStep;
    endStep = xfadeStep;
    silent = false;
    forgetting = false;
    // Every line of all nine algorithms forgotten within about 20 ms, whatever the rate.
    const double lineSamples = 2.0 * kNumAlgos * static_cast<double>(QueltCore_DSP::kLineLength);
    forgetBudget = static_cast<std::size_t>(std::ceil(lineSamples / (0.02 * static_cast<double>(rate))));

    for (auto& g : loopEntry)
        g = 1.0f;
    entering = 0;

    record.Clear();
    playing = Bit(algo);
    tapesInStep = true;
    for (auto& s : stoppedAt)
        s = 0;
    filling = 0;
    fillBudget = static_cast<std::size_t>(
        std::ceil(static_cast<double>(QueltCore_DSP::kLineLength) / (0.05 * static_cast<double>(rate))));

    PushTime(false);
    PushOneSided();
}

namespace
{
// The equal-power pair of an algorithm change as a quarter sine and cosine: unlike square roots
// of the position, both leave and reach their ends without a corner, which a listener hears as a
// tick above 3 kHz.
float FadeInGain(float x) { return std::sin(1.5707964f * x); }
float FadeOutGain(float x) { return std::cos(1.5707964f * x); }
float FadePositionFor(float gain) { return std::asin(Clamp01(gain)) * 0.63661975f; }
} // namespace

void DelayEngine::SetAlgo(Algo a)
{
    steady = false;
    if (a >= kNumAlgos || a == algo)
        return;
    trimWeight.SetTarget(a == DualReelio ? 1.0f : 0.0f, fresh ? 0 : static_cast<int>(1.0f / xfadeStep + 0.5f));

    const bool ringing = prevTailCount > 0 && prevAlgo != algo;
    const bool crossFading = xfade < 1.0f;
    if (! crossFading && ! ringing && curInput >= 1.0f && dropGain[a] <= 0.0f)
    {
        prevAlgo = algo;
        algo = a;
        xfade = 0.0f;
        prevTailCount = tailSamples;
        return;
    }

    // A change while another is still under way. Whatever would lose its place while heard
    // fades out from where it is instead of stopping, and the new algorithm starts from the gain
    // it is already heard at, so no output jumps.
    if (crossFading || ringing)
    {
        const float oldGain = ringing ? std::min(static_cast<float>(prevTailCount) * xfadeStep, 1.0f)
                                      : FadeOutGain(xfade);
        Drop(prevAlgo, oldGain, crossFading ? 1.0f - xfade : 0.0f);
    }

    float startGain = 0.0f, startInput = 1.0f;
    if (dropGain[a] > 0.0f)
    {
        startGain = dropGain[a];
        startInput = dropInput[a];
        dropGain[a] = dropInput[a] = 0.0f;
        --dropping;
    }

    // The current algorithm, if it is fully in, rings out or cross-fades out as after any
    // change; if it is still coming in (or the new one is already heard, which the equal-power
    // pair cannot take over smoothly without a tail), it is dropped too.
    if (! crossFading && curInput >= 1.0f && (tailSamples > 0 || startGain <= 0.0f))
    {
        prevAlgo = algo;
        prevTailCount = tailSamples;
    }
    else
    {
        Drop(algo, crossFading ? FadeInGain(xfade) : 1.0f, curInput);
        prevAlgo = a;
        prevTailCount = 0;
    }

    algo = a;
    xfade = FadePositionFor(startGain);
    curInput = startInput;
}

void DelayEngine::Drop(int index, float gain, float input)
{
    if (gain <= 0.0f)
        return;
    if (dropGain[index] <= 0.0f)
        ++dropping;
    dropGain[index] = gain;
    dropInput[index] = input;
}

void DelayEngine::SetTimeV01(float v)
{
    SetBaseTime(20.0f * std::pow(100.0f, Clamp01(v)), false);
}

void DelayEngine::SetSyncedTime(float quarterMs)
{
    // Beyond these bounds every note value lands on the 20 or 2000 ms clamp anyway.
    SetBaseTime(Clamp(quarterMs, 20.0f / kSubdivMult[0], 2000.0f / kSubdivMult[9]), true);
}

void DelayEngine::SetBaseTime(float ms, bool sync)
{
    steady = false;
    // Sync on or off changes what "1/16." means: like a subdivision change, that may jump.
    const bool meaningChanged = sync != synced
                                && (Multiplier(subdiv, sync) != Multiplier(subdiv, synced)
                                    || Multiplier(subdivB, sync) != Multiplier(subdivB, synced));
    synced = sync;
    if (ms == baseTimeMs)
    {
        if (meaningChanged)
            PushTime(true);
        return;
    }

    // Small knob moves (and tempo changes) glide; a big step may jump, but not while the knob is
    // still being turned.
    const float old = baseTimeMs;
    const bool immediate = meaningChanged
                           || (std::fabs(ms - old) > 0.06f * old && samplesSinceTimeChange >= timeChangeHold);
    samplesSinceTimeChange = 0;
    baseTimeMs = ms;
    PushTime(immediate);
}

float DelayEngine::Multiplier(std::uint8_t s, bool sync) const
{
    const std::uint8_t i = s < 10 ? s : 0;
    return sync ? kNoteValueMult[i] : kSubdivMult[i];
}

void DelayEngine::SetTapMs(float ms)
{
    ms = Clamp(ms, 20.0f, 2000.0f);
    if (ms == baseTimeMs)
        return;
    baseTimeMs = ms;
    PushTime(true);
}

void DelayEngine::SetSubdiv(std::uint8_t s)
{
    if (s > 9 || s == subdiv)
        return;
    subdiv = s;
    PushTime(true);
}

void DelayEngine::SetSubdivB(std::uint8_t s)
{
    if (s > 9 || s == subdivB)
        return;
    subdivB = s;
    PushTime(true);
}

void DelayEngine::PushTime(bool immediate)
{
    timeMs = Clamp(Multiplier(subdiv, synced) * baseTimeMs, 20.0f, 2000.0f);
    digital.SetTimeMs(timeMs, immediate);
    bbd.SetTimeMs(timeMs, immediate);
    tape.SetTimeMs(timeMs, immediate);

    timeBMs = Clamp(Multiplier(subdivB, synced) * baseTimeMs, 20.0f, 2000.0f);
    vintage.SetTimeMs(timeMs, immediate);
    vintage.SetTimeBMs(timeBMs, immediate);

    granular.SetTimeMs(timeMs);
    multitap.SetTimeMs(timeMs, immediate);
    band.SetTimeMs(timeMs, immediate);
    lofi.SetTimeMs(timeMs, immediate);
    swell.SetTimeMs(timeMs, immediate);
    idleTimesMoving = true;
}

void DelayEngine::SetWetLevel(float v)
{
    wetLevel.SetTarget(Clamp01(v), LevelRamp());
    steady = steady && ! wetLevel.Moving();
}

void DelayEngine::SetDryLevel(float v)
{
    dryLevel.SetTarget(Clamp01(v), LevelRamp());
    steady = steady && ! dryLevel.Moving();
}
void DelayEngine::SetDuck(float v)
{
    duckAmount.SetTarget(Clamp01(v), LevelRamp());
    steady = steady && ! duckAmount.Moving();
}

void DelayEngine::SetLowCut(float v)
{
    lowCutCoef.SetTarget(OnePoleCoef(20.0f * std::pow(50.0f, Clamp01(v)), sampleRate), LevelRamp());
    lowCutL.coef = lowCutR.coef = lowCutCoef.Value();
    steady = steady && ! lowCutCoef.Moving();
}

void DelayEngine::SetHighCut(float v)
{
    highCutCoef.SetTarget(OnePoleCoef(20000.0f * std::pow(0.025f, Clamp01(v)), sampleRate), LevelRamp());
    highCutL.coef = highCutR.coef = highCutCoef.Value();
    steady = steady && ! highCutCoef.Moving();
}

void DelayEngine::StepCutCoefs()
{
    lowCutL.coef = lowCutR.coef = lowCutCoef.Next();
    highCutL.coef = highCutR.coef = highCutCoef.Next();
}

void DelayEngine::SetTailTime(float v) { tailSamples = static_cast<int>(Clamp01(v) * 10.0f * sampleRate); }

void DelayEngine::SetMonoSource(bool on)
{
    monoSource = on;
    PushOneSided();
}

// The single-head tape spreads a one-sided input over both sides, which would undo the one-sided
// feed of a mono source's ping-pong.
void DelayEngine::PushOneSided()
{
    tape.SetKeepOneSided(monoSource && pingPong);
}

void DelayEngine::SetActive(bool on)
{
    steady = false;
    if (on == active)
        return;
    active = on;
    if (on)
    {
        // The tail gives way to normal playing; if it was already fading, it comes back up.
        bypassTailCount = 0;
        if (! forgetting)
            gateRise = xfadeStep;
        return;
    }

    // Even without a tail the echoes get a 40 ms fade; under a drain they end no later than it.
    const int fadeSamples = static_cast<int>(1.0f / xfadeStep + 0.5f);
    int samples = silent || forgetting ? 0 : std::max(tailSamples, fadeSamples);
    if (drainCount > 0)
        samples = std::min(samples, drainCount);
    drainCount = 0;
    bypassTailCount = samples;
    if (samples > 0)
        StartEnding(samples);
}

void DelayEngine::StartEnding(int samples)
{
    endStep = std::max(xfadeStep, 1.0f / static_cast<float>(samples));
}

void DelayEngine::EndWithin(int samples)
{
    steady = false;
    if (silent || forgetting || samples <= 0)
        return;
    int& count = active ? drainCount : bypassTailCount;
    if (active ? (count == 0 || count > samples) : count > samples)
    {
        count = samples;
        StartEnding(samples);
    }
}

void DelayEngine::FadeIn(int samples)
{
    steady = false;
    drainCount = 0;
    gateRise = 1.0f / static_cast<float>(std::max(samples, 1));
}

void DelayEngine::SetFeedback(float v)
{
    steady = false;
    v = Clamp01(v);
    if (fresh)
    {
        feedback.Reset(v);
        ForEachAlgo([v](auto& a) { a.SetFeedback(v); });
        return;
    }
    feedback.SetTarget(v, levelRampSamples);
}
void DelayEngine::SetModRate(float v) { ForEachAlgo([v](auto& a) { a.SetModRate(v); }); }
void DelayEngine::SetModDepth(float v)
{
    // The depth of the two modulated read heads and the band's resonance glide, except for the
    // settings sent right after Init.
    const bool glide = ! fresh;
    digital.SetModDepth(v, glide);
    bbd.SetModDepth(v, glide);
    tape.SetModDepth(v);
    vintage.SetModDepth(v);
    granular.SetModDepth(v);
    multitap.SetModDepth(v);
    band.SetModDepth(v, glide);
    lofi.SetModDepth(v);
    swell.SetModDepth(v);
}
void DelayEngine::SetTone(float v) { ForEachAlgo([v](auto& a) { a.SetTone(v); }); }

// The dual-head tape and the multitap have neither ping-pong nor reverse.
void DelayEngine::SetPingPong(float v)
{
    const bool on = v > 0.5f;
    pingPong = on;
    PushOneSided();
    digital.SetPingPong(on);
    bbd.SetPingPong(on);
    tape.SetPingPong(on);
    granular.SetPingPong(on);
    band.SetPingPong(on);
    lofi.SetPingPong(on);
    swell.SetPingPong(on);
}

void DelayEngine::SetReverse(float v)
{
    const bool on = v > 0.5f;
    digital.SetReverse(on);
    bbd.SetReverse(on);
    tape.SetReverse(on);
    granular.SetReverse(on);
    band.SetReverse(on);
    lofi.SetReverse(on);
    swell.SetReverse(on);
}

void DelayEngine::SetPitch(float v) { granular.SetPitch(v); }
void DelayEngine::SetDensity(float v) { granular.SetDensity(v, ! fresh); }
void DelayEngine::SetPattern(float v) { multitap.SetPattern(v); }
void DelayEngine::SetSweep(float v) { band.SetSweep(v); }
void DelayEngine::SetSaturation(float v) { tape.SetSaturation(v); }
void DelayEngine::SetFeedbackB(float v) { vintage.SetFeedbackB(v); }
void DelayEngine::SetDelayMix(float v) { vintage.SetDelayMix(v); }
void DelayEngine::SetFilter(float v) { vintage.SetFilter(v); }
void DelayEngine::SetOutput(float v) { vintage.SetOutput(v); }

// The dual-head tape's output trim scales the dry path too while it plays.
float DelayEngine::DryGain() const
{
    const float w = trimWeight.Value();
    if (w <= 0.0f)
        return dryLevel.Value();
    const float trim = vintage.OutputGain();
    return dryLevel.Value() * (w >= 1.0f ? trim : 1.0f + (trim - 1.0f) * w);
}

// Only the current algorithm plays: nothing cross-fades, rings out, is dropped or ends.
void DelayEngine::SettleMix()
{
    prevAlgo = algo;
    xfade = 1.0f;
    prevTailCount = 0;
    curInput = 1.0f;
    for (int i = 0; i < kNumAlgos; ++i)
        dropGain[i] = dropInput[i] = 0.0f;
    dropping = 0;
    bypassTailCount = 0;
    drainCount = 0;
}

void DelayEngine::Forget()
{
    steady = false;
    // Nothing plays until the lines are clear. The sharing algorithms' lines hold nothing that is
    // read any more: they take up from the record, which is forgotten with the others.
    StartAndStop(0);
    ForEachAlgo([](auto& a) { a.Forget(); });
    const auto now = Pushes();
    ForEachSharing([this, now](auto& a, int i) {
        a.Lines().ForgetUnpushed(now);
        stoppedAt[i] = 0;
    });
    filling = 0;
    record.Forget();

    lowCutL.Reset();
    lowCutR.Reset();
    highCutL.Reset();
    highCutR.Reset();
    duckEnv = 0.0f;
    SettleMix();
    // Muted until the lines are clear; then the wet signal is back at once unless a fade-in asks
    // for longer.
    gate = 0.0f;
    gateRise = 1.0f;
    silent = true;
    forgetting = true;
}

// Forgetting takes as long as clearing all nine algorithms' lines in index order would, whether
// a line is really cleared or only counted; the record is cleared on a budget of its own, long
// before that.
void DelayEngine::ForgetStep()
{
    const auto now = Pushes();
    std::size_t budget = forgetBudget;
    budget = digital.Lines().CountForgotten(budget, now);
    budget = bbd.ForgetSome(budget);
    budget = tape.ForgetSome(budget);
    budget = vintage.ForgetSome(budget);
    budget = granular.Lines().CountForgotten(budget, now);
    budget = multitap.Lines().CountForgotten(budget, now);
    budget = band.Lines().CountForgotten(budget, now);
    budget = lofi.Lines().CountForgotten(budget, now);
    budget = swell.Lines().CountForgotten(budget, now);
    record.ForgetSome(forgetBudget);
    if (budget > 0)
        forgetting = false;
}

// The algorithms that run Process in this sample: the current one, the old one while it fades or
// rings out, and any dropped one still fading.
std::uint16_t DelayEngine::PlayingNow(bool oldRuns) const
{
    std::uint16_t mask = Bit(algo);
    if (oldRuns)
        mask |= Bit(prevAlgo);
    if (dropping > 0)
        for (int i = 0; i < kNumAlgos; ++i)
            if (dropGain[i] > 0.0f)
                mask |= Bit(i);
    return mask;
}

// A sharing algorithm that stops being heard notes where its lines stopped; one that comes in
// takes up from the record.
void DelayEngine::StartAndStop(std::uint16_t nowPlaying)
{
    const auto now = Pushes();
    const auto started = static_cast<std::uint16_t>(nowPlaying & ~playing);
    const auto stopped = static_cast<std::uint16_t>(playing & ~nowPlaying);
    if (stopped != 0)
        idleTimesMoving = true;
    // An algorithm heard again starts its loop afresh: what its filters and held values kept from
    // its last turn would be written into its lines, one click per delay period.
    if (started != 0)
        for (int i = 0; i < kNumAlgos; ++i)
            if ((started & Bit(i)) != 0)
            {
                WithAlgo(i, [](auto& a) {
                    a.ClearLoop();
                    a.SetLoopEntry(0.0f);
                });
                loopEntry[i] = 0.0f;
                entering = static_cast<std::uint16_t>(entering | Bit(i));
            }
    if (tapesInStep && (started & (Bit(Reelio) | Bit(DualReelio))) != 0)
    {
        vintage.FollowSensing(tape.Sensing());
        tapesInStep = false;
    }
    ForEachSharing([&](auto& a, int i) {
        if ((stopped & Bit(i)) != 0)
        {
            stoppedAt[i] = now;
        }
        else if ((started & Bit(i)) != 0)
        {
            a.Lines().Resume(record, stoppedAt[i], now);
            if (a.Lines().Borrowing())
                filling |= Bit(i);
        }
    });
    playing = nowPlaying;
}

// What WriteDry did for every algorithm not heard: the raw input into the record (for the six
// that share it) and into the lines of the three with input stages of their own, and their delay
// times on while they move. Copying from the record goes on here too.
VEXIL_ALWAYS_INLINE void DelayEngine::KeepIdleCurrent(float inL, float inR)
{
    record.PushRaw(inL, inR);
    if ((playing & Bit(Bbd)) == 0)
        bbd.RecordInput(inL, inR);

    const bool tapeIdle = (playing & Bit(Reelio)) == 0;
    const bool vintageIdle = (playing & Bit(DualReelio)) == 0;
    // Sensed once for both only while both would sense alike: a tape kept one-sided does not.
    if (tapeIdle && vintageIdle && tapesInStep && ! tape.KeepsOneSided())
    {
        float monoL, monoR;
        tape.SenseMono(inL, inR, monoL, monoR);
        tape.RecordSensed(monoL, monoR);
        vintage.RecordSensed(monoL, monoR);
    }
    else
    {
        if (tapeIdle)
            tape.RecordInput(inL, inR);
        if (vintageIdle)
            vintage.RecordInput(inL, inR);
        tapesInStep = tapeIdle && vintageIdle && vintage.Sensing().SameState(tape.Sensing());
    }

    if (idleTimesMoving)
        AdvanceIdleTimes();
    if (filling != 0)
        FillStep();
}

// A settled delay time would not change in Advance, so only moving ones are stepped.
void DelayEngine::AdvanceIdleTimes()
{
    bool moving = false;
    int index = 0;
    ForEachAlgo([&](auto& a) {
        if ((playing & Bit(index)) == 0 && ! a.TimeSettled())
        {
            a.AdvanceTime();
            moving = moving || ! a.TimeSettled();
        }
        ++index;
    });
    idleTimesMoving = moving;
}

void DelayEngine::StepLoopEntries()
{
    for (int i = 0; i < kNumAlgos; ++i)
    {
        if ((entering & Bit(i)) == 0)
            continue;
        loopEntry[i] = std::min(loopEntry[i] + xfadeStep, 1.0f);
        // An S-curve: a plain ramp's corners would still be heard one period later.
        const float r = loopEntry[i];
        const float g = r * r * (3.0f - 2.0f * r);
        WithAlgo(i, [g](auto& a) { a.SetLoopEntry(g); });
        if (r >= 1.0f)
            entering = static_cast<std::uint16_t>(entering & ~Bit(i));
    }
}

void DelayEngine::FillStep()
{
    const auto now = Pushes();
    ForEachSharing([&](auto& a, int i) {
        if ((filling & Bit(i)) == 0)
            return;
        a.Lines().FillSome(fillBudget, now);
        if (! a.Lines().Borrowing())
            filling &= static_cast<std::uint16_t>(~Bit(i));
    });
}

void DelayEngine::ProcessWet(float inL, float inR, float& wetL, float& wetR)
{
    fresh = false;
    wetLevel.Next();
    dryLevel.Next();
    trimWeight.Next();
    duckAmount.Next();
    if (lowCutCoef.Moving() || highCutCoef.Moving())
        StepCutCoefs();
    if (feedback.Moving())
    {
        const float f = feedback.Next();
        ForEachAlgo([f](auto& a) { a.SetFeedback(f); });
    }
    if (samplesSinceTimeChange < timeChangeHold)
        ++samplesSinceTimeChange;
    if (entering != 0)
        StepLoopEntries();

    if (forgetting)
    {
        // Nothing is read back until the lines are clear: a read would feed forgotten echoes
        // into what is being written now. The lines still take the input.
        KeepIdleCurrent(inL, inR);
        ForgetStep();
        wetL = wetR = 0.0f;
        return;
    }
    silent = false;

    if (xfade < 1.0f)
        xfade = std::min(xfade + xfadeStep, 1.0f);
    if (curInput < 1.0f)
        curInput = std::min(curInput + xfadeStep, 1.0f);

    // With a tail the old algorithm keeps sounding at full level and ramps out over its last 40 ms.
    bool ringing = false;
    float prevGain = 0.0f;
    if (prevTailCount > 0 && prevAlgo != algo)
    {
        --prevTailCount;
        prevGain = std::min(static_cast<float>(prevTailCount) * xfadeStep, 1.0f);
        ringing = true;
    }
    else
    {
        prevTailCount = 0;
    }

    const bool crossFading = xfade < 1.0f;
    const bool fading = crossFading || ringing || dropping > 0;
    const bool oldRuns = (crossFading || ringing) && prevAlgo != algo;
    const float oldInputGain = crossFading ? 1.0f - xfade : 0.0f;

    const std::uint16_t nowPlaying = PlayingNow(oldRuns);
    if (nowPlaying != playing)
        StartAndStop(nowPlaying);
    KeepIdleCurrent(inL, inR);

    float curL = 0.0f, curR = 0.0f, oldL = 0.0f, oldR = 0.0f, dropL = 0.0f, dropR = 0.0f;
    WithAlgo(algo, [&](auto& a) {
        if (curInput >= 1.0f)
            a.Process(inL, inR, curL, curR);
        else
            a.Process(inL * curInput, inR * curInput, curL, curR);
    });
    if (oldRuns)
        WithAlgo(prevAlgo, [&](auto& a) { a.Process(inL * oldInputGain, inR * oldInputGain, oldL, oldR); });
    if (dropping > 0)
    {
        for (int i = 0; i < kNumAlgos; ++i)
        {
            if (i == algo || (oldRuns && i == prevAlgo) || dropGain[i] <= 0.0f)
                continue;
            float l = 0.0f, r = 0.0f;
            WithAlgo(i, [&](auto& a) { a.Process(inL * dropInput[i], inR * dropInput[i], l, r); });
            dropL += l * dropGain[i];
            dropR += r * dropGain[i];
        }
    }

    float wL = curL, wR = curR;
    if (fading)
    {
        const float curGain = crossFading ? FadeInGain(xfade) : 1.0f;
        const float oldGain = ringing ? prevGain : (crossFading ? FadeOutGain(xfade) : 0.0f);
        wL = curL * curGain + oldL * oldGain;
        wR = curR * curGain + oldR * oldGain;
        if (dropping > 0)
        {
            wL += dropL;
            wR += dropR;
            for (int i = 0; i < kNumAlgos; ++i)
            {
                if (dropGain[i] <= 0.0f)
                    continue;
                dropInput[i] = std::max(dropInput[i] - xfadeStep, 0.0f);
                dropGain[i] -= xfadeStep;
                if (dropGain[i] <= 0.0f)
                {
                    dropGain[i] = dropInput[i] = 0.0f;
                    --dropping;
                }
            }
        }
    }

    CutWet(wL, wR, wetL, wetR);
}

// Low and high cut, except on the dual-head tape, which shapes its own output. As it comes or goes
// the cut fades out or in with it, and the filters restart from rest once it is fully in.
void DelayEngine::CutWet(float wL, float wR, float& wetL, float& wetR)
{
    const float tapeShare = trimWeight.Value();
    if (tapeShare >= 1.0f)
    {
        lowCutL.Reset();
        lowCutR.Reset();
        highCutL.Reset();
        highCutR.Reset();
        wetL = wL;
        wetR = wR;
        return;
    }
    wetL = highCutL.Process(wL - lowCutL.Process(wL));
    wetR = highCutR.Process(wR - lowCutR.Process(wR));
    if (tapeShare > 0.0f)
    {
        wetL += (wL - wetL) * tapeShare;
        wetR += (wR - wetR) * tapeShare;
    }
}

// A mono source ping-ponging goes into the left line only, so its repeats alternate from the left.
void DelayEngine::FeedWet(float inL, float inR, float& wetL, float& wetR)
{
    FeedOneSided(inL, inR);
    ProcessWet(inL, inR, wetL, wetR);
}

float DelayEngine::DuckGain(float inL, float inR)
{
    const float amount = duckAmount.Value();
    if (algo > Reelio || (amount <= 0.0f && ! duckAmount.Moving()))
        return 1.0f;
    const float x = std::fabs(inL) + std::fabs(inR);
    duckEnv += (x - duckEnv) * (x > duckEnv ? duckAttack : duckRelease);
    return 1.0f - amount * Clamp01(2.5f * duckEnv);
}

// The wet level, the ducking and the gate of an ending, as the wet signal leaves the host.
void DelayEngine::ScaleWet(float wetL, float wetR, float duckGain, float& outL, float& outR) const
{
    const float level = wetLevel.Value();
    outL = wetL * level * duckGain;
    outR = wetR * level * duckGain;
    if (gate < 1.0f)
    {
        outL *= gate;
        outR *= gate;
    }
}

bool DelayEngine::SettledNow() const
{
    return ! fresh && ! silent && ! forgetting && active && bypassTailCount == 0 && drainCount == 0
           && gate >= 1.0f && xfade >= 1.0f && curInput >= 1.0f && prevTailCount == 0 && dropping == 0
           && playing == Bit(algo) && ! wetLevel.Moving() && ! dryLevel.Moving() && ! trimWeight.Moving()
           && ! feedback.Moving() && samplesSinceTimeChange >= timeChangeHold && entering == 0
           && ! duckAmount.Moving() && ! lowCutCoef.Moving() && ! highCutCoef.Moving();
}

// ProcessWetPart with everything settled: what is left of it is the current algorithm, the wet
// filters, the ducking and the wet level.
VEXIL_ALWAYS_INLINE void DelayEngine::SteadyWet(float inL, float inR, float& outL, float& outR)
{
    // Fed as FeedWet feeds the full path; the ducking below hears the input as it came.
    float feedL = inL, feedR = inR;
    FeedOneSided(feedL, feedR);
    KeepIdleCurrent(feedL, feedR);
    float wL = 0.0f, wR = 0.0f;
    WithAlgo(algo, [&](auto& a) { a.Process(feedL, feedR, wL, wR); });
    if (algo != DualReelio)
    {
        wL = highCutL.Process(wL - lowCutL.Process(wL));
        wR = highCutR.Process(wR - lowCutR.Process(wR));
    }
    ScaleWet(wL, wR, DuckGain(inL, inR), outL, outR);
}

void DelayEngine::ProcessWetPart(float inL, float inR, float& outL, float& outR)
{
    if (steady)
    {
        SteadyWet(inL, inR, outL, outR);
        return;
    }

    // Forgotten lines with nothing coming in: there is nothing to play.
    if (silent && inL == 0.0f && inR == 0.0f)
    {
        Idle();
        outL = outR = 0.0f;
        return;
    }

    float wetL, wetR;
    FeedWet(inL, inR, wetL, wetR);
    const float duckGain = DuckGain(inL, inR);

    bool ended = false;
    if (drainCount > 0)
    {
        --drainCount;
        gate = std::min(gate, static_cast<float>(drainCount) * endStep);
        ended = drainCount == 0;
    }
    else if (gate < 1.0f && ! forgetting)
    {
        gate = std::min(gate + gateRise, 1.0f);
    }

    ScaleWet(wetL, wetR, duckGain, outL, outR);
    if (ended)
        Forget();
    steady = SettledNow();
}

float DelayEngine::Process(float inL, float inR, float dryShare, float& outL, float& outR)
{
    float wetL, wetR;
    if (steady)
        SteadyWet(inL, inR, wetL, wetR);
    else
        ProcessWetPart(inL, inR, wetL, wetR);
    const float dryGain = DryGain() * dryShare;
    outL = inL * dryGain + wetL;
    outR = inR * dryGain + wetR;
    return dryGain;
}

void DelayEngine::ProcessBypassTail(float inL, float inR, float& outL, float& outR)
{
    if (bypassTailCount <= 0)
    {
        Idle();
        outL = outR = 0.0f;
        return;
    }
    --bypassTailCount;
    float wetL, wetR;
    FeedWet(inL, inR, wetL, wetR);
    // Ducking lets go as the input goes away, instead of the tail jumping to full level.
    const float duckGain = DuckGain(inL, inR);
    gate = std::min(gate, static_cast<float>(bypassTailCount) * endStep);

    ScaleWet(wetL, wetR, duckGain, outL, outR);
    if (bypassTailCount == 0)
        Forget();
}

} // namespace vexildelay
