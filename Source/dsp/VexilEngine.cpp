#include "VexilEngine.h"

#include <cmath>

#include "DspMath.h"

namespace vexildelay
{
using QueltCore_DSP::IsFiniteSample;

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
}

void VexilEngine::SetSpillover(bool on, float, float)
{
    spillover = on;
}

void VexilEngine::ProcessBypassed(float inL, float inR, float& outL, float& outR)
{
    outL = inL;
    outR = inR;
    if (! spillover)
        return;

    // Only a slot that was switched off has a tail running; enabled slots stand still.
    for (VexilSlot* slot : { &slotA, &slotB })
    {
        DelayEngine& d = slot->Delay();
        if (d.BypassTailCount() > 0)
        {
            float tL, tR;
            d.ProcessBypassTail(tL, tR);
            outL += tL;
            outR += tR;
        }
    }
}

void VexilEngine::Process(float inL, float inR, float& outL, float& outR)
{
    // A host sample that is not a number would stay in the feedback lines for good.
    if (! IsFiniteSample(inL))
        inL = 0.0f;
    if (! IsFiniteSample(inR))
        inR = 0.0f;

    if (masterBypass)
    {
        ProcessBypassed(inL, inR, outL, outR);
        return;
    }

    panA += (slotA.Params().pan - panA) * 0.005f;
    panB += (slotB.Params().pan - panB) * 0.005f;
    gainsA.Update(panA);
    gainsB.Update(panB);

    float aL, aR, bL, bR;
    slotA.Process(inL, inR, aL, aR);
    if (routing == 0)
    {
        slotB.Process(inL, inR, bL, bR);
        outL = (aL * gainsA.left + bL * gainsB.left) * masterLevel;
        outR = (aR * gainsA.right + bR * gainsB.right) * masterLevel;
    }
    else
    {
        slotB.Process(aL * gainsA.left, aR * gainsA.right, bL, bR);
        outL = bL * gainsB.left * masterLevel;
        outR = bR * gainsB.right * masterLevel;
    }
}

} // namespace vexildelay
