#pragma once

#include "DspMath.h"
#include "Float4.h"

// The pieces both tape echoes are built from: the record saturator, the playback and tone
// biquads with the measured tone curve, the feedback curve, the wow and flutter generator and
// mono sensing. The single-head and the dual-head model hold the same parts; only the routing
// around them differs.
namespace vexildelay::tape
{

// RBJ low-pass biquad, transposed direct form II.
struct Bq
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float z1 = 0.0f, z2 = 0.0f;

    // fc is held to 10 Hz .. 0.45 x sampleRate and q to 0.1 .. 4.
    void SetLowPass(float sampleRate, float fc, float q) noexcept;

    // Takes the design of another filter and keeps this one's state.
    void CopyCoefficients(const Bq& other) noexcept;

    float Process(float x) noexcept
    {
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        // Decays into denormals would otherwise cost far more than the filter itself.
        if (std::fabs(z1) < 1e-24f)
            z1 = 0.0f;
        if (std::fabs(z2) < 1e-24f)
            z2 = 0.0f;
        return y;
    }

    void Reset() noexcept { z1 = z2 = 0.0f; }
};

// Quadrature sine oscillator ("magic circle"): two multiply-adds per step, no drift in frequency.
struct Osc
{
    float sinPart = 0.0f;
    float cosPart = 1.0f;
    float k = 0.0f;

    void Init(float freq, float sampleRate, float phase) noexcept;

    float Step() noexcept
    {
        sinPart += k * cosPart;
        cosPart -= k * sinPart;
        return sinPart;
    }
};

// tanh within 4e-7 relative error over the whole float range (1e-6 at most, a test sweeps it),
// at a fraction of the library call's cost: a rational fit of tanh(x) / x in x^2 on [0, 9];
// beyond 9, tanh is 1 to within 3e-8.
inline float FastTanh(float v) noexcept
{
    const float x = QueltCore_DSP::Clamp(v, -9.0f, 9.0f);
    const float t = x * x;
    const float p = (((((-8.4953877e-14f * t + 5.2812370e-11f) * t - 2.0233535e-8f) * t + 1.1156684e-5f) * t
                      + 3.1042044e-3f) * t + 0.13084239f) * t + 1.0f;
    const float q = ((2.5464937e-4f * t + 0.024496188f) * t + 0.46417567f) * t + 1.0f;
    return x * p / q;
}

// Envelope-driven soft limiter of the record head: above its threshold the signal is scaled down
// by its own peak envelope, through a smooth knee, then rounded off by a tanh stage.
struct Sat
{
    float env = 0.0f;
    float attack = 0.0f;   // 0.5 ms
    float release = 0.0f;  // 50 ms

    void Init(float sampleRate) noexcept;
    float Process(float x, float amount, float threshold, float drive, float makeup) noexcept;
    void Reset() noexcept { env = 0.0f; }
};

// Below this amount the saturator is out of circuit.
constexpr float kSatMinAmount = 1e-4f;

struct SatCoeffs
{
    float threshold = 0.70794576f;  // -3 dB
    float drive = 0.0f;
    float makeup = 1.0f;
};

// Saturation amount 0..10: threshold -3 dB down to -9.5 dB, drive 0 to about 3.3,
// make-up 0 to +2 dB.
SatCoeffs SatCoeffsFor(float amount) noexcept;

// The saturators of two channels over two successive samples each, as the oversampled record
// stage runs them: lanes {left, right, left, right}, the first two the earlier. Each lane gives
// what Process gives for it in that order, within rounding; the divisions of the limiter and the
// tanh stage cost one instruction for all four.
QueltCore_DSP::simd::Float4 SatQuad(Sat& left, Sat& right, QueltCore_DSP::simd::Float4 x, float amount,
                                    const SatCoeffs& c) noexcept;

// One point of the measured tone curve.
struct ToneShape
{
    float cutoffHz;
    float q;
    float gainDb;
};

// Tone value 0..100: 0 is open (20 kHz, Q 0.707, 0 dB), 50 is 3.35 kHz with Q 0.308 and
// +1.07 dB, 100 is 451 Hz with Q 0.456 and +2.83 dB.
ToneShape ToneCurve(float value) noexcept;

// The tone filter is left out of the path at or below this value.
constexpr float kToneBypass = 0.001f;

// Feedback 0..110 to the loop gain: dead for the first 3.8 %, unity at 97.3 %, 1.0289 at the top.
inline float FeedbackGain(float feedback) noexcept
{
    return QueltCore_DSP::Clamp(QueltCore_DSP::Clamp(feedback, 0.0f, 110.0f) * 0.00972f - 0.0403f, 0.0f, 1.1f);
}

