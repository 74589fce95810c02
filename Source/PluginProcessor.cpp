#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "StateBlobCheck.h"
#include "dsp/TempoSync.h"
#include "presets/PresetFolder.h"
#include "presets/PresetManager.h"
#include "presets/PresetSourceState.h"
#include "ui/VexilAudioProcessorEditor.h"

using namespace vexildelay;

VexilAudioProcessor::VexilAudioProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      apvts(*this, nullptr, "Parameters", createParameterLayout())
{
    const auto cache = [this](int index, const juce::String& id) {
        rawValues[(size_t) index] = apvts.getRawParameterValue(id);
        parameters[(size_t) index] = apvts.getParameter(id);
    };
    for (int slot = 0; slot < 2; ++slot)
        for (int p = 0; p < ParamIds::kNumSlotParams; ++p)
            cache(slot * ParamIds::kNumSlotParams + p, juce::String(ParamIds::kSlotPrefixes[slot]) + ParamIds::kSlotSuffixes[p]);

    for (int g = 0; g < ParamIds::kNumGlobalParams; ++g)
        cache(2 * ParamIds::kNumSlotParams + g, ParamIds::kGlobalIds[g]);
    for (int slot = 0; slot < 2; ++slot)
        cache(ParamIds::syncIndex(slot), ParamIds::kSyncIds[slot]);

    jassert(std::find(rawValues.begin(), rawValues.end(), nullptr) == rawValues.end());
    jassert(std::find(parameters.begin(), parameters.end(), nullptr) == parameters.end());
    for (size_t i = 0; i < parameters.size(); ++i)
        defaultValues[i] = parameters[i]->convertFrom0to1(parameters[i]->getDefaultValue());
    sourceValues = currentPresetValues();
    // The preset library scans the folder on its own thread: a slow or stalled folder never
    // holds up a host creating the plug-in.
}

VexilAudioProcessor::~VexilAudioProcessor() = default;

void VexilAudioProcessor::prepareToPlay(double sampleRate, int)
{
    // The slots re-push their stored settings when initialised; hand them the current ones first,
    // so a fresh instance starts at its set delay time instead of gliding there from the
    // record defaults during its first block.
    updateEngineParams();
    engine.Init((float) sampleRate);
    streamRate = sampleRate;
    blockStart = 0;
    midiTaps = {};
    presetLibrary->requestRescan();   // never waits for the folder
}

void VexilAudioProcessor::releaseResources() {}

bool VexilAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    // Mono to mono, stereo to stereo, and a mono track into the stereo image.
    return in == out || (in == juce::AudioChannelSet::mono() && out == juce::AudioChannelSet::stereo());
}

SlotParams VexilAudioProcessor::readSlotParams(int slot) const
{
    using S = ParamIds::SlotParam;
    const auto value = [this, slot](S p) { return playedSlot(slot, p); };
    const auto index = [&value](S p) { return (int) (value(p) + 0.5f); };
    const auto on = [&value](S p) { return value(p) > 0.5f; };

    SlotParams s;
    s.algo = index(S::algo);
    s.time = value(S::time);
    s.subdiv = index(S::subdiv);
    s.feedback = value(S::feedback);
    s.modRate = value(S::modRate);
    s.modDepth = value(S::modDepth);
    s.wet = value(S::wet);
    s.dry = value(S::dry);
    s.tone = value(S::tone);
    s.lowCut = value(S::lowcut);
    s.highCut = value(S::highcut);
    s.tail = value(S::tail);
    s.pan = value(S::pan);
    s.enabled = on(S::enable);
    s.pingPong = on(S::pingpong);
    s.reverse = on(S::reverse);
    s.duck = value(S::duck);
    s.pitch = value(S::pitch);
    s.density = value(S::density);
    s.pattern = value(S::pattern);
    s.sweep = value(S::sweep);
    s.saturation = value(S::saturation);
    s.subdivB = index(S::subdivB);
    s.feedbackB = value(S::feedbackB);
    s.delayMix = value(S::delayMix);
    s.filter = value(S::filter);
    s.output = value(S::output);
    s.octEnabled = on(S::octEnable);
    s.octMode = index(S::octMode);
    s.octLevel = value(S::octLevel);
    s.octDry = value(S::octDry);
    s.octFeedback = value(S::octFeedback);
    s.sync = played(ParamIds::syncIndex(slot)) > 0.5f;
    // Only a synced slot hears the tempo, so a tempo change leaves an unsynced slot's settings as they were.
    s.hostBpm = s.sync ? getHostTempo() : 0.0f;
    return s;
}

