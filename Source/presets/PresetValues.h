#pragma once

#include <array>

#include "../ParameterIds.h"
#include "PresetData.h"

namespace vexildelay
{

// A preset as the parameters see it: the plain value of every parameter a preset covers, in
// the order they are written (slot A's 32, slot B's 32, then routing, spillover and master
// level, then each slot's tempo sync). Plain numbers only, so a recall can copy and apply it on
// the audio thread. The first 67 are what a preset held before tempo sync.
inline constexpr int kNumPresetParamsBeforeSync = 2 * ParamIds::kNumSlotParams + 3;
inline constexpr int kNumPresetParams = kNumPresetParamsBeforeSync + 2;

using SlotValues = std::array<float, ParamIds::kNumSlotParams>;

struct PresetValues
{
    std::array<float, kNumPresetParams> plain {};
};

// The host-order index (ParamIds) of the parameter that write `i` of a preset goes to.
constexpr int presetParameterIndex(int i)
{
    constexpr int slots = 2 * ParamIds::kNumSlotParams;
    constexpr ParamIds::GlobalParam globals[] = { ParamIds::routing, ParamIds::spillover, ParamIds::masterLevel };
    if (i < slots)
        return i;
    if (i < kNumPresetParamsBeforeSync)
        return slots + globals[i - slots];
    return ParamIds::syncIndex(i - kNumPresetParamsBeforeSync);
}

// One slot's record as plain values in ParamIds::SlotParam order: switches as 1 or 0,
// choice indices as whole numbers.
SlotValues toSlotValues(const EnginePresetData& engine);

// The reverse: a switch is on above 0.5, a choice index is truncated toward zero.
EnginePresetData fromSlotValues(const SlotValues& values);

PresetValues toPresetValues(const PresetData& preset);

} // namespace vexildelay
