/*
 * Plays computed test signals through a newly made processor and boils the stereo result down to a
 * hash and a few coarse figures. makeScenarios combines parameter sets and timed steps into a list
 * that scenarios() builds once. render sets up a processor from one entry, applies due steps
 * between blocks and collects both channels. summarise reduces that output and toEntry prints it
 * as an initialiser. The input comes from arithmetic and a fixed seed, so changing the signal, a
 * scenario or the order of operations changes the stored results.
 */
#include "ReferenceRenders.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vexiltest::reference
{
namespace
{
// Two renders that differ in both rate and block size, so each rate and each block size is met
// once at half the cost of kAll.
constexpr unsigned kUsual = Rate44Block512 | Rate96Block64;
constexpr unsigned kAll = Rate44Block512 | Rate44Block64 | Rate96Block512 | Rate96Block64;
// For a scenario timed against the line length at 96 kHz: slot B's algorithm is away from 0.3 s to
// 4.5 s, which is 4.2 s against a 4.1 s line.
constexpr unsigned kRate96 = Rate96Block512 | Rate96Block64;

// The input of every render, the same at any rate in seconds: plucked tones that alternate
// between the sides, a bed of noise every other 0.35 s, a click every 0.5 s, a gap of silence
// from 1.25 s to 1.45 s and then the left input alone until 1.8 s.
std::vector<std::vector<float>> testSignal(double rate, int frames)
{
    static constexpr double kPluckHz[] = { 110.0, 220.0, 330.0, 587.33, 880.0, 1318.5, 261.63 };
    std::vector<std::vector<float>> x(2, std::vector<float>((std::size_t) frames));
    // The fixed seed makes the noise repeat exactly from run to run, without which no hash could
    // be compared.
    std::uint32_t random = 0x2545f491u;
    const int clickPeriod = (int) std::lround(0.5 * rate);
    for (int n = 0; n < frames; ++n)
    {
        const double t = n / rate;
        // Number of the current pluck, with u as the time since it began. At t = 0.5 s, k is 2 and
        // u is 0.12 s, so the 330 Hz tone sounds, louder on the left. With seven tones and two
        // sides, a tone changes sides on its next turn: 110 Hz is left-heavy at k = 0 and
        // right-heavy at k = 7.
        const int k = (int) (t / 0.19);
        const double u = t - k * 0.19;
        // The envelope falls to about 3 % by the end of the 0.19 s, and the sine starts at phase
        // zero, so a new pluck begins without a jump of its own.
        const double pluck = 0.5 * std::exp(-18.0 * u) * std::sin(6.283185307179586 * kPluckHz[k % 7] * u);
        double left = pluck * (k % 2 == 0 ? 1.0 : 0.4);
        double right = pluck * (k % 2 == 0 ? 0.4 : 1.0);

        for (double* side : { &left, &right })
        {
            // Advances once per side and frame even while the noise is off, so a noise value
            // depends only on the frame number and side. Moving this inside the condition would
            // change all later noise. The factor below, about 2 to the power -31, scales the
            // signed value to roughly -1..1.
            random = random * 1664525u + 1013904223u;
            if (std::fmod(t, 0.7) < 0.35)
                *side += 0.03 * (double) (std::int32_t) random * 4.656613e-10;
        }
        // True at frame 0 as well, so every render opens with a click.
        if (n % clickPeriod == 0)
        {
            left += 0.8;
            right += 0.8;
        }
        // The muting comes after all sources have been added, so it silences plucks, noise and
        // clicks alike. The click at 1.5 s therefore reaches the left side only. Renders of 1.25 s
        // or less never get this far.
        if (t >= 1.25 && t < 1.45)
            left = right = 0.0;
        if (t >= 1.45 && t < 1.8)
            right = 0.0;
        x[0][(std::size_t) n] = (float) left;
        x[1][(std::size_t) n] = (float) right;
    }
    return x;
}

std::string algoName(int a)
{
    static const char* names[] = { "digital", "bbd", "reelio", "dual-reelio", "granular",
                                   "multitap", "band", "lofi", "swell" };
    // No range check: a must be 0 to 8. The order has to follow the a_algo values, because the
    // same number picks the name here and the algorithm in soloA.
    return names[a];
}

// Slot A alone, echoes close enough together that a short render holds several repeats.
Settings soloA(int algo)
{
    return { { "b_enable", 0.0f }, { "a_algo", (float) algo }, { "a_time", 0.3f }, { "a_feedback", 0.6f },
             { "a_wet", 0.7f } };
}

// Joins without removing duplicates. apply() works from front to back, so an entry from b replaces
// an equal one from a: soloA's a_time of 0.3 followed by 0.35 ends at 0.35.
Settings operator+(Settings a, const Settings& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The character knobs and every algorithm-specific control at three settings.
const Settings kKnobsLow = { { "a_mod_rate", 0.0f }, { "a_mod_depth", 0.0f }, { "a_tone", 0.0f },
                             { "a_pitch", 0.0f }, { "a_density", 0.0f }, { "a_pattern", 0.0f },
                             { "a_sweep", 0.0f }, { "a_saturation", 0.0f }, { "a_feedback_b", 0.0f },
                             { "a_delay_mix", 0.0f }, { "a_filter", 0.0f }, { "a_output", 0.5f },
                             { "a_subdiv_b", 9.0f } };
// Controls that a set leaves out, such as a_duck in the low and high sets, keep the value a new
// processor starts with.
const Settings kKnobsMid = { { "a_mod_rate", 0.6f }, { "a_mod_depth", 0.5f }, { "a_tone", 0.7f },
                             { "a_pitch", 0.25f }, { "a_density", 0.5f }, { "a_pattern", 0.5f },
                             { "a_sweep", 0.4f }, { "a_saturation", 0.6f }, { "a_feedback_b", 0.5f },
                             { "a_delay_mix", 0.3f }, { "a_filter", 0.3f }, { "a_duck", 0.4f } };
const Settings kKnobsHigh = { { "a_mod_rate", 1.0f }, { "a_mod_depth", 1.0f }, { "a_tone", 1.0f },
                              { "a_pitch", 1.0f }, { "a_density", 1.0f }, { "a_pattern", 1.0f },
                              { "a_sweep", 1.0f }, { "a_saturation", 1.0f }, { "a_feedback_b", 0.8f },
                              { "a_delay_mix", 1.0f }, { "a_filter", 1.0f }, { "a_output", 0.8f },
                              { "a_lowcut", 0.2f }, { "a_highcut", 0.2f }, { "a_subdiv", 5.0f } };

// The -1 marks a step without a program change; 0 could not serve, since it is a valid program
// number.
Step at(double seconds, Settings set) { return { seconds, std::move(set), -1 }; }
Step program(double seconds, int number) { return { seconds, {}, number }; }

std::vector<Scenario> makeScenarios()
{
    std::vector<Scenario> list;

    // Every algorithm on its own, its knobs low, in the middle and high.
    for (int a = 0; a < 9; ++a)
    {
        // The name becomes the part of the stored key before the @, so it has to be unique, and
        // renaming a scenario orphans its stored entry.
        list.push_back({ algoName(a) + "-knobs-low", soloA(a) + kKnobsLow, {}, 0.6, kUsual });
        list.push_back({ algoName(a) + "-knobs-mid", soloA(a) + kKnobsMid, {}, 0.6, kUsual });
        list.push_back({ algoName(a) + "-knobs-high", soloA(a) + kKnobsHigh, {}, 0.6, kUsual });
    }

    // Ping-pong and reverse wherever the algorithm has them; reverse goes off halfway.
    for (int a : { 0, 1, 2, 4, 6, 7, 8 })
        list.push_back({ algoName(a) + "-pingpong-reverse",
                         soloA(a) + Settings { { "a_pingpong", 1.0f }, { "a_reverse", 1.0f }, { "a_time", 0.35f } },
                         { at(0.45, { { "a_reverse", 0.0f } }) }, 0.8, kUsual });
    // The loop above starts with reverse switched on, so this one covers ping-pong with forward
    // playback from the first sample.
    list.push_back({ "digital-pingpong", soloA(0) + Settings { { "a_pingpong", 1.0f } }, {}, 0.6, kUsual });

    // Both routings, the slots panned apart, and a change of routing while both play.
    list.push_back({ "parallel-panned",
                     { { "a_algo", 0.0f }, { "b_algo", 5.0f }, { "a_pan", 0.2f }, { "b_pan", 0.9f },
                       { "a_time", 0.25f }, { "b_time", 0.32f }, { "master_level", 0.8f } },
                     {}, 0.8, kUsual });
    list.push_back({ "series-panned",
                     { { "routing", 1.0f }, { "a_algo", 1.0f }, { "b_algo", 6.0f }, { "b_pan", 0.3f },
                       { "a_time", 0.28f }, { "b_time", 0.2f }, { "b_feedback", 0.5f } },
                     {}, 0.8, kUsual });
    // Steps take effect on block boundaries, so the four variants switch at different samples. At
    // 44.1 kHz, 0.3 s is sample 13230, which becomes 13312 in blocks of 512 and 13248 in blocks of
    // 64.
    list.push_back({ "routing-changes", { { "a_time", 0.3f }, { "b_time", 0.25f }, { "b_algo", 8.0f } },
                     { at(0.3, { { "routing", 1.0f } }), at(0.5, { { "routing", 0.0f } }),
                       at(0.55, { { "a_pan", 0.0f }, { "b_pan", 1.0f } }) },
                     0.8, kAll });

    // The octave voice up and down, with feedback, in one slot and in both.
    list.push_back({ "octave-up-a",
                     { { "a_oct_enable", 1.0f }, { "a_oct_mode", 1.0f }, { "a_oct_feedback", 0.6f },
                       { "a_oct_level", 0.7f }, { "a_time", 0.3f }, { "b_enable", 0.0f } },
                     {}, 0.8, kAll });
    list.push_back({ "octave-down-b",
                     { { "b_oct_enable", 1.0f }, { "b_oct_mode", 0.0f }, { "b_oct_feedback", 0.5f },
                       { "b_oct_dry", 0.6f }, { "b_time", 0.27f } },
                     {}, 0.8, kAll });
    list.push_back({ "octave-both-series",
                     { { "routing", 1.0f }, { "a_oct_enable", 1.0f }, { "a_oct_mode", 1.0f },
                       { "a_oct_feedback", 0.4f }, { "b_oct_enable", 1.0f }, { "b_oct_mode", 0.0f },
                       { "b_oct_feedback", 0.8f }, { "b_oct_level", 0.9f }, { "a_algo", 4.0f }, { "b_algo", 3.0f } },
                     {}, 0.8, kAll });
    list.push_back({ "octave-switching",
                     { { "a_oct_enable", 1.0f }, { "a_oct_feedback", 0.7f }, { "b_enable", 0.0f }, { "a_time", 0.28f } },
                     { at(0.3, { { "a_oct_enable", 0.0f } }), at(0.45, { { "a_oct_enable", 1.0f } }),
                       at(0.55, { { "a_oct_mode", 0.0f }, { "a_oct_level", 1.0f } }),
                       at(0.65, { { "a_oct_feedback", 0.0f } }) },
                     0.9, kAll });

    // Algorithm changes: a full cycle without and with a ring-out, changes in quick succession,
    // an algorithm brought back while its old echoes are still within reach, a change of time
    // while an algorithm is not heard, and the tape and bucket-brigade input stages brought in
    // on a one-sided input.
    std::vector<Step> cycle;
    // Selects 1 to 8 and then, through the remainder, 0 at 1.08 s, leaving 0.22 s of the 1.3 s
    // renders after the last change.
    for (int i = 1; i <= 9; ++i)
        cycle.push_back(at(0.12 * i, { { "a_algo", (float) (i % 9) } }));
    list.push_back({ "cycle-without-tail",
                     { { "a_tail", 0.0f }, { "a_time", 0.4f }, { "a_feedback", 0.7f }, { "b_enable", 0.0f } },
                     cycle, 1.3, kAll });
    list.push_back({ "cycle-with-ring-out",
                     { { "a_tail", 0.03f }, { "a_time", 0.4f }, { "a_feedback", 0.7f }, { "b_algo", 4.0f } },
                     cycle, 1.3, kAll });
    // Some steps are closer together than a large block. At 96 kHz in blocks of 512, those at 0.3
    // s and 0.302 s both wait for the block at sample 29184, so algorithm 0 is replaced by 3
    // before any audio is processed; blocks of 64 give each its own block.
    list.push_back({ "changes-in-quick-succession",
                     { { "a_tail", 0.02f }, { "a_time", 0.35f }, { "a_feedback", 0.8f }, { "b_enable", 0.0f } },
                     { at(0.2, { { "a_algo", 4.0f } }), at(0.21, { { "a_algo", 6.0f } }),
                       at(0.225, { { "a_algo", 2.0f } }), at(0.25, { { "a_algo", 4.0f } }),
                       at(0.3, { { "a_algo", 0.0f } }), at(0.302, { { "a_algo", 3.0f } }),
                       at(0.5, { { "a_algo", 1.0f }, { "a_tail", 0.0f } }), at(0.505, { { "a_algo", 7.0f } }) },
                     0.9, kAll });
    list.push_back({ "brought-back-within-reach",
                     { { "a_time", 0.6f }, { "a_feedback", 0.75f }, { "b_algo", 3.0f }, { "b_time", 0.55f },
                       { "a_mod_depth", 0.5f } },
                     { at(0.5, { { "a_algo", 6.0f }, { "b_algo", 4.0f } }), at(0.8, { { "a_algo", 0.0f } }),
                       at(0.95, { { "b_algo", 3.0f } }), at(1.3, { { "a_algo", 6.0f } }) },
                     1.8, kAll });
    // The last step sets a_time before a_algo, but both are in place before the next block is
    // processed.
    list.push_back({ "time-changes-while-not-heard",
                     { { "b_enable", 0.0f }, { "a_time", 0.3f } },
                     { at(0.3, { { "a_algo", 7.0f } }), at(0.35, { { "a_time", 0.55f } }),
                       at(0.4, { { "a_algo", 0.0f } }), at(0.5, { { "a_subdiv", 5.0f }, { "a_subdiv_b", 1.0f } }),
                       at(0.52, { { "a_algo", 3.0f } }), at(0.6, { { "a_time", 0.45f } }),
                       at(0.61, { { "a_algo", 4.0f } }), at(0.75, { { "a_time", 0.2f }, { "a_algo", 5.0f } }) },
                     1.0, kAll });
    // The first three steps fall between 1.45 s and 1.8 s, where testSignal mutes the right input;
    // the last comes after it has returned. Moving that stretch of the signal means moving these
    // times too.
    list.push_back({ "input-stages-on-one-side",
                     { { "b_algo", 1.0f }, { "a_time", 0.2f }, { "b_time", 0.25f } },
                     { at(1.5, { { "a_algo", 1.0f }, { "b_algo", 2.0f } }), at(1.6, { { "a_algo", 3.0f } }),
                       at(1.7, { { "a_algo", 2.0f }, { "b_algo", 3.0f } }), at(1.85, { { "b_algo", 1.0f } }) },
                     2.0, kUsual });
    // Longer than a line at 96 kHz (4.1 s): the algorithms brought back have not been heard for
    // longer than their lines hold. Reverse at 2 s reads almost the whole line.
    list.push_back({ "brought-back-after-a-full-line",
                     { { "a_time", 1.0f }, { "a_reverse", 1.0f }, { "a_feedback", 0.6f }, { "b_algo", 3.0f },
                       { "b_time", 0.9f } },
                     { at(0.3, { { "a_algo", 1.0f }, { "b_algo", 5.0f } }), at(4.5, { { "b_algo", 3.0f } }),
                       at(4.6, { { "a_algo", 0.0f } }) },
                     5.2, kRate96 });

    // Slot switches and the master bypass.
    list.push_back({ "slot-switching",
                     { { "a_tail", 0.03f }, { "a_feedback", 0.7f }, { "a_time", 0.3f }, { "b_time", 0.4f } },
                     { at(0.25, { { "a_enable", 0.0f } }), at(0.45, { { "a_enable", 1.0f } }),
                       at(0.6, { { "a_enable", 0.0f }, { "b_enable", 0.0f } }), at(1.0, { { "a_algo", 5.0f } }),
                       at(1.3, { { "a_enable", 1.0f } }), at(1.35, { { "b_enable", 1.0f }, { "a_algo", 0.0f } }) },
                     1.6, kAll });
    // The algorithm of slot A changes at 0.5 s, while the bypass is on, and the processor comes
    // back at 1.0 s with the new one selected.
    list.push_back({ "bypass-with-spillover",
                     { { "a_feedback", 0.7f }, { "spill_tail_ms", 600.0f }, { "spill_fade_in", 60.0f } },
                     { at(0.3, { { "master_bypass", 1.0f } }), at(0.5, { { "a_algo", 4.0f } }),
                       at(1.0, { { "master_bypass", 0.0f } }), at(1.1, { { "b_algo", 0.0f } }) },
                     1.4, kAll });
    list.push_back({ "bypass-without-spillover",
                     { { "spillover", 0.0f }, { "a_feedback", 0.7f } },
                     { at(0.3, { { "master_bypass", 1.0f } }), at(0.5, { { "master_bypass", 0.0f } }),
                       at(0.6, { { "a_algo", 8.0f } }) },
                     0.9, kUsual });

    // The factory presets, recalled by program change, one by one and in a row.
    for (int p = 0; p < 5; ++p)
        list.push_back({ "preset-" + std::to_string(p), {}, { program(0.0, p) }, 0.8, kUsual });
    // Program 1 is recalled twice, after 0 and after 4, so it is entered from two different
    // preceding sounds.
    list.push_back({ "presets-in-a-row", {},
                     { program(0.0, 0), program(0.2, 1), program(0.4, 2), program(0.6, 3), program(0.8, 4),
                       program(1.1, 1) },
                     1.4, kAll });
    return list;
}

// Sets the values strictly in list order, which the overriding in operator+ relies on. render
// calls it before preparing the processor and then between blocks, never during one.
void apply(VexilAudioProcessor& p, const Settings& settings)
{
    for (const auto& [id, value] : settings)
        p.setParameterValue(id, value);
}
} // namespace

const std::vector<Scenario>& scenarios()
{
    // Built on the first call and kept until the program ends, so references into the list stay
    // valid. The knob sets above are globals that makeScenarios copies, so the first call must not
    // come from another file's static initialiser, which may run before they exist.
    static const std::vector<Scenario> list = makeScenarios();
    return list;
}

std::vector<std::vector<float>> render(const Scenario& scenario, const VariantInfo& variant)
{
    // Rounded, not truncated, so a product just below a whole number does not lose a frame: 0.6 s
    // at 44.1 kHz gives 26460.
    const int frames = (int) std::lround(scenario.seconds * variant.rate);
    const auto in = testSignal(variant.rate, frames);

    auto p = std::make_unique<VexilAudioProcessor>();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    p->setBusesLayout(layout);
    // Applied before prepareToPlay, so the processor is prepared with these values already set
    // instead of meeting them as changes during the first block.
    apply(*p, scenario.setup);
    p->prepareToPlay(variant.rate, variant.block);

    std::vector<std::vector<float>> out(2, std::vector<float>((std::size_t) frames));
    juce::AudioBuffer<float> buffer(2, variant.block);
    juce::MidiBuffer midi;
    // Index of the first step not yet applied. It only moves forward across blocks, so each step
    // acts once.
    std::size_t next = 0;
    for (int start = 0; start < frames; start += variant.block)
    {
        // Without this, a program change would still be in the buffer and be sent again with the
        // following block.
        midi.clear();
        // Applies every step due by this block's start and stops at the first that is not, so an
        // entry out of time order would hold back those after it. A step later than the start of
        // the last block is never applied.
        for (; next < scenario.steps.size() && scenario.steps[next].seconds * variant.rate <= start; ++next)
        {
            apply(*p, scenario.steps[next].set);
            // Parameters are set directly, whereas a program change travels as a MIDI event at the
            // first sample of the block and is handled inside processBlock.
            if (scenario.steps[next].program >= 0)
                midi.addEvent(juce::MidiMessage::programChange(1, scenario.steps[next].program), 0);
        }
        // The last block is usually shorter: 26460 frames in blocks of 512 leave 348 after 51 full
        // ones.
        const int n = std::min(variant.block, frames - start);
        // The last argument keeps the existing allocation when the buffer shrinks. Old contents
        // need not survive, as both channels are overwritten next.
        buffer.setSize(2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom(ch, 0, in[(std::size_t) ch].data() + start, n);
        // Works in place: the buffer holds the input before the call and the output after it.
        p->processBlock(buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            std::copy(buffer.getReadPointer(ch), buffer.getReadPointer(ch) + n, out[(std::size_t) ch].begin() + start);
    }
    return out;
}

Summary summarise(const std::vector<std::vector<float>>& out)
{
    Summary s;
    // FNV-1a over the bits of every sample, left and right interleaved.
    std::uint64_t h = 0xcbf29ce484222325ull;
    // Expects two channels of equal length; only the left one's size is read.
    const std::size_t frames = out[0].size();
    for (std::size_t i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
        {
            std::uint32_t bits;
            // Copies the bit pattern, so the hash notices differences that a comparison of values
            // would miss, such as 0.0 against -0.0.
            std::memcpy(&bits, &out[(std::size_t) ch][i], sizeof bits);
            for (int b = 0; b < 4; ++b)
            {
                // Takes the lowest byte first by shifting, so the result does not depend on the
                // machine's byte order.
                h ^= (bits >> (8 * b)) & 0xffu;
                h *= 0x100000001b3ull;
            }
        }
    s.hash = h;

    for (int ch = 0; ch < 2; ++ch)
        for (int seg = 0; seg < kSegments; ++seg)
        {
            // Multiplying before dividing spreads the remainder and lets each segment end where
            // the next begins. For 26460 frames the first bounds are 0, 3307 and 6615, so no frame
            // is skipped or counted twice.
            const std::size_t begin = frames * (std::size_t) seg / kSegments;
            const std::size_t end = frames * (std::size_t) (seg + 1) / kSegments;
            double sum = 0.0;
            for (std::size_t i = begin; i < end; ++i)
                sum += std::fabs(out[(std::size_t) ch][i]);
            // With fewer than eight frames some segments are empty; they store 0 instead of
            // dividing by zero or reading past the end.
            s.meanMagnitude[ch][seg] = end > begin ? (float) (sum / (double) (end - begin)) : 0.0f;
            // A sample off the block grid, so that every segment looks at a different block phase.
            s.sample[ch][seg] = end > begin ? out[(std::size_t) ch][begin + (end - begin) * 37 / 101] : 0.0f;
        }
    return s;
}

std::string toEntry(const std::string& key, const Summary& s)
{
    std::string line = "{ \"" + key + "\", 0x";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%016" PRIx64, s.hash);
    line += buffer;
    line += "ull, {";
    const auto add = [&](float v) {
        // Nine significant digits are enough to get the identical float back when the printed
        // number is compiled.
        std::snprintf(buffer, sizeof buffer, "%.9g", (double) v);
        // A whole number prints without a point or exponent, and 0f is not a valid literal. So 0
        // becomes 0.0f, while 0.5 becomes 0.5f and 1e-05 becomes 1e-05f.
        const bool plain = std::strpbrk(buffer, ".e") == nullptr;
        line += " ";
        line += buffer;
        line += plain ? ".0f," : "f,";
    };
    // The order must match Entry::values: eight left means, eight right means, then the samples
    // likewise, 32 numbers in all.
    for (int ch = 0; ch < 2; ++ch)
        for (float v : s.meanMagnitude[ch])
            add(v);
    for (int ch = 0; ch < 2; ++ch)
        for (float v : s.sample[ch])
            add(v);
    line += " } },";
    return line;
}

} // namespace vexiltest::reference
