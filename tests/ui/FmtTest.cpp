/*
 * Checks the functions that turn a control's value into its read-out text, using one table of
 * inputs and exact expected strings. A single test walks the table and calls each row's function
 * through a pointer, so a new case needs only a new row. No panel or processor is involved.
 */
#include <gtest/gtest.h>

#include "ui/Fmt.h"

namespace
{
// One call and the exact text it must return, including the unit and the number of decimals.
struct Case
{
    // Used only in the failure message; the function that runs is the pointer below, so the two
    // must name the same formatter.
    const char* formatter;
    // A plain function pointer, so a formatter must take one float and return a juce::String to
    // fit in the table.
    juce::String (*format)(float);
    // Mostly a knob position from 0 to 1, but db takes a linear gain and bpm a tempo. Some rows go
    // outside the range on purpose: a delay time of -1 reads like 0.
    float value;
    const char* expected;
};

// Each read-out against the value-to-unit mapping the engine applies; the ends of every range,
// the points where the unit changes, and the rounding ties.
const Case kCases[] = {
    { "pct", Fmt::pct, 0.0f, "0%" },
    { "pct", Fmt::pct, 0.455f, "46%" },
    { "pct", Fmt::pct, 1.0f, "100%" },
    { "modRateHz", Fmt::modRateHz, 0.0f, "0.05 Hz" },
    { "modRateHz", Fmt::modRateHz, 1.0f, "8.00 Hz" },
    { "modRateHz", Fmt::modRateHz, 0.25f, "0.18 Hz" },
    { "modRateHz", Fmt::modRateHz, 2.0f, "8.00 Hz" },
    { "lowCut", Fmt::lowCut, 0.0f, "20 Hz" },
    { "lowCut", Fmt::lowCut, 0.5f, "141 Hz" },
    { "lowCut", Fmt::lowCut, 1.0f, "1.0 kHz" },
    { "highCut", Fmt::highCut, 0.0f, "20.0 kHz" },
    { "highCut", Fmt::highCut, 0.5f, "3.2 kHz" },
    { "highCut", Fmt::highCut, 0.9f, "723 Hz" },
    { "highCut", Fmt::highCut, 1.0f, "500 Hz" },
    { "pan", Fmt::pan, 0.5f, "C" },
    { "pan", Fmt::pan, 0.0f, "L100" },
    { "pan", Fmt::pan, 1.0f, "R100" },
    { "pan", Fmt::pan, 0.25f, "L50" },
    { "heads", Fmt::heads, 0.005f, "A ONLY" },
    { "heads", Fmt::heads, 0.995f, "B ONLY" },
    { "heads", Fmt::heads, 0.49f, "A | B" },
    { "heads", Fmt::heads, 0.25f, "A + 50%" },
    { "heads", Fmt::heads, 0.75f, "B + 50%" },
    { "outputTrim", Fmt::outputTrim, 0.667f, "0 dB" },
    { "outputTrim", Fmt::outputTrim, 1.0f, "+12 dB" },
    { "outputTrim", Fmt::outputTrim, 0.0f, "-24 dB" },
    { "pitchSt", Fmt::pitchSt, 0.5f, "0 st" },
    { "pitchSt", Fmt::pitchSt, 1.0f, "+12 st" },
    { "pitchSt", Fmt::pitchSt, 0.0f, "-12 st" },
    { "density", Fmt::density, 0.0f, "1" },
    { "density", Fmt::density, 0.5f, "3" },   // 1.5 rounds to 2 (ties to even)
    { "density", Fmt::density, 1.0f, "4" },
    { "pattern", Fmt::pattern, 0.0f, "EVEN" },
    { "pattern", Fmt::pattern, 0.3f, "CASCADE" },
    { "pattern", Fmt::pattern, 0.7f, "GALLOP" },
    { "pattern", Fmt::pattern, 1.0f, "TRIPLET" },
    { "pattern", Fmt::pattern, 1.5f, "TRIPLET" },
    { "sweep", Fmt::sweep, 0.0f, "Off" },
    { "sweep", Fmt::sweep, 0.5f, "1.0 oct" },
    { "duck", Fmt::duck, 0.004f, "Off" },
    { "duck", Fmt::duck, 0.3f, "30%" },
    { "grainSize", Fmt::grainSize, 0.0f, "20 ms" },
    { "grainSize", Fmt::grainSize, 1.0f, "500 ms" },
    { "taps", Fmt::taps, 0.0f, "1" },
    { "taps", Fmt::taps, 0.5f, "2" },         // 2.5 rounds to 2 (ties to even)
    { "taps", Fmt::taps, 1.0f, "4" },
    { "bandFreq", Fmt::bandFreq, 0.0f, "100 Hz" },
    { "bandFreq", Fmt::bandFreq, 0.5f, "707 Hz" },
    { "bandFreq", Fmt::bandFreq, 1.0f, "5.0 kHz" },
    { "lofiBits", Fmt::lofiBits, 0.0f, "16 bits" },
    { "lofiBits", Fmt::lofiBits, 1.0f, "4 bits" },
    { "lofiRate", Fmt::lofiRate, 0.0f, "48.0 kHz" },
    { "lofiRate", Fmt::lofiRate, 1.0f, "2.0 kHz" },
    { "swellAttack", Fmt::swellAttack, 0.0f, "10 ms" },
    { "swellAttack", Fmt::swellAttack, 1.0f, "2.0 s" },
    { "delayTime", Fmt::delayTime, 0.35f, "100 ms" },
    { "delayTime", Fmt::delayTime, 0.0f, "20 ms" },
    { "delayTime", Fmt::delayTime, 0.9f, "1.26 s" },
    { "delayTime", Fmt::delayTime, 1.0f, "2.00 s" },
    { "delayTime", Fmt::delayTime, -1.0f, "20 ms" },
    { "db", Fmt::db, 1.0f, "+0.0 dB" },
    { "db", Fmt::db, 2.0f, "+6.0 dB" },
    { "db", Fmt::db, 0.5f, "-6.0 dB" },
    { "db", Fmt::db, 0.0f, "-inf dB" },
    { "db", Fmt::db, 0.0002f, "-60.0 dB" },
    { "bpm", Fmt::bpm, 120.0f, "120 BPM" },
    { "bpm", Fmt::bpm, 97.5f, "97.5 BPM" },
    { "bpm", Fmt::bpm, 128.04f, "128 BPM" },
    { "bpm", Fmt::bpm, 89.96f, "90 BPM" },
    { "bpm", Fmt::bpm, 133.333f, "133.3 BPM" },
};
} // namespace

// Several expected values follow an exponential curve between the ends: the low cut at 0.5 is 20 x
// 50^0.5, about 141 Hz, and the delay time at 0.9 is 20 x 100^0.9, about 1262 ms, shown as 1.26 s.
// Gains near silence stop at a floor: 0.0002 is about -74 dB but reads -60.0 dB, and only zero
// reads -inf. A tempo loses its decimal when it rounds to a whole number, so 89.96 reads 90.
TEST(Fmt, ReadOutsMatchTheEngineMappings)
{
    // EXPECT_EQ does not stop the loop, so one run reports each row that fails, with its function
    // and value.
    for (const auto& c : kCases)
        EXPECT_EQ(c.format(c.value), juce::String(c.expected)) << "Fmt::" << c.formatter << "(" << c.value << ")";
}
