#pragma once

// Parameter IDs as hosts, presets and the MIDI map know them. Slot parameters are the prefix
// "a_" or "b_" followed by a suffix, in host order.
namespace vexildelay::ParamIds
{

inline constexpr int kNumSlotParams = 32;
inline constexpr int kNumGlobalParams = 7;
// Each slot's tempo sync comes after the globals, so that every parameter made before it keeps
// its index, and with it its place in hosts' automation and its LV2 port.
inline constexpr int kFirstSyncParam = 2 * kNumSlotParams + kNumGlobalParams;
inline constexpr int kNumParams = kFirstSyncParam + 2;

enum SlotParam
{
    enable, algo, time, subdiv, feedback, modRate, modDepth, wet, dry, tone, lowcut, highcut, tail,
    pan, pingpong, reverse, duck, pitch, density, pattern, sweep, saturation, subdivB, feedbackB,
    delayMix, filter, output, octEnable, octMode, octLevel, octDry, octFeedback
};

inline constexpr const char* kSlotSuffixes[kNumSlotParams] = {
    "enable", "algo", "time", "subdiv", "feedback", "mod_rate", "mod_depth", "wet", "dry", "tone",
    "lowcut", "highcut", "tail", "pan", "pingpong", "reverse", "duck", "pitch", "density", "pattern",
    "sweep", "saturation", "subdiv_b", "feedback_b", "delay_mix", "filter", "output", "oct_enable",
    "oct_mode", "oct_level", "oct_dry", "oct_feedback"
};

enum GlobalParam
{
    routing, spillover, spillFadeIn, spillTailMs, midiChannel, masterBypass, masterLevel
};

inline constexpr const char* kGlobalIds[kNumGlobalParams] = {
    "routing", "spillover", "spill_fade_in", "spill_tail_ms", "midi_channel", "master_bypass", "master_level"
};

inline constexpr const char* kSlotPrefixes[2] = { "a_", "b_" };

// Host-order index of slot `slot`'s (0 A, 1 B) tempo sync switch, and its ID.
constexpr int syncIndex(int slot) { return kFirstSyncParam + slot; }
inline constexpr const char* kSyncIds[2] = { "a_sync", "b_sync" };

} // namespace vexildelay::ParamIds