namespace
{
// Beyond what any host's tempo control offers. A tempo outside (0, kMaxHostTempo], or no number,
// is a broken report: the slots keep the last real tempo rather than a time nobody set.
constexpr double kMaxHostTempo = 1000.0;

bool isPlayableTempo(double bpm)
{
    return QuarterNoteMs(bpm) > 0.0f && bpm <= kMaxHostTempo;
}
} // namespace

bool VexilAudioProcessor::isSyncedTimeAtLongest(int slot) const
{
    // The delay lines' longest time; a hair of tolerance keeps a note value that is exactly the
    // longest time (a quarter and a half at 45 BPM) from reading as beyond it.
    constexpr float kLongestTimeMs = 2000.0f * 1.00001f;
    const auto value = [this](int index) { return playable(index, raw(index)); };
    if (value(ParamIds::syncIndex(slot)) <= 0.5f)
        return false;
    const int subdiv = std::clamp((int) (value(slot * ParamIds::kNumSlotParams + ParamIds::subdiv) + 0.5f), 0, 9);
    return QuarterNoteMs(getHostTempo()) * kNoteValueMult[subdiv] > kLongestTimeMs;
}

void VexilAudioProcessor::followHostTempo()
{
    auto* head = getPlayHead();
    if (head == nullptr)
        return;
    if (const auto position = head->getPosition())
        if (const auto bpm = position->getBpm(); bpm.hasValue() && isPlayableTempo(*bpm))
            hostTempo.store((float) *bpm, std::memory_order_relaxed);
}

void VexilAudioProcessor::updateEngineParams()
{
    using G = ParamIds::GlobalParam;
    readBlockValues();
    engine.SetSpillover(playedGlobal(G::spillover) > 0.5f, playedGlobal(G::spillFadeIn), playedGlobal(G::spillTailMs));
    engine.routing = (int) (playedGlobal(G::routing) + 0.5f) == 1 ? 1 : 0;
    engine.masterBypass = playedGlobal(G::masterBypass) > 0.5f;
    engine.masterLevel = playedGlobal(G::masterLevel);
    engine.SlotA().UpdateParams(readSlotParams(0));
    engine.SlotB().UpdateParams(readSlotParams(1));
}

void VexilAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const int numInputs = getTotalNumInputChannels();
    const int numOutputs = getTotalNumOutputChannels();
    const int numSamples = buffer.getNumSamples();
    for (int ch = numInputs; ch < numOutputs; ++ch)
        buffer.clear(ch, 0, numSamples);

    // Every event acts before the block's audio, whatever its sample position. Only channel
    // messages (three bytes at most) can match the map; a longer SysEx message would allocate
    // as a juce::MidiMessage, so it is skipped unread.
    for (const auto event : midi)
        if (event.numBytes > 0 && event.numBytes <= 3)
            processMidiMessage(event.getMessage(), event.samplePosition);

    followHostTempo();
    updateEngineParams();
    blockStart += numSamples;

    const int numChannels = buffer.getNumChannels();
    if (numChannels == 0)
        return;

    float* left = buffer.getWritePointer(0);
    float* right = (numChannels > 1) ? buffer.getWritePointer(1) : nullptr;
    const bool stereoIn = numInputs >= 2 && right != nullptr;
    // A mono input feeds both sides; into a stereo output its ping-pong starts on the left.
    engine.SetMonoSource(! stereoIn && right != nullptr && numOutputs >= 2);

    for (int n = 0; n < numSamples; ++n)
    {
        const float inL = left[n];
        const float inR = stereoIn ? right[n] : inL;
        float outL = 0.0f, outR = 0.0f;
        engine.Process(inL, inR, outL, outR);
        left[n] = outL;
        if (right != nullptr)
            right[n] = outR;
    }
}

juce::AudioProcessorEditor* VexilAudioProcessor::createEditor()
{
    return new VexilAudioProcessorEditor(*this, apvts);
}

void VexilAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    handOff.announce();   // the tree then holds what MIDI set, too
    const auto state = apvts.copyState();
    const auto xml = state.createXml();
    if (xml == nullptr)
        return;

    {
        const juce::ScopedLock sl(sourceLock);
        takeProgramRecall();
        auto saved = source;
        saved.modified = isModified();
        xml->addChildElement(PresetSourceState::toXml(saved, sourceValues).release());
    }
    copyXmlToBinary(*xml, destData);
}

void VexilAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (! couldBeOurState(data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary(data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName(apvts.state.getType()))
        return;

    // The tree must know what MIDI set before it is replaced: it only writes the parameters
    // whose stored value differs from what it holds.
    handOff.announce();

    // The preset identity is ours to keep; the parameter tree gets only the parameters. A blob
    // from before the identity was saved has none: its sound is then from no known preset.
    PresetSourceState::Restored restored;
    while (auto* element = xml->getChildByName(PresetSourceState::tag))
    {
        restored = PresetSourceState::fromXml(*element);
        xml->removeChildElement(element, true);
    }

    // A stored value that is not a finite float ("nan", "inf", 1e999) would pass NaN into the
    // parameter; without it the tree gives that parameter its default.
    for (auto* param : xml->getChildIterator())
    {
        const double value = param->getDoubleAttribute("value");
        if (! std::isfinite(value) || std::abs(value) > std::numeric_limits<float>::max())
            param->removeAttribute("value");
    }
    apvts.replaceState(juce::ValueTree::fromXml(*xml));
    settleOnRestoredValues();

    const juce::ScopedLock sl(sourceLock);
    takeProgramRecall(false);   // a recall from before the restore is history
    source = restored.source;
    source.modified = false;
    sourceValues = restored.values.value_or(currentPresetValues());
    modifiedBeforeRestore = ! restored.values.has_value() && restored.source.modified
                            && restored.source.kind != PresetSource::Kind::none;
}

void VexilAudioProcessor::settleOnRestoredValues()
{
    // The tree writes a parameter only when its stored value differs from the one it holds, which
    // is the value converted to the parameter's steps: a switch the host left at 0.3 plays off, so
    // a restored "off" leaves it reading 0.3. Put every parameter exactly on the value it plays.
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        auto& param = *parameters[i];
        const float restored = param.convertTo0to1(rawValues[i]->load(std::memory_order_relaxed));
        if (param.getValue() != restored)
            param.setValueNotifyingHost(restored);
    }
}

float VexilAudioProcessor::getParameterValue(const juce::String& id) const
{
    // Through the hand-off, which knows a value MIDI set before the tree has heard of it.
    if (const auto* param = apvts.getParameter(id))
        return playable(param->getParameterIndex(), raw(param->getParameterIndex()));
    return 0.0f;
}

void VexilAudioProcessor::setParameterValue(const juce::String& id, float plainValue)
{
    if (auto* param = apvts.getParameter(id))
        setPlainValue(*param, plainValue);
}

void VexilAudioProcessor::setPlainValue(juce::RangedAudioParameter& param, float plainValue)
{
    // The range clamps anything finite; NaN would pass through it into the parameter.
    if (std::isfinite(plainValue))
        param.setValueNotifyingHost(param.convertTo0to1(plainValue));
}

PresetValues VexilAudioProcessor::currentPresetValues() const
{
    // From the parameters themselves rather than the tree's raw values, which follow a change
    // only when the tree hears of it: a listener told earlier (an editor control reporting the
    // change) would otherwise see the old value. Both hold the same number once settled.
    PresetValues values;
    for (int i = 0; i < kNumPresetParams; ++i)
    {
        const auto& param = *parameters[(size_t) presetParameterIndex(i)];
        values.plain[(size_t) i] = param.convertFrom0to1(param.getValue());
    }
    return values;
}

PresetSource VexilAudioProcessor::sourceOfProgram(int program, const PresetLibrary::FileName& fileName)
{
    if (program < (int) PresetManager::getFactoryPresets().size())
        return PresetSource::factory(program);

    // Taken literally: a file named "~x.vexil" is a file in the folder, not a home folder.
    const auto folder = PresetFolder::location().getFullPathName();
    return PresetSource::userFile(juce::File(folder + juce::File::getSeparatorString() + PresetLibrary::toString(fileName)));
}

int VexilAudioProcessor::getNumPrograms()
{
    return (int) PresetManager::getFactoryPresets().size();
}

const juce::String VexilAudioProcessor::getProgramName(int index)
{
    const auto& factory = PresetManager::getFactoryPresets();
    return juce::isPositiveAndBelow(index, (int) factory.size()) ? factory[(size_t) index].name : juce::String();
}

bool VexilAudioProcessor::isModified() const
{
    return modifiedBeforeRestore || currentPresetValues().plain != sourceValues.plain;
}

PresetSource VexilAudioProcessor::getPresetSource()
{
    const juce::ScopedLock sl(sourceLock);
    takeProgramRecall();
    auto result = source;
    result.modified = isModified();
    return result;
}

void VexilAudioProcessor::setPresetSource(const PresetSource& newSource)
{
    const juce::ScopedLock sl(sourceLock);
    takeProgramRecall(false);
    source = newSource;
    source.modified = false;
    sourceValues = currentPresetValues();
    modifiedBeforeRestore = false;
}

bool VexilAudioProcessor::rescanUserPresets(int timeoutMs)
{
    return presetLibrary->rescanAndWait(timeoutMs);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VexilAudioProcessor();
}
