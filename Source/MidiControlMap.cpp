// The foot-controller map: control changes set parameters, program changes recall presets.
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

void VexilAudioProcessor::processMidiMessage(const juce::MidiMessage& message)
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
    for (const auto& target : kControllerMap)
    {
        if (target.controller != controller)
            continue;
        const float normalised = target.isSwitch ? (value >= 64 ? 1.0f : 0.0f) : (float) value / 127.0f;
        handOff.setNormalised(target.parameter, normalised);
        return;
    }
}
