/*
 * Sets up a delay time's two read heads and decides whether a new time glides or cross-fades;
 * Advance then carries the move out sample by sample. Init must run first, as a zero fade step
 * would never end a fade.
 */
#include "TimeHeads.h"

#include "DspMath.h"

namespace QueltCore_DSP
{

bool gTimeCut = true;

void DelayTime::Init(float rate, float initialSamples) noexcept
{
    sampleRate = rate;
    heads = {};
    heads.timeA = heads.timeB = heads.target = initialSamples;
    heads.fadeStep = 1.0f / (0.04f * rate);
    timeNow = requested = initialSamples;
    glide.SetCoef(GlideCoef(rate));
    glide.Restart();
}

void DelayTime::SetTarget(float ms, bool immediate) noexcept
{
    const float t = Clamp(ms, 20.0f, 2000.0f) * 0.001f * sampleRate;
    requested = t;
    heads.target = t;
    glide.Restart();

    // The target is already stored, so returning here leaves the move to the glide.
    if (! immediate || ! gTimeCut)
        return;

    const bool fading = heads.fade < 1.0f;
    const float current = fading ? heads.timeB : heads.timeA;
    // At 24000 samples, a change of 200 glides and one of 300 jumps.
    if (std::fabs(t - current) < 0.01f * current)
        return;

    if (fading)
    {
        // A second jump right after the first retargets head B; later ones let it glide.
        if (heads.fade <= 2.0f * heads.fadeStep)
            heads.timeB = t;
        return;
    }

    heads.timeB = t;
    heads.fade = 0.0f;
    heads.gainA = 1.0f;
    heads.gainB = 0.0f;
}

} // namespace QueltCore_DSP
