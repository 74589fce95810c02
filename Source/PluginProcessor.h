#pragma once

#include <array>
#include <atomic>

#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterHandOff.h"
#include "ParameterIds.h"
#include "TapSeries.h"
#include "dsp/VexilEngine.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetSource.h"
#include "presets/RecallMailbox.h"

// The host-facing processor: the parameter tree, the two-slot engine held by value (about 54 MiB,
// so always create it on the heap), block processing and state.
class VexilAudioProcessor : public juce::AudioProcessor
{
public:
    VexilAudioProcessor();
    ~VexilAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static juce::String getPot1Label(int algo);
    static juce::String getPot2Label(int algo);

    static const juce::StringArray algorithmNames;
    static const juce::StringArray subdivNames;
    static const juce::StringArray octaveModes;
    static const juce::StringArray routingModes;
    static const juce::StringArray midiChannelNames;

    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "Vexil Delay"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 10.0; }

    // The factory presets are the host's programs, recalled as program changes 0 to 4 recall
    // them. The current program is the factory preset last recalled, whether by the host, by MIDI
    // or from the editor.
    int getNumPrograms() override;
    int getCurrentProgram() override { return currentProgram.load(std::memory_order_relaxed); }
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // Plain-value access by parameter ID; unknown IDs read as 0 and are ignored on write, and
    // so is a value that is not a finite number. Reads see what MIDI set at once; writes notify
    // the host. Not for the audio thread.
    float getParameterValue(const juce::String& id) const;
    void setParameterValue(const juce::String& id, float plainValue);

    // The MIDI control map: channel filter, control changes to parameters, program changes to
    // presets, and taps on the tap pad (see kTapController). Called for each event of a block on
    // the audio thread, before the block's audio; `sampleInBlock`, the event's place in the
    // current block, times a tap.
    void processMidiMessage(const juce::MidiMessage& message, int sampleInBlock = 0);

    // The controller that taps the tempo as the tap pad does, from its press (values 64 to 127).
    static constexpr int kTapController = 64;

    // Recalls factory preset `index` (0..4), or else user preset file `index` - 5 in
    // folder-listing order, up to program 127; any other number changes nothing. Real-time
    // safe: it reads the preset library's parsed copy rather than the disk, and leaves word of
    // what it recalled for getPresetSource() without a lock or an allocation.
    void loadPresetByIndex(int index);

    // What program change `program` recalls (the same values, and the same record of where the
    // sound came from), for any thread but the audio thread: the host and the editor hear of it
    // at once, and a factory preset becomes the host's current program. For the editor's list.
    void recallProgram(int program);

    // Where the current sound came from (a recall by program change included) and whether any of
    // the preset's settings differs from the preset now. Kept in the host's saved state. Any
    // thread but the audio thread.
    vexildelay::PresetSource getPresetSource();

    // Records that the current settings are `source`'s, unmodified: after a preset was applied,
    // or the settings were saved to `source`'s file. Any thread but the audio thread.
    void setPresetSource(const vexildelay::PresetSource& source);

    // Picks up preset files added, changed or removed since the last scan now, rather than at
    // the next background scan, waiting at most `timeoutMs` for the folder; false when the scan
    // did not finish in time. For tools and tests: the processor itself never waits on the
    // folder. Not for the audio thread.
    bool rescanUserPresets(int timeoutMs = 10000);

    void updateEngineParams();

    // The tempo the host reported last, in beats per minute, or 0 while no host has reported one
    // (the stand-alone application never does). Tempo-synced slots follow it. Any thread.
    float getHostTempo() const { return hostTempo.load(std::memory_order_relaxed); }

    juce::AudioProcessorValueTreeState apvts;

private:
    // The value a parameter plays: the tree's atomic raw value, looked up once instead of by string
    // on every block, or the one MIDI set in this or a recent block.
    float raw(int index) const { return handOff.read(index); }
    float rawSlot(int slot, vexildelay::ParamIds::SlotParam p) const
    {
        return raw(slot * vexildelay::ParamIds::kNumSlotParams + p);
    }
    float rawGlobal(vexildelay::ParamIds::GlobalParam p) const
    {
        return raw(2 * vexildelay::ParamIds::kNumSlotParams + p);
    }
    vexildelay::SlotParams readSlotParams(int slot) const;
    // Takes the block's tempo from the host's play head, if it reports one.
    void followHostTempo();
    // A tap from MIDI at `sampleInBlock`, timed by its place in the audio stream.
    void tapFromMidi(int sampleInBlock);

    // Audio thread: writes without string look-ups, locks or notifications (the hand-off tells
    // the host and the editor later), so presets and MIDI can be applied there.
    void applyPresetValues(const vexildelay::PresetValues& values);
    static void setPlainValue(juce::RangedAudioParameter& param, float plainValue);

    // The parameters a preset covers, as they are now.
    vexildelay::PresetValues currentPresetValues() const;
    // With sourceLock held: adopts the newest recall by program change, if any.
    void takeProgramRecall();
    // Where program `program` comes from: its factory preset, or its file in the presets folder.
    static vexildelay::PresetSource sourceOfProgram(int program, const vexildelay::PresetLibrary::FileName& fileName);
    // recallProgram without telling the host which program is current (it is the host asking).
    bool applyProgram(int program);
    bool isModified() const;

    vexildelay::VexilEngine engine;
    std::array<std::atomic<float>*, vexildelay::ParamIds::kNumParams> rawValues {};
    std::array<juce::RangedAudioParameter*, vexildelay::ParamIds::kNumParams> parameters {};
    ParameterHandOff handOff { parameters, rawValues };
    juce::SharedResourcePointer<vexildelay::PresetLibrary> presetLibrary;
    // The factory preset last recalled; hosts read it on any thread, and a VST3 host sets its
    // program list from it when a session is restored.
    std::atomic<int> currentProgram { 0 };
    // Kept between the blocks that report it: an LV2 host sends the position only when it
    // changes, and JUCE's wrapper knows it only in those blocks.
    std::atomic<float> hostTempo { 0.0f };
    // Audio thread: the rate prepareToPlay was given, where the current block starts in the
    // stream since then, and the taps MIDI has played.
    double streamRate = 0.0;
    juce::int64 blockStart = 0;
    vexildelay::TapSeries midiTaps;

    // The preset identity. The audio thread only posts to `recalls`; everything else is guarded
    // by sourceLock, which the audio thread never takes.
    vexildelay::RecallMailbox recalls;
    juce::CriticalSection sourceLock;
    vexildelay::PresetSource source;
    vexildelay::PresetValues sourceValues;   // what the settings were when they became source's
    bool modifiedBeforeRestore = false;      // restored as modified, without the preset's values

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VexilAudioProcessor)
};
