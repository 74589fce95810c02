#pragma once

#include <juce_core/juce_core.h>

// Value-to-text formatters for the knob read-outs. Each repeats the mapping the engine applies to
// the same parameter, so the read-out shows what is heard. Inputs are the parameter's plain value.
namespace Fmt
{
juce::String pct(float v);           // 0..1 as a whole percentage
juce::String modRateHz(float v);     // LFO rate 0.05..8 Hz
juce::String lowCut(float v);        // 20 Hz..1 kHz
juce::String highCut(float v);       // 20 kHz..500 Hz
juce::String pan(float v);           // L100..C..R100
juce::String heads(float v);         // balance of the two tape heads
juce::String outputTrim(float v);    // -24..+12 dB in whole dB
juce::String pitchSt(float v);       // -12..+12 semitones
juce::String density(float v);       // 1..4 grains
juce::String pattern(float v);       // the four tap patterns by name
juce::String sweep(float v);         // Off or 0..2 octaves
juce::String duck(float v);          // Off or a percentage
juce::String grainSize(float v);     // 20..500 ms
juce::String taps(float v);          // 1..4 taps
juce::String bandFreq(float v);      // 100 Hz..5 kHz
juce::String lofiBits(float v);      // 16..4 bits
juce::String lofiRate(float v);      // 48..2 kHz
juce::String swellAttack(float v);   // 10 ms..2 s
juce::String delayTime(float v);     // 20 ms..2 s
juce::String db(float gain);         // linear gain 0..2 in dB, floored at -60
juce::String bpm(float tempo);       // a host tempo: "120 BPM", "97.5 BPM"
} // namespace Fmt
