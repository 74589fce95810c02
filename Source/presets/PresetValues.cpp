/*
 * Converts preset records to flat float arrays, and engine records back from them. toPresetValues
 * runs toSlotValues once per engine, lays the two results end to end and appends the preset-wide
 * values and the sync switches. Sync is not part of a slot array in either direction.
 */
#include "PresetValues.h"

#include <algorithm>

namespace vexildelay
{

SlotValues toSlotValues(const EnginePresetData& e)
{
    using namespace ParamIds;
    const auto flag = [](bool on) { return on ? 1.0f : 0.0f; };

    // Starts at zero, so a slot parameter without a line below would be recalled as 0.
    SlotValues v {};
    v[enable] = flag(e.enabled);
    v[algo] = (float) e.algo;
    v[time] = e.time;
    v[subdiv] = (float) e.subdiv;
    v[feedback] = e.feedback;
    v[modRate] = e.mod_rate;
    v[modDepth] = e.mod_depth;
    v[wet] = e.wet;
    v[dry] = e.dry;
    v[tone] = e.tone;
    v[lowcut] = e.lowcut;
    v[highcut] = e.highcut;
    v[tail] = e.tail;
    v[pan] = e.pan;
    v[pingpong] = flag(e.pingpong);
    v[reverse] = flag(e.reverse);
    v[duck] = e.duck;
    v[pitch] = e.pitch;
    v[density] = e.density;
    v[pattern] = e.pattern;
    v[sweep] = e.sweep;
    v[saturation] = e.saturation;
    v[subdivB] = (float) e.subdiv_b;
    v[feedbackB] = e.feedback_b;
    v[delayMix] = e.delay_mix;
    v[filter] = e.filter;
    v[output] = e.output;
    v[octEnable] = flag(e.octEnabled);
    v[octMode] = (float) e.octMode;
    v[octLevel] = e.octLevel;
    v[octDry] = e.octDry;
    v[octFeedback] = e.octFeedback;
    return v;
}

EnginePresetData fromSlotValues(const SlotValues& v)
{
    using namespace ParamIds;
    const auto on = [&v](SlotParam p) { return v[p] > 0.5f; };
    // Truncates: 2.9 gives 2, while the whole numbers toSlotValues writes come back unchanged.
    const auto index = [&v](SlotParam p) { return (int) v[p]; };

    // `sync` keeps the record's default here; captureCurrent fills it in afterwards from its own
    // parameter.
    EnginePresetData e;
    e.enabled = on(enable);
    e.algo = index(algo);
    e.time = v[time];
    e.subdiv = index(subdiv);
    e.feedback = v[feedback];
    e.mod_rate = v[modRate];
    e.mod_depth = v[modDepth];
    e.wet = v[wet];
    e.dry = v[dry];
    e.tone = v[tone];
    e.lowcut = v[lowcut];
    e.highcut = v[highcut];
    e.tail = v[tail];
    e.pan = v[pan];
    e.pingpong = on(pingpong);
    e.reverse = on(reverse);
    e.duck = v[duck];
    e.pitch = v[pitch];
    e.density = v[density];
    e.pattern = v[pattern];
    e.sweep = v[sweep];
    e.saturation = v[saturation];
    e.subdiv_b = index(subdivB);
    e.feedback_b = v[feedbackB];
    e.delay_mix = v[delayMix];
    e.filter = v[filter];
    e.output = v[output];
    e.octEnabled = on(octEnable);
    e.octMode = index(octMode);
    e.octLevel = v[octLevel];
    e.octDry = v[octDry];
    e.octFeedback = v[octFeedback];
    return e;
}

PresetValues toPresetValues(const PresetData& preset)
{
    constexpr int n = ParamIds::kNumSlotParams;
    PresetValues values;
    const auto a = toSlotValues(preset.engineA);
    const auto b = toSlotValues(preset.engineB);
    // The order must match presetParameterIndex, which maps each position to its parameter. With
    // 32 slot parameters, engine B starts at 32, routing is at 64, spillover at 65 and master
    // level at 66.
    std::copy(a.begin(), a.end(), values.plain.begin());
    std::copy(b.begin(), b.end(), values.plain.begin() + n);
    values.plain[2 * n] = (float) preset.routing;
    values.plain[2 * n + 1] = preset.spillover ? 1.0f : 0.0f;
    values.plain[2 * n + 2] = preset.masterLevel;
    // Positions 67 and 68, after everything else, so the first 67 keep their places.
    // PresetSourceState saves those as one attribute and sync as another, and moving either would
    // make it misread saved states.
    values.plain[kNumPresetParamsBeforeSync] = preset.engineA.sync ? 1.0f : 0.0f;
    values.plain[kNumPresetParamsBeforeSync + 1] = preset.engineB.sync ? 1.0f : 0.0f;
    return values;
}

} // namespace vexildelay
