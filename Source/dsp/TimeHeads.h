#pragma once

#include <cmath>

#include "DelayLine.h"
#include "DspMath.h"
#include "Glide.h"

namespace QueltCore_DSP
{

// When false, every delay-time change glides; nothing switches it at run time.
extern bool gTimeCut;

// Two read heads for one delay time: head A is the settled one, head B is faded in after a jump.
// Times are in samples.
struct TimeHeads
{
    float timeA = 0.0f;
    float timeB = 0.0f;
    float target = 0.0f;
    float fade = 1.0f;      // 1 means no cross-fade is running
    float fadeStep = 0.0f;  // 40 ms fade
    float gainA = 1.0f;
    float gainB = 0.0f;
};

// A delay time as the algorithms use it: the heads, the 30 ms glide, the effective time and the
// last request. Jumps cross-fade over 40 ms with equal-power gains; everything else glides.
class DelayTime
{
public:
    void Init(float sampleRate, float initialSamples) noexcept;

    // ms is clamped to 20..2000. With immediate set a change of 1 % or more jumps.
    void SetTarget(float ms, bool immediate) noexcept;

    // Once per sample, before any read. Inline: every algorithm, heard or not, runs it each sample.
    void Advance() noexcept;

    float Now() const noexcept { return timeNow; }
    float Requested() const noexcept { return requested; }
    bool Fading() const noexcept { return heads.fade < 1.0f; }
    // Advance would change nothing until the next SetTarget.
    bool Settled() const noexcept { return heads.fade >= 1.0f && heads.timeA == heads.target; }
    const TimeHeads& Heads() const noexcept { return heads; }

private:
    TimeHeads heads;
    Glide glide;
    float timeNow = 0.0f;
    float requested = 0.0f;
    float sampleRate = 48000.0f;
};

inline void DelayTime::Advance() noexcept
{
    if (heads.fade < 1.0f)
    {
        heads.fade += heads.fadeStep;
        if (heads.fade >= 1.0f)
        {
            heads.fade = 1.0f;
            heads.timeA = heads.timeB;
            heads.gainA = 1.0f;
            heads.gainB = 0.0f;
            glide.Restart();
        }
        else
        {
            heads.gainB = std::sqrt(heads.fade);
            heads.gainA = std::sqrt(1.0f - heads.fade);
            heads.timeB += (heads.target - heads.timeB) * glide.Coef();
        }
    }
    else
    {
        heads.timeA = glide.Step(heads.timeA, heads.target);
    }

    timeNow = heads.fade < 1.0f ? heads.timeB : heads.timeA;
}

// Hermite read through both heads, each at ratio x time + offset, cross-faded while a jump runs.
// Inline: every algorithm reads through it once or more per channel and sample.
inline float ReadHeads(const Line& line, const TimeHeads& heads, float ratio, float offset) noexcept
{
    const float yA = line.ReadHermite(Clamp(ratio * heads.timeA + offset, kMinReadDelay, kMaxReadDelay));
    if (heads.fade >= 1.0f)
        return yA;

    const float yB = line.ReadHermite(Clamp(ratio * heads.timeB + offset, kMinReadDelay, kMaxReadDelay));
    return yA * heads.gainA + yB * heads.gainB;
}

} // namespace QueltCore_DSP
