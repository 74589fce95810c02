#pragma once

// The colour family a control is drawn in. Stored as an int under the component property "tone";
// the values are part of that contract, so their order must not change.
enum class Tone : int
{
    engineA = 0,
    engineB = 1,
    gold = 2,
    muted = 3
};
