// The foot-controller map: control changes set parameters or tap the tempo, program changes
// recall presets.
// Runs on the audio thread for every event of a block, before the block's parameters reach the
// engine, so a change is heard from the first sample of that block. It only stores values; the
// host and the editor hear of them from the message thread (ParameterHandOff).

#include "PluginProcessor.h"

using namespace vexildelay;

namespace
{
constexpr int slotA(ParamIds::SlotParam p) { return p; }
constexpr int slotB(ParamIds::SlotParam p) { return ParamIds::kNumSlotParams + p; }
constexpr int global(ParamIds::GlobalParam p) { return 2 * ParamIds::kNumSlotParams + p; }

struct ControllerTarget
{
    int controller;
    int parameter; // host-order index
    bool isSwitch; // off below 64, on from 64; otherwise the value / 127 as the normalised value
};

constexpr ControllerTarget kControllerMap[] = {
    { 7, global(ParamIds::masterLevel), false },
    { 14, slotA(ParamIds::time), false },
    { 15, slotA(ParamIds::feedback), false },
    { 16, slotA(ParamIds::tone), false },
    { 17, slotA(ParamIds::wet), false },
    { 18, slotB(ParamIds::time), false },
    { 19, slotB(ParamIds::feedback), false },
    { 20, slotB(ParamIds::tone), false },
    { 21, slotB(ParamIds::wet), false },
    { 22, slotA(ParamIds::dry), false },
    { 23, slotB(ParamIds::dry), false },
    { 102, slotA(ParamIds::enable), true },
    { 103, slotB(ParamIds::enable), true },
    { 104, global(ParamIds::masterBypass), true },
    { 105, global(ParamIds::routing), true },
    { 106, global(ParamIds::spillover), true },
};
} // namespace

void VexilAudioProcessor::processMidiMessage(const juce::MidiMessage& message, int sampleInBlock)
{
    // 0 is omni; 1..16 accept only that channel.
    const int selectedChannel = (int) (rawGlobal(ParamIds::midiChannel) + 0.5f);
    if (selectedChannel >= 1 && message.getChannel() != selectedChannel)
        return;

    if (message.isProgramChange())
    {
        loadPresetByIndex(message.getProgramChangeNumber());
        return;
    }

    if (! message.isController())
        return;

    const int controller = message.getControllerNumber();
    const int value = message.getControllerValue();
    if (controller == kTapController)
    {
        // A momentary footswitch presses at 127 and lets go at 0: only the press is a tap.
        if (value >= 64)
            tapFromMidi(sampleInBlock);
        return;
    }
    for (const auto& target : kControllerMap)
    {
        if (target.controller != controller)
            continue;
        const float normalised = target.isSwitch ? (value >= 64 ? 1.0f : 0.0f) : (float) value / 127.0f;
        handOff.setNormalised(target.parameter, normalised);
        return;
    }
}

void VexilAudioProcessor::tapFromMidi(int sampleInBlock)
{
    // Timed by the sample the event falls on, so a tap is as steady as the audio clock however
    // the host groups events into blocks.
    if (streamRate <= 0.0)
        return;
    const auto time = midiTaps.tap(1000.0 * (double) (blockStart + sampleInBlock) / streamRate);
    if (! time)
        return;

    // Both slots, as the tap pad sets them; a slot synced to the host's tempo keeps following it.
    const float v = timeValueForMs(*time);
    handOff.setPlain(slotA(ParamIds::time), v);
    handOff.setPlain(slotB(ParamIds::time), v);
}
