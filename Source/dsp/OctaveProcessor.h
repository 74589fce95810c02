#pragma once

#include <cstdint>

#include "Decimator2.h"
#include "Interpolator.h"
#include "OctaveGenerator.h"

namespace orvikoctave
{

// The octave voice ahead of a delay slot: the mono sum, decimated by 6, through the band bank,
// back to the full rate, smoothed at 5 kHz and mixed with the delayed dry input, the same voice on
// both channels. Works in frames of six samples and plays the last complete frame, so the whole
// output, dry part included, is 5 samples late. Off is a pass-through without delay.
class OctaveProcessor
{
public:
    static constexpr int kFrame = 6;   // also the decimation factor
    static constexpr int kLatency = kFrame - 1;

    // Designs the bands at a sixth of the rate and clears everything, including enabled.
    void Init(float sampleRate);

    // fb is the owning slot's mono wet output of the previous sample.
    void Process(float inL, float inR, float fb, float& outL, float& outR) noexcept;

    // Forgets the fed-back signal only: its decimator and this frame's feedback samples.
    void ClearFeedbackSide() noexcept;

    const OctaveGenerator& Generator() const { return generator; }

private:
    void RunFrame() noexcept;

    float sampleRate = 48000.0f;
    OctaveGenerator generator;
    Decimator2 decimator;
    Decimator2 fbDecimator;
    Interpolator interpolator;
    float smoothState = 0.0f;
    float smoothCoef = 0.0f;
    float monoIn[kFrame] = {};
    float leftIn[kFrame] = {};
    float rightIn[kFrame] = {};
    float fbIn[kFrame] = {};
    float leftOut[kFrame] = {};
    float rightOut[kFrame] = {};
    std::int32_t framePos = 0;

public:
    // Written by the owning slot once per block.
    bool enabled = false;
    std::int32_t mode = 1;       // 0 octave down, 1 octave up
    float level = 0.5f;          // octave voice
    float dry = 1.0f;            // delayed input
    float feedbackGain = 0.0f;   // 0 to 1.5
};

} // namespace orvikoctave
