#include "OctaveProcessor.h"

#include <cmath>

#include "DspMath.h"

namespace orvikoctave
{

void OctaveProcessor::Init(float rate)
{
    sampleRate = rate;
    generator.Init(rate / kFrame);
    smoothCoef = std::exp(-31415.928f / rate); // pole of a 5 kHz one-pole
    Clear();
    enabled = false;
}

void OctaveProcessor::ClearFeedbackSide() noexcept
{
    fbDecimator.Clear();
    for (auto& v : fbIn)
        v = 0.0f;
}

void OctaveProcessor::Clear() noexcept
{
    generator.Clear();
    decimator.Clear();
    interpolator.Clear();
    ClearFeedbackSide();
    smoothState = 0.0f;
    for (int j = 0; j < kFrame; ++j)
        monoIn[j] = voice[j] = 0.0f;
    framePos = 0;
}

void OctaveProcessor::Process(float inL, float inR, float fb, float& outL, float& outR) noexcept
{
    if (! enabled)
    {
        outL = inL;
        outR = inR;
        return;
    }

    const std::int32_t k = framePos;
    monoIn[k] = 0.5f * (inL + inR);
    fbIn[k] = fb;
    if (k == kFrame - 1)
        RunFrame();

    framePos = k < kFrame - 1 ? k + 1 : 0;
    const float v = voice[framePos];
    outL = dry * inL + level * v;
    outR = dry * inR + level * v;
}

void OctaveProcessor::RunFrame() noexcept
{
    const float d = decimator.Process(monoIn);
    // However hot the repeats, the fed-back share of the band input stays within +-1.
    const float f = QueltCore_DSP::Clamp(fbDecimator.Process(fbIn) * feedbackGain, -1.0f, 1.0f);
    generator.Update(d + f, mode);
    const float v = mode != 0 ? generator.upSum : generator.downSum;

    // Twice the sum: each analytic band carries only the positive-frequency half of its input.
    float y[kFrame];
    interpolator.Process(2.0f * v, y);

    float s = smoothState;
    for (int j = 0; j < kFrame; ++j)
    {
        s = (1.0f - smoothCoef) * y[j] + smoothCoef * s;
        voice[j] = s;
    }
    smoothState = s;
}

} // namespace orvikoctave