// A control value that follows its target with a one-pole "stay" coefficient.
struct Smoother
{
    float target = 0.0f;
    float value = 0.0f;
    float stay = 0.0f;

    void Init(float v, float seconds, float sampleRate) noexcept
    {
        target = value = v;
        stay = std::exp(-1.0f / (seconds * sampleRate));
    }

    float Next() noexcept
    {
        value = (value - target) * stay + target;
        return value;
    }
};

// True once every 32 calls, on the 32nd: the rate at which filter and saturator designs follow
// their smoothed controls.
struct ControlClock
{
    int counter = 0;

    bool Tick() noexcept
    {
        const int previous = counter++;
        if (previous < 31)
            return false;
        counter = 0;
        return true;
    }
};

// Copies a signal that is present on one input only to the silent side, faded in over 50 ms.
// A side counts as silent once its peak (instant attack, 300 ms decay) is below -80 dB.
class MonoSense
{
public:
    void Init(float sampleRate) noexcept;

    // Inline: an inaudible tape runs it on every sample.
    void Process(float inL, float inR, float& outL, float& outR) noexcept
    {
        constexpr float kSilence = 1e-4f; // -80 dB
        const float aL = std::fabs(inL);
        const float aR = std::fabs(inR);
        peak[0] = aL > peak[0] ? aL : peak[0] * peakDecay;
        peak[1] = aR > peak[1] ? aR : peak[1] * peakDecay;

        const float flagL = (peak[0] < kSilence && peak[1] >= kSilence) ? 1.0f : 0.0f;
        const float flagR = (peak[1] < kSilence && peak[0] >= kSilence) ? 1.0f : 0.0f;
        mix[0] = (mix[0] - flagL) * mixStay + flagL;
        mix[1] = (mix[1] - flagR) * mixStay + flagR;

        outL = inL + (inR - inL) * mix[0];
        outR = inR + (inL - inR) * mix[1];
    }

    float Mix(int channel) const noexcept { return mix[channel]; }

    // Bit for bit the same state: the two will give the same output from here on.
    bool SameState(const MonoSense& other) const noexcept;

private:
    float peak[2] = { 0.0f, 0.0f };
    float peakDecay = 0.0f;
    float mix[2] = { 0.0f, 0.0f };
    float mixStay = 0.0f;
};

// Seventeen fixed sinusoids: eight harmonics of 0.7413 Hz for wow, a cluster around 12 to 15 Hz
// and a weaker one around 25 Hz for flutter, each group normalised to unit RMS.
class WowFlutter
{
public:
    static constexpr int kNumOsc = 17;
    static constexpr int kNumWow = 8;

    // Full wow moves the delay with an RMS of 1.2484 ms, full flutter with 0.04123 ms.
    static constexpr float kWowRmsMs = 1.2484f;
    static constexpr float kFlutterRmsMs = 0.04123f;

    void Init(float sampleRate) noexcept;

    // Steps every oscillator once and returns the delay displacement in samples for smoothed
    // wow and flutter amounts 0..10. The oscillators run at zero amounts too, so raising them
    // later continues the same waveform.
    float Next(float wow, float flutter) noexcept;

private:
    // The oscillators' fields side by side, padded to whole groups of four.
    static constexpr int kLanes = 20;
    alignas(16) float sinPart[kLanes] = {};
    alignas(16) float cosPart[kLanes] = {};
    alignas(16) float k[kLanes] = {};
    alignas(16) float weight[kLanes] = {};
    float wowScale = 0.0f;
    float flutterScale = 0.0f;
};

// One tape channel: record saturator, fixed playback filter, tone filter and the last output,
// which the loop feeds back. The saturator runs at twice the sample rate (OversampledSaturator).
struct TapePath
{
    Sat sat;
    Bq playback;
    Bq tone;
    float last = 0.0f;

    // Saturator at its rest state for twice the rate, playback filter at min(0.45 x rate,
    // 15.5 kHz), tone filter open at min(0.45 x rate, 20 kHz).
    void Init(float sampleRate) noexcept;
    void Reset() noexcept;

    // The tone filter runs on while it is left out of the path, so that bringing the knob back
    // finds it in step with the signal instead of replaying a stale state.
    float Play(float y, float toneValue, float toneGain) noexcept
    {
        y = playback.Process(y);
        const float toned = tone.Process(y);
        if (toneValue > kToneBypass)
            y = toned * toneGain;
        last = y;
        return y;
    }
};

// Designs both paths' tone filters for a tone value 0..100 and returns the make-up gain.
float ApplyToneCurve(float value, float sampleRate, TapePath& left, TapePath& right) noexcept;

} // namespace vexildelay::tape
