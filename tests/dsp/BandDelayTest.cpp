#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "AlgorithmStress.h"
#include "DspTestUtils.h"
#include "dsp/BandDelay.h"

using namespace vexiltest;
using vexildelay::BandDelay;

namespace
{
constexpr float kRate = 48000.0f;
constexpr std::size_t kDelay = 19200;  // 400 ms after Init

std::unique_ptr<BandDelay> makeBand(float rate = kRate)
{
    auto b = std::make_unique<BandDelay>();
    b->Init(rate);
    b->SetFeedback(0.0f);
    return b;
}

// Steady-state gain of the echo path for a sine at freq: a 20 ms delay, one second of a quiet
// sine (the soft clip on the write path stays linear), the peak of the last 200 ms.
float echoGain(BandDelay& band, float freq)
{
    band.SetTimeMs(20.0f, true);
    constexpr float amp = 0.01f;
    const auto in = sine(48000, freq, kRate, amp);
    std::vector<float> outL, outR;
    render(band, in, in, outL, outR);
    return maxAbs(outL, 38400) / amp;
}

// Frequency, resonance, sweep, tone, time (20 ms or 400 ms), reverse and ping-pong at the ends
// that bits 0 to 6 of combo pick.
void setKnobEnds(BandDelay& band, unsigned combo)
{
    band.SetModRate(knobEnd(combo, 0));
    band.SetModDepth(knobEnd(combo, 1));
    band.SetSweep(knobEnd(combo, 2));
    band.SetTone(knobEnd(combo, 3));
    band.SetTimeMs(switchOn(combo, 4) ? 20.0f : 400.0f, true);
    band.SetReverse(switchOn(combo, 5));
    band.SetPingPong(switchOn(combo, 6));
}

// The band centre after every sample.
std::vector<float> centreTrace(BandDelay& band, std::size_t samples)
{
    std::vector<float> trace(samples);
    float l, r;
    for (auto& hz : trace)
    {
        band.Process(0.0f, 0.0f, l, r);
        hz = band.CentreHz();
    }
    return trace;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// The band

struct BandCase
{
    float freqKnob;
    float resoKnob;
    float centreHz;
    float centreGain;
};

TEST(BandFilter, AtTheCentreTheEchoGainIsTheResonanceTimesItsRootUpToUnity)
{
    // The band-pass peaks at the resonance x and the output is scaled by sqrt(x) on top, as long
    // as that does not lift the band above the input's level; past that point the resonance only
    // narrows the band.
    const auto lifted = [](float reso) { const float x = 0.5f * std::pow(24.0f, reso); return x * std::sqrt(x); };
    const BandCase cases[] = {
        { 0.0f, 0.0f, 100.0f, lifted(0.0f) },           // broad and attenuated: 0.354
        { 0.25f, 0.2f, 265.91483f, lifted(0.2f) },      // the default knobs: 0.917
        { 0.5f, 0.2f, 707.10678f, lifted(0.2f) },
        { 0.5f, 0.0f, 707.10678f, lifted(0.0f) },
        { 0.0f, 1.0f, 100.0f, 1.0f },                   // narrow, at the input's level
        { 0.5f, 0.5f, 707.10678f, 1.0f },
        { 0.5f, 1.0f, 707.10678f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "freq " << c.freqKnob << ", reso " << c.resoKnob);
        float gains[3];
        const float freqs[3] = { c.centreHz, c.centreHz * 0.5f, c.centreHz * 2.0f };
        for (int k = 0; k < 3; ++k)
        {
            auto band = makeBand();
            band->SetModRate(c.freqKnob);
            band->SetModDepth(c.resoKnob);
            gains[k] = echoGain(*band, freqs[k]);
        }
        EXPECT_NEAR(gains[0], c.centreGain, 0.01f * c.centreGain);
        if (c.resoKnob == 1.0f)
        {
            // The narrow band drops by far more than a factor of 10 an octave away.
            EXPECT_LT(gains[1], 0.1f * gains[0]);
            EXPECT_LT(gains[2], 0.1f * gains[0]);
        }
    }
}

TEST(BandFilter, NoSettingLiftsASineAboveItsOwnLevel)
{
    // Wherever the band sits, however resonant, and wherever the sine falls (the broad band rises
    // towards Nyquist at high centres, the narrow one rings at its centre), the echo is never
    // louder than the input.
    for (float freqKnob : { 0.0f, 0.5f, 0.8f, 1.0f })
        for (float resoKnob : { 0.0f, 0.2f, 0.5f, 1.0f })
        {
            float loudest = 0.0f, at = 0.0f;
            for (float hz = 40.0f; hz < 21000.0f; hz *= 1.25f)
            {
                auto band = makeBand();
                band->SetModRate(freqKnob);
                band->SetModDepth(resoKnob);
                const float gain = echoGain(*band, hz);
                if (gain > loudest)
                {
                    loudest = gain;
                    at = hz;
                }
            }
            EXPECT_LE(loudest, 1.001f) << "freq " << freqKnob << ", reso " << resoKnob << " at " << at << " Hz";
        }
}

TEST(BandFilter, TheWetPeakStaysWithin12DbOfTheInputsPeak)
{
    // A loud sine at the band centre, every knob at either end, feedback off and full (bit 7):
    // at RESO 1 a -6 dBFS sine used to come out near +26 dBFS.
    auto band = std::make_unique<BandDelay>();
    for (float amp : { 0.5f, 0.9f })
        for (unsigned combo = 0; combo < 256; ++combo)
        {
            SCOPED_TRACE(testing::Message() << "amplitude " << amp << ", combination " << combo);
            band->Init(kRate);
            setKnobEnds(*band, combo);
            band->SetFeedback(knobEnd(combo, 7));

            const float centreHz = switchOn(combo, 0) ? 5000.0f : 100.0f;
            const auto in = sine(96000, centreHz, kRate, amp);
            std::vector<float> outL, outR;
            render(*band, in, in, outL, outR);
            EXPECT_LE(std::max(maxAbs(outL), maxAbs(outR)), 4.0f * amp);
        }
}

TEST(BandFilter, AnImpulseRepeatsAsARingAtTheBandFrequency)
{
    auto band = makeBand();
    band->SetModRate(0.5f);  // 707 Hz
    band->SetModDepth(1.0f);
    const auto in = impulse(kDelay + 4800);
    std::vector<float> outL, outR;
    render(*band, in, in, outL, outR);

    EXPECT_EQ(maxAbs(outL, 0, kDelay - 2), 0.0f);
    // 100 ms of ring: 70.7 cycles, 141 sign changes.
    int crossings = 0;
    for (std::size_t n = kDelay + 1; n < kDelay + 4800; ++n)
        if ((outL[n - 1] < 0.0f) != (outL[n] < 0.0f))
            ++crossings;
    EXPECT_NEAR(crossings, 141, 2);
}

TEST(BandFilter, WhatEntersTheLineIsSoftClippedToUnity)
{
    // A loud sine at the centre with the broad band (gain 0.354): clipped to +/-1 on the way in,
    // its echo stays below the band gain times a square wave's fundamental (4 / pi) plus a
    // little of the third harmonic, where the +/-4 write clamp would allow four times as much.
    auto band = makeBand();
    band->SetModRate(0.5f);
    band->SetModDepth(0.0f);
    band->SetTimeMs(20.0f, true);
    const auto in = sine(24000, 707.10678f, kRate, 100.0f);
    std::vector<float> outL, outR;
    render(*band, in, in, outL, outR);
    const float peak = maxAbs(outL, 12000);
    EXPECT_GT(peak, 0.4f);
    EXPECT_LT(peak, 0.6f);
}

// ---------------------------------------------------------------------------------------------
// Control rate and sweep

TEST(BandSweep, AFrequencyChangeReachesTheFilterAtTheNext32SampleUpdate)
{
    auto band = makeBand();
    band->SetModRate(1.0f);
    auto trace = centreTrace(*band, 40);
    for (std::size_t n = 0; n < 31; ++n)
        EXPECT_EQ(trace[n], 800.0f) << "sample " << n;
    EXPECT_FLOAT_EQ(trace[31], 5000.0f);

    band->SetModRate(0.0f);
    trace = centreTrace(*band, 32);
    EXPECT_FLOAT_EQ(trace[22], 5000.0f);  // sample 62
    EXPECT_FLOAT_EQ(trace[23], 100.0f);   // sample 63
}

TEST(BandSweep, TheCentreSweepsUpToTwoOctavesEitherSideOncePerDelayPeriod)
{
    const float base = 707.10678f;
    const std::pair<float, float> cases[] = { { 0.0f, 1.0f }, { 0.5f, 2.0f }, { 1.0f, 4.0f } };  // knob, span
    for (const auto& [knob, span] : cases)
    {
        SCOPED_TRACE(testing::Message() << "sweep " << knob);
        auto band = makeBand();
        band->SetModRate(0.5f);
        band->SetSweep(knob);
        const auto trace = centreTrace(*band, 2 * kDelay);

        const auto lo = std::min_element(trace.begin() + 32, trace.begin() + kDelay);
        const auto hi = std::max_element(trace.begin() + 32, trace.begin() + kDelay);
        EXPECT_NEAR(*lo, base / span, 0.002f * base / span);
        EXPECT_NEAR(*hi, base * span, 0.002f * base * span);
        if (span > 1.0f)
        {
            // The parabolic sine bottoms out a quarter into the period and peaks at three
            // quarters, and the next period repeats it.
            EXPECT_NEAR(static_cast<double>(lo - trace.begin()), kDelay / 4.0, 32.0);
            EXPECT_NEAR(static_cast<double>(hi - trace.begin()), 3.0 * kDelay / 4.0, 32.0);
            const auto hi2 = std::max_element(trace.begin() + kDelay, trace.end());
            EXPECT_NEAR(static_cast<double>(hi2 - hi), static_cast<double>(kDelay), 32.0);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Stability

TEST(BandStability, TheCentreIsLimitedTo45PercentOfTheSampleRate)
{
    auto band = makeBand(8000.0f);
    band->SetModRate(1.0f);
    const auto trace = centreTrace(*band, 32);
    EXPECT_FLOAT_EQ(trace.back(), 3600.0f);
}

TEST(BandStability, TheFilterRingsDownWhereverTheCentreIsPushedPastWhatItCanTune)
{
    // Without a limit on its coefficient the filter diverges within a few hundred samples in
    // each of these: at 8 kHz the 3.6 kHz centre, at 48 kHz the top of a 2-octave sweep from
    // 5 kHz.
    struct Case
    {
        float rate;
        float resoKnob;
        float sweepKnob;
    };
    const Case cases[] = { { 8000.0f, 0.0f, 0.0f }, { 8000.0f, 1.0f, 0.0f }, { 48000.0f, 0.0f, 1.0f },
                           { 48000.0f, 1.0f, 1.0f }, { 44100.0f, 1.0f, 1.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, reso " << c.resoKnob << ", sweep " << c.sweepKnob);
        auto band = makeBand(c.rate);
        band->SetModRate(1.0f);
        band->SetModDepth(c.resoKnob);
        band->SetSweep(c.sweepKnob);
        band->SetTimeMs(20.0f, true);

        // Half a second of noise, then silence: the line empties after 20 ms and the filter
        // must ring down on its own.
        const auto noiseLength = static_cast<std::size_t>(c.rate / 2);
        std::vector<float> in(4 * noiseLength, 0.0f);
        Noise noise;
        for (std::size_t n = 0; n < noiseLength; ++n)
            in[n] = noise.next();
        std::vector<float> outL, outR;
        render(*band, in, in, outL, outR);

        EXPECT_TRUE(std::all_of(outL.begin(), outL.end(), [](float x) { return std::isfinite(x); }));
        EXPECT_LT(maxAbs(outL), 100.0f);
        EXPECT_LT(maxAbs(outL, 3 * noiseLength), 1e-6f);
    }
}

TEST(BandStability, StaysFiniteAndBoundedAtFullFeedbackWithEveryKnobAtEitherEnd)
{
    auto band = std::make_unique<BandDelay>();
    for (unsigned combo = 0; combo < 128; ++combo)
    {
        SCOPED_TRACE(testing::Message() << "combination " << combo);
        band->Init(kRate);
        band->SetFeedback(1.0f);
        setKnobEnds(*band, combo);

        // Full-scale noise peaks at 1; the wet peak stays within +12 dB of that.
        const float peak = peakOverNoise(*band, 96000);
        EXPECT_LT(peak, 4.0f);
        EXPECT_GT(peak, 0.01f);
    }
}
