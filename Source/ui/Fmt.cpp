/*
 * Turns a control's plain value, mostly 0..1, into the short text shown beside it. A formatter
 * scales the value to its unit, often as low * ratio^v so that equal turns give equal ratios, then
 * rounds and appends the unit. Nothing is kept between calls, so they may come in any order. Those
 * that go through clamped() hold stray input at the ends of the range; pct, pan, outputTrim and
 * sweep print what they are given.
 */
#include "Fmt.h"

#include <cmath>

namespace
{
double clamped(float v)
{
    return juce::jlimit(0.0, 1.0, (double) v);
}

// Only positive numbers need an explicit sign; negative ones carry their own.
juce::String signedInt(int n)
{
    return (n > 0 ? "+" : "") + juce::String(n);
}

juce::String hzOrKhz(double hz)
{
    if (hz < 1000.0)
        return juce::String(juce::roundToInt(hz)) + " Hz";
    return juce::String(hz / 1000.0, 1) + " kHz";
}
} // namespace

juce::String Fmt::pct(float v)
{
    return juce::String(juce::roundToInt(100.0 * v)) + "%";
}

juce::String Fmt::modRateHz(float v)
{
    return juce::String(0.05 * std::pow(160.0, clamped(v)), 2) + " Hz";
}

juce::String Fmt::lowCut(float v)
{
    // The clamp keeps the result from passing 1000, so the top end can use a fixed text: 0.5 gives
    // 20 * 7.07, or "141 Hz", and 1 gives "1.0 kHz".
    const double hz = 20.0 * std::pow(50.0, clamped(v));
    return hz < 1000.0 ? juce::String(juce::roundToInt(hz)) + " Hz" : juce::String("1.0 kHz");
}

juce::String Fmt::highCut(float v)
{
    // The ratio is below 1, so the frequency falls as the knob rises: 0.5 gives "3.2 kHz", 1 gives
    // "500 Hz".
    return hzOrKhz(20000.0 * std::pow(0.025, clamped(v)));
}

juce::String Fmt::pan(float v)
{
    const int n = juce::roundToInt((v - 0.5) * 200.0);
    if (n == 0)
        return "C";
    return n < 0 ? "L" + juce::String(-n) : "R" + juce::String(n);
}

juce::String Fmt::heads(float v)
{
    // The ends and the centre band are tested before the sides, which would otherwise claim them.
    // The percentage is twice the distance from the nearer end: 0.25 reads "A + 50%" and 0.75 "B +
    // 50%".
    if (v <= 0.01f)
        return "A ONLY";
    if (v >= 0.99f)
        return "B ONLY";
    if (std::abs(v - 0.5f) < 0.02f)
        return "A | B";
    if (v < 0.5f)
        return "A + " + juce::String(juce::roundToInt(200.0 * v)) + "%";
    return "B + " + juce::String(juce::roundToInt(200.0 * (1.0 - v))) + "%";
}

juce::String Fmt::outputTrim(float v)
{
    return signedInt(juce::roundToInt(36.0 * v) - 24) + " dB";
}

juce::String Fmt::pitchSt(float v)
{
    const int semitones = juce::roundToInt(24.0 * clamped(v)) - 12;
    return semitones == 0 ? juce::String("0 st") : signedInt(semitones) + " st";
}

juce::String Fmt::density(float v)
{
    return juce::String(juce::roundToInt(3.0 * clamped(v)) + 1);
}

juce::String Fmt::pattern(float v)
{
    static const char* const names[] = { "EVEN", "CASCADE", "GALLOP", "TRIPLET" };
    // The clamp is on the index, so no input can read past the table; 0.4 gives 1.2, rounded to 1,
    // "CASCADE".
    return names[juce::jlimit(0, 3, juce::roundToInt(3.0 * v))];
}

juce::String Fmt::sweep(float v)
{
    return v <= 0.005f ? juce::String("Off") : juce::String(2.0 * v, 1) + " oct";
}

juce::String Fmt::duck(float v)
{
    return v <= 0.005f ? juce::String("Off") : pct(v);
}

juce::String Fmt::grainSize(float v)
{
    return juce::String(juce::roundToInt(20.0 * std::pow(25.0, clamped(v)))) + " ms";
}

juce::String Fmt::taps(float v)
{
    return juce::String(juce::roundToInt(3.0 * clamped(v) + 1.0));
}

juce::String Fmt::bandFreq(float v)
{
    return hzOrKhz(100.0 * std::pow(50.0, clamped(v)));
}

juce::String Fmt::lofiBits(float v)
{
    return juce::String(juce::roundToInt(16.0 - 12.0 * clamped(v))) + " bits";
}

juce::String Fmt::lofiRate(float v)
{
    return juce::String(48.0 * std::pow(1.0 / 24.0, clamped(v)), 1) + " kHz";
}

juce::String Fmt::swellAttack(float v)
{
    const double ms = 10.0 * std::pow(200.0, clamped(v));
    return ms < 1000.0 ? juce::String(juce::roundToInt(ms)) + " ms" : juce::String(ms / 1000.0, 1) + " s";
}

juce::String Fmt::delayTime(float v)
{
    const double ms = 20.0 * std::pow(100.0, clamped(v));
    return ms < 1000.0 ? juce::String(juce::roundToInt(ms)) + " ms" : juce::String(ms / 1000.0, 2) + " s";
}

juce::String Fmt::db(float gain)
{
    // Silence is answered before the logarithm, which has no finite value at zero. Unity reads
    // "+0.0 dB", and 0.5 reads "-6.0 dB".
    if (gain <= 0.0001f)
        return "-inf dB";
    const double d = juce::jmax(20.0 * std::log10((double) gain), -60.0);
    return (d >= 0.0 ? "+" : "") + juce::String(d, 1) + " dB";
}

juce::String Fmt::bpm(float tempo)
{
    // Hosts run at fractional tempi too; one decimal tells them apart, a whole tempo shows none.
    const double tenths = std::round((double) tempo * 10.0);
    // Testing the rounded tenths decides the decimals: 120.04 becomes 1200 and shows none, 97.53
    // becomes 975 and shows one.
    const bool whole = std::fmod(tenths, 10.0) == 0.0;
    return juce::String(tenths / 10.0, whole ? 0 : 1) + " BPM";
}
