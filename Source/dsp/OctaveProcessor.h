#pragma once

#include <cstdint>

#include "Decimator2.h"
#include "Interpolator.h"
#include "OctaveGenerator.h"

namespace orvikoctave
{

// The octave voice ahead of a delay slot: the mono sum, decimated by 6, through the band bank,
// back to the full rate, smoothed at 5 kHz, the same voice on both channels, mixed with the
// input. The voice works in frames of six samples and plays the last complete frame; the input
// beside it is not delayed, so the unshifted signal lines up with every other path through the
// effect (the band filters' own delay is far longer than the frame's anyway). Off is a
// pass-through.
class OctaveProcessor
{
public:
    static constexpr int kFrame = 6;   // also the decimation factor

    // Designs the bands at a sixth of the rate and clears everything, including enabled.
    void Init(float sampleRate);

    // fb is the owning slot's mono wet output of the previous sample.
    void Process(float inL, float inR, float fb, float& outL, float& outR) noexcept;

    // Forgets the fed-back signal only: its decimator and this frame's feedback samples.
    void ClearFeedbackSide() noexcept;

    // Forgets every signal the voice holds (bands, resampling histories, smoother, frame) and
    // keeps the designs and settings: a voice switched on again starts clean.
    void Clear() noexcept;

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
    float fbIn[kFrame] = {};
    float voice[kFrame] = {};   // the last complete frame of the smoothed voice
    std::int32_t framePos = 0;

public:
    // Written by the owning slot.
    bool enabled = false;
    std::int32_t mode = 1;       // 0 octave down, 1 octave up
    float level = 0.5f;          // octave voice
    float dry = 1.0f;            // unshifted input
    float feedbackGain = 0.0f;   // 0 to 1.5
};

} // namespace orvikoctave
