#include "VexilEngine.h"

#include <cmath>

#include "DspMath.h"

namespace vexildelay
{
using QueltCore_DSP::Clamp;

void PanGains::Update(float smoothed)
{
    // The smoothed position settles to a fixed float, so the sine and cosine are only needed
    // while a pan move is still gliding.
    if (smoothed == position)
        return;
    position = smoothed;
    const float angle = smoothed * 1.5707964f;
    left = std::cos(angle) * 1.4142135f;
    right = std::sin(angle) * 1.4142135f;
}

VexilEngine::VexilEngine()
{
    Init(48000.0f);
}

void VexilEngine::Init(float rate)
{
    sampleRate = rate;
    slotA.Init(rate);
    slotB.Init(rate);
    panA = panB = 0.5f;
    levelRampSamples = static_cast<int>(0.02f * rate + 0.5f);
    bypassRampSamples = static_cast<int>(0.005f * rate + 0.5f);
    fresh = true;
    steady = false;
}

void VexilEngine::SetSpillover(bool on, float fadeInMs, float tailMs)
{
    spillover = on;
    spillFadeInMs = Clamp(fadeInMs, 5.0f, 1000.0f);
    spillTailMs = Clamp(tailMs, 500.0f, 10000.0f);
}

// Process with every ramp settled, the pans standing still and no bypass: the routing alone.

// The processor writes its settings as plain values; what is heard follows them over ramps,
// except right after Init, where the first settings land at once.
void VexilEngine::FollowSettings()
{
    steady = false;
    seenLevel = masterLevel;
    seenRouting = routing;
    const float seriesTarget = routing != 0 ? 1.0f : 0.0f;
    const float levelTarget = Clamp(masterLevel, 0.0f, 2.0f);
    if (fresh)
    {
        fresh = false;
        master.Reset(levelTarget);
        series.Reset(seriesTarget);
        bypassed = masterBypass;
        engaged.Reset(bypassed ? 0.0f : 1.0f);
        return;
    }

    if (levelTarget != master.Target())
        master.SetTarget(levelTarget, levelRampSamples);
    if (seriesTarget != series.Target())
        series.SetTarget(seriesTarget, levelRampSamples);
    if (masterBypass != bypassed)
    {
        bypassed = masterBypass;
        engaged.SetTarget(bypassed ? 0.0f : 1.0f, bypassRampSamples);
        if (! bypassed)
        {
            // Back in: the enabled slots' echoes return over the fade-in time (a few ms when
            // they were cut rather than left to ring).
            const int fadeIn = spillover ? static_cast<int>(spillFadeInMs * 0.001f * sampleRate) : bypassRampSamples;
            for (VexilSlot* slot : { &slotA, &slotB })
                if (slot->Params().enabled)
                    slot->Delay().FadeIn(fadeIn);
        }
    }
}

// Under master bypass nothing rings longer than it may: with spillover the enabled slots' echoes
// drain within the tail time (a switched-off slot keeps its own tail), without it every echo is
// cut within the bypass ramp. Each call only ever shortens what runs.
void VexilEngine::HoldTailsUnderBypass()
{
    if (spillover)
    {
        const int drain = static_cast<int>(spillTailMs * 0.001f * sampleRate);
        for (VexilSlot* slot : { &slotA, &slotB })
            if (slot->Params().enabled)
                slot->Delay().EndWithin(drain);
        return;
    }
    slotA.Delay().EndWithin(bypassRampSamples);
    slotB.Delay().EndWithin(bypassRampSamples);
}


void VexilEngine::ProcessMoving(float inL, float inR, float& outL, float& outR)
{
    const float targetA = slotA.Params().pan, targetB = slotB.Params().pan;
    if (bypassed)
        HoldTailsUnderBypass();

    const float e = engaged.Next();
    const float level = master.Next();
    const float s = series.Next();

    const float oldA = panA, oldB = panB;
    panA += (targetA - panA) * 0.005f;
    panB += (targetB - panB) * 0.005f;
    gainsA.Update(panA);
    gainsB.Update(panB);

    // Nothing will move until a setting changes: the ramps have settled, no bypass runs, and the
    // pans stand where their smoothing leaves them.
    steady = ! bypassed && e >= 1.0f && ! engaged.Moving() && ! master.Moving() && ! series.Moving()
             && (s <= 0.0f || s >= 1.0f) && panA == oldA && panB == oldB;
    steadyPanA = targetA;
    steadyPanB = targetB;

    // What the slots hear: the input, faded out under master bypass.
    const float xL = e < 1.0f ? inL * e : inL;
    const float xR = e < 1.0f ? inR * e : inR;

    float aL, aR, bL, bR;
    if (s <= 0.0f)
    {
        // Parallel: both slots carry the input in their dry part, each counts half.
        slotA.Process(xL, xR, 0.5f, aL, aR);
        slotB.Process(xL, xR, 0.5f, bL, bR);
        outL = (aL * gainsA.left + bL * gainsB.left) * level;
        outR = (aR * gainsA.right + bR * gainsB.right) * level;
    }
    else if (s >= 1.0f)
    {
        slotA.Process(xL, xR, 1.0f, aL, aR);
        slotB.Process(aL * gainsA.left, aR * gainsA.right, 1.0f, bL, bR);
        outL = bL * gainsB.left * level;
        outR = bR * gainsB.right * level;
    }
    else
    {
        // Changing over: slot B's input and slot A's place in the sum move between the two
        // routings, and so does the share of each slot's dry part.
        const float share = 0.5f + 0.5f * s;
        slotA.Process(xL, xR, share, aL, aR);
        const float pL = aL * gainsA.left, pR = aR * gainsA.right;
        slotB.Process(xL + (pL - xL) * s, xR + (pR - xR) * s, share, bL, bR);
        outL = (pL * (1.0f - s) + bL * gainsB.left) * level;
        outR = (pR * (1.0f - s) + bR * gainsB.right) * level;
    }

    // Under master bypass the input passes at unity beside whatever still rings.
    if (e < 1.0f)
    {
        outL += inL * (1.0f - e);
        outR += inR * (1.0f - e);
    }
}

} // namespace vexildelay
