#pragma once

#include <cmath>

namespace vexildelay
{

// Tempo sync: what the subdivision names mean as note values, in quarter notes. Only "1/16."
// differs from kSubdivMult, whose 0.1875 stays the unsynced time's multiplier; synced, it is the
// dotted sixteenth its name says.
inline constexpr float kNoteValueMult[10] = { 2.0f, 1.5f, 1.0f, 0.75f, 0.6666667f,
                                              0.5f, 0.3333333f, 0.25f, 0.375f, 0.1666667f };

// One quarter note at `bpm` beats per minute, in ms; 0 when `bpm` is no tempo (zero, negative,
// not a number), so that the time knob keeps the time.
inline float QuarterNoteMs(double bpm)
{
    return std::isfinite(bpm) && bpm > 0.0 ? static_cast<float>(60000.0 / bpm) : 0.0f;
}

} // namespace vexildelay
