/*
 * Builds the echo from short overlapping grains, each a windowed read head that drifts through its
 * channel's delay line. A countdown launches grains around the gliding delay time; their sum is
 * the output and, filtered and scaled, the feedback. Grain length, density and sample rate
 * together set the launch interval, so Init and the setters that change them recompute it. A grain
 * keeps the speed and length it was launched with, so new settings reach only later grains.
 */
#include "GranularDelay.h"

#include <algorithm>
#include <cmath>

#include "DspMath.h"

namespace vexildelay
{
using namespace QueltCore_DSP;

namespace
{
// Different seeds per side keep the two clouds decorrelated.
constexpr std::uint32_t kLeftSeed = 0x5bd1e995u;
constexpr std::uint32_t kRightSeed = 0x27d4eb2fu;

// The right side's first grain comes 63 samples after the left one's.
constexpr int kLeftFirstCountdown = 1;
// PlayGrains launches when the countdown is 1 on entry, so 1 fires on the first call and 64 on the
// 64th.
constexpr int kRightFirstCountdown = 64;

constexpr int kMinLaunchInterval = 16;

// Linear congruential step; the state read as a signed integer gives a value in [-1, 1).
float NextRandom(std::uint32_t& state)
{
    // The unsigned multiply wraps modulo 2^32, which the generator relies on; each channel
    // advances its own state.
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<std::int32_t>(state)) * 4.656613e-10f;
}

// The random state is left alone, so a cleared channel continues its sequence instead of repeating
// the same cloud.
void ClearGrains(GranularDelay::Channel& c, int countdown)
{
    for (auto& g : c.grains)
        g = {};
    c.steal = 0;
    c.countdown = countdown;
}
} // namespace

void GranularDelay::Init(float rate)
{
    sampleRate = rate;
    lines.Clear();
    for (auto& c : channels)
    {
        c.tone.Reset();
        c.tone.coef = OpenToneCoef(rate);
    }
    channels[0].random = kLeftSeed;
    channels[1].random = kRightSeed;
    ClearGrains(channels[0], kLeftFirstCountdown);
    ClearGrains(channels[1], kRightFirstCountdown);
    targetTime = smoothedTime = 0.4f * rate;
    glide.SetCoef(GlideCoef(rate));
    glide.Restart();
    feedbackSetting = feedback = 0.35f;
    loopEntry = 1.0f;
    grainSize = 0.12f * rate;
    spray = 0.25f;
    pitchRatio = 1.0f;
    density = 2;
    densityGain = densityGainTarget = 0.70710677f;
    densityGainStep = 0.0f;
    pingPong = false;
    reverse = false;
    UpdateLaunchInterval();
}

void GranularDelay::Reset()
{
    Forget();
    lines.Clear();
}

void GranularDelay::Forget()
{
    lines.Forget();
    ClearLoop();
}

// Grains of the last turn would go on reading from where they were.
void GranularDelay::ClearLoop()
{
    channels[0].tone.Reset();
    channels[1].tone.Reset();
    ClearGrains(channels[0], kLeftFirstCountdown);
    ClearGrains(channels[1], kRightFirstCountdown);
}

void GranularDelay::SetTimeMs(float ms)
{
    targetTime = Clamp(ms, 20.0f, 2000.0f) * 0.001f * sampleRate;
    // Drops the leftover distance to the old target, which would otherwise be added to the new one
    // if the glide stalled again.
    glide.Restart();
}

void GranularDelay::SetFeedback(float v)
{
    feedbackSetting = Clamp01(v) * 1.05f;
    feedback = feedbackSetting * loopEntry;
}

void GranularDelay::SetLoopEntry(float g)
{
    loopEntry = Clamp01(g);
    feedback = feedbackSetting * loopEntry;
}

void GranularDelay::SetModRate(float v)
{
    // Here the modulation rate sets the grain length: 0 gives 20 ms, 0.5 gives 100 ms, 1 gives 500
    // ms.
    grainSize = 20.0f * std::pow(25.0f, Clamp01(v)) * 0.001f * sampleRate;
    UpdateLaunchInterval();
}

void GranularDelay::SetModDepth(float v) { spray = Clamp01(v); }

void GranularDelay::SetTone(float v)
{
    const float c = ToneCoef(v, sampleRate);
    channels[0].tone.coef = channels[1].tone.coef = c;
}

// One octave either way: 0 gives ratio 0.5, 0.5 gives 1, 1 gives 2.
void GranularDelay::SetPitch(float v) { pitchRatio = std::pow(2.0f, (24.0f * Clamp01(v) - 12.0f) / 12.0f); }

