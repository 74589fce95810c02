#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "PluginProcessor.h"

// A fixed set of renders through the whole processor that every change to the DSP must leave as
// it is: every algorithm at a few knob settings, ping-pong and reverse, both routings, the octave
// voices, algorithm changes and slot switches in mid-render, the factory presets, at 44.1 and
// 96 kHz in blocks of 64 and 512. Each render is kept as a hash of its samples and a short
// summary (tests/reference/ReferenceRenders.inc, written by scripts/make-reference-renders.sh).
namespace vexiltest::reference
{

using Settings = std::vector<std::pair<std::string, float>>;

// What happens at a time in the render: parameter changes and, optionally, a MIDI program change.
struct Step
{
    double seconds = 0.0;
    Settings set;
    int program = -1;
};

struct Scenario
{
    std::string name;
    Settings setup;            // before the processor is prepared
    std::vector<Step> steps;   // in time order; each acts from the first block that starts at or after it
    double seconds = 0.6;
    unsigned variants = 0;     // Variant bits
};

// Rate and block size of one render.
enum Variant : unsigned
{
    Rate44Block512 = 1u,
    Rate44Block64 = 2u,
    Rate96Block512 = 4u,
    Rate96Block64 = 8u,
};

struct VariantInfo
{
    Variant bit;
    double rate;
    int block;
    const char* tag;
};

inline constexpr VariantInfo kVariants[] = {
    { Rate44Block512, 44100.0, 512, "44100/512" },
    { Rate44Block64, 44100.0, 64, "44100/64" },
    { Rate96Block512, 96000.0, 512, "96000/512" },
    { Rate96Block64, 96000.0, 64, "96000/64" },
};

const std::vector<Scenario>& scenarios();

// The stereo output of one render, channel by channel.
std::vector<std::vector<float>> render(const Scenario& scenario, const VariantInfo& variant);

// The stored form of a render: a hash of every sample's bits, and per channel and per eighth of
// the render the mean magnitude and one sample, which a comparison with a tolerance can use when
// the bits differ.
constexpr int kSegments = 8;

struct Summary
{
    std::uint64_t hash = 0;
    float meanMagnitude[2][kSegments] {};
    float sample[2][kSegments] {};
};

Summary summarise(const std::vector<std::vector<float>>& out);

// One line of tests/reference/ReferenceRenders.inc.
std::string toEntry(const std::string& key, const Summary& s);

struct Entry
{
    const char* key;   // "scenario@rate/block"
    std::uint64_t hash;
    float values[4 * kSegments];   // left means, right means, left samples, right samples
};

} // namespace vexiltest::reference
