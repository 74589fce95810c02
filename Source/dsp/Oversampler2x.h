#pragma once

#include "Float4.h"

namespace QueltCore_DSP
{

// Runs a nonlinear stage of two channels at twice the rate: each input sample becomes two through
// a polyphase all-pass half-band interpolator, the stage shapes all four lanes at once, and a
// half-band decimator of the same design takes them back. Six coefficients, three per branch:
// at 48 kHz flat within 0.0001 dB up to 22.8 kHz and at least 68 dB down from 25.5 kHz, so the
// harmonics a saturating curve makes above the base Nyquist are removed instead of folding back.
//
// The three steps run a sample apart, so that within a sample none waits for another: the
// chains of all-pass sections and the curve's divisions overlap instead of adding up. The whole
// delays by 4.07 samples at low frequencies; kLatency is that delay in whole samples, and Bypass
// delays by exactly kLatency, so a reader that subtracts it keeps its echo positions whether or
// not the stage is in circuit.
class Oversampler2x
{
public:
    using V = simd::Float4;

    static constexpr int kLatency = 4;

    // Clears the filters and the input history.
    void Reset() noexcept;

    // One sample of both channels through the stage. `shape` takes and returns the four lanes
    // {left, right, left, right}: the first two are the earlier half-sample, the last two the later.
    template <typename Shape>
    void Process(float inL, float inR, float& outL, float& outR, Shape&& shape) noexcept
    {
        if (stale)
            Prime();
        Remember(inL, inR);
        Step(inL, inR, outL, outR, shape);
    }

    // The stage left out: the input kLatency samples ago. The filters stop, and are primed from the
    // input history when Process runs again.
    void Bypass(float inL, float inR, float& outL, float& outR) noexcept
    {
        Remember(inL, inR);
        outL = history[0][(pos - kLatency) & kHistoryMask];
        outR = history[1][(pos - kLatency) & kHistoryMask];
        stale = true;
    }

    // The input stops for a while and comes back unrelated to what it was: Process then starts
    // from silence.
    void Interrupt() noexcept { interrupted = stale = true; }

private:
    // Long enough for the filters' response to decay below 1e-6 of its peak.
    static constexpr int kHistory = 256;
    static constexpr int kHistoryMask = kHistory - 1;

    template <typename Shape>
    void Step(float inL, float inR, float& outL, float& outR, Shape&& shape) noexcept
    {
        const V shaped = shape(V::Load(upsampled));
        Down(V::Load(toDecimate), outL, outR);
        Up(inL, inR).Store(upsampled);
        shaped.Store(toDecimate);
    }

    V Up(float inL, float inR) noexcept;
    void Down(V shaped, float& outL, float& outR) noexcept;
    // Runs the filters over the input history with the stage taken as linear, so that a stage
    // coming into circuit starts from the state it would have had, not from silence.
    void Prime() noexcept;
    void ClearFilters() noexcept;

    void Remember(float inL, float inR) noexcept
    {
        pos = (pos + 1) & kHistoryMask;
        history[0][pos] = inL;
        history[1][pos] = inR;
    }

    // Per all-pass section: the previous input and output of each of the four lanes.
    alignas(16) float upX[3][4] = {};
    alignas(16) float upY[3][4] = {};
    alignas(16) float downX[3][4] = {};
    alignas(16) float downY[3][4] = {};
    // What each step hands to the next one a sample later.
    alignas(16) float upsampled[4] = {};
    alignas(16) float toDecimate[4] = {};
    float history[2][kHistory] = {};
    int pos = 0;
    bool stale = false;
    bool interrupted = false;
};

} // namespace QueltCore_DSP