void GranularDelay::SetDensity(float v, bool smoothly)
{
    // Rounds to 1..4 overlapping grains: 0.5 gives 1.5 + 0.5 = 2, hence density 3. The gain
    // 1/sqrt(density) evens out the level of uncorrelated grains.
    density = std::min(std::max(static_cast<int>(3.0f * Clamp01(v) + 0.5f), 0), 3) + 1;
    densityGainTarget = 1.0f / std::sqrt(static_cast<float>(density));
    if (! smoothly)
        densityGain = densityGainTarget;
    // Spreads the gain change over one grain length, or 40 ms if that is longer, while the old
    // overlap gives way to the new.
    densityGainStep = std::fabs(densityGainTarget - densityGain) / std::max(grainSize, 0.04f * sampleRate);
    UpdateLaunchInterval();
}

void GranularDelay::UpdateLaunchInterval()
{
    // Spacing launches by length / density keeps about density grains sounding: 5760 samples at
    // density 2 gives one every 2880.
    launchInterval = std::max(kMinLaunchInterval, static_cast<int>(grainSize / static_cast<float>(density)));
}

void GranularDelay::LaunchGrain(Channel& c)
{
    Grain* slot = nullptr;
    for (auto& g : c.grains)
        if (! g.active)
        {
            slot = &g;
            break;
        }
    if (slot == nullptr)
    {
        // With every slot busy, a running grain is cut off and replaced; the index rotates so that
        // successive steals hit different slots.
        slot = &c.grains[c.steal];
        c.steal = (c.steal + 1) % kGrainsPerChannel;
    }

    const float r = NextRandom(c.random);
    const float start = smoothedTime * (1.0f + r * spray);
    // Speed is the change of delay per sample. Forward at ratio 2 it is -1, so the head gains on
    // the write position; in reverse it is 1 + ratio, since the head must also outrun the moving
    // write position.
    const float speed = reverse ? 1.0f + pitchRatio : 1.0f - pitchRatio;

    // Place the start so the grain stays inside the line for its whole life.
    const float travel = speed * grainSize;
    // A shrinking delay needs room below its start: travel -5760 gives lo = 5764, and the grain
    // ends near 4. A growing delay lowers hi instead, which is never allowed below lo.
    const float lo = travel < 0.0f ? kMinReadDelay - travel : kMinReadDelay;
    const float hi = std::max(kMaxReadDelay - std::max(travel, 0.0f), lo);

    slot->position = start < lo ? lo : std::min(start, hi);
    slot->speed = speed;
    slot->phase = 0.0f;
    slot->phaseStep = 1.0f / grainSize;
    slot->active = true;
}

float GranularDelay::PlayGrains(Channel& c, const Line& line)
{
    if (c.countdown-- <= 1)
    {
        LaunchGrain(c);
        c.countdown = launchInterval;
    }

    float sum = 0.0f;
    for (auto& g : c.grains)
    {
        if (! g.active)
            continue;
        // The phase moves before the read, so a grain is retired before its window 4p(1 - p) would
        // go negative. The window is 0 at both ends and 1 halfway, which lets grains enter and
        // leave without a step.
        g.phase += g.phaseStep;
        if (g.phase >= 1.0f)
        {
            g.active = false;
            continue;
        }
        g.position += g.speed;
        // Launch placement keeps a grain at 4 samples or more; the read clamp is only a backstop.
        sum += line.ReadHermite(Clamp(g.position, 1.0f, kMaxReadDelay)) * 4.0f * g.phase * (1.0f - g.phase);
    }
    return sum * densityGain;
}

void GranularDelay::Process(float inL, float inR, float& outL, float& outR)
{
    smoothedTime = glide.Step(smoothedTime, targetTime);
    if (densityGain != densityGainTarget)
    {
        const float d = densityGainTarget - densityGain;
        // The last step lands exactly on the target, so the inequality test above ends the ramp.
        densityGain = std::fabs(d) <= densityGainStep ? densityGainTarget : densityGain + (d > 0.0f ? densityGainStep : -densityGainStep);
    }

    float y[2];
    float fb[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        y[ch] = PlayGrains(channels[ch], lines.channel[ch]);
        fb[ch] = channels[ch].tone.Process(y[ch]) * feedback;
    }

    lines.PushWithFeedback(inL, inR, fb, pingPong);
    outL = y[0];
    outR = y[1];
}

} // namespace vexildelay
