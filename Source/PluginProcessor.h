#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>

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
    // so is a value that is not a finite number. Reads see what MIDI set at once, and a parameter
    // a host set to no number as the default it plays; writes notify the host. Not for the audio
    // thread.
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
    //
    // Every recall (this one, the host's setCurrentProgram, a program change, recallPreset) is
    // applied whole: recalls on other threads take turns, every audio block plays one preset
    // entirely, and when recalls overlap, the one asked for last is what stays.
    void recallProgram(int program);

    // Applies a preset's values as one recall, with the host and the editor told at once; leaves
    // the record of where the sound came from to the caller. Any thread but the audio thread.
    void recallPreset(const vexildelay::PresetValues& values);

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

    // The engine, to see what it plays; for tools and tests, on the audio thread or while none runs.
    vexildelay::VexilEngine& getEngine() noexcept { return engine; }

    // True while slot `slot` (0 A, 1 B) follows the host's tempo on a note value longer than the
    // longest delay time, so that it plays the longest time instead ("1/2" below 60 BPM). Any
    // thread.
    bool isSyncedTimeAtLongest(int slot) const;

    // The tempo the host reported last, in beats per minute, or 0 while no host has reported one
    // (the stand-alone application never does). Tempo-synced slots follow it. Any thread.
    float getHostTempo() const { return hostTempo.load(std::memory_order_relaxed); }

    juce::AudioProcessorValueTreeState apvts;

private:
    // The value a parameter plays: the tree's atomic raw value, looked up once instead of by string
    // on every block, or the one MIDI set in this or a recent block.
    float raw(int index) const { return handOff.read(index); }
    float rawGlobal(vexildelay::ParamIds::GlobalParam p) const
    {
        const int index = 2 * vexildelay::ParamIds::kNumSlotParams + p;
        return playable(index, raw(index));
    }
    // A host can set a parameter to a normalised value that is no number (a corrupt automation
    // lane); the parameter then plays its default until the host sets a number again.
    float playable(int index, float plain) const noexcept
    {
        return std::isfinite(plain) ? plain : defaultValues[(size_t) index];
    }
    // The value a parameter plays in the current block (readBlockValues).
    float played(int index) const { return blockValues[(size_t) index]; }
    float playedSlot(int slot, vexildelay::ParamIds::SlotParam p) const
    {
        return played(slot * vexildelay::ParamIds::kNumSlotParams + p);
    }
    float playedGlobal(vexildelay::ParamIds::GlobalParam p) const
    {
        return played(2 * vexildelay::ParamIds::kNumSlotParams + p);
    }
    // Audio thread, once a block: every parameter's value, with a preset that another thread is
    // still writing taken whole from its recall instead of half from the parameters.
    void readBlockValues();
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
    // With sourceLock held: takes the newest recall by program change, if any, into
    // lastProgramRecall, and adopts it as the sound's source unless `adopt` is false (a recall of
    // our own replaces it, or one being written decides).
    void takeProgramRecall(bool adopt = true);
    void adoptProgramRecall(const vexildelay::PresetValues& landed);
    // Audio thread: plays `values` while another thread's recall is being written, unless a later
    // recall is known.
    void playRecall(std::uint64_t ticket, const vexildelay::PresetValues& values) noexcept;
    // Writes `values` to the parameters as one recall, waiting for its turn, and runs `whenItStays`
    // (still in its turn) when no recall asked for later has replaced it. Not the audio thread.
    void writeRecall(const vexildelay::PresetValues& values, const std::function<void()>& whenItStays);
    // Where program `program` comes from: its factory preset, or its file in the presets folder.
    static vexildelay::PresetSource sourceOfProgram(int program, const vexildelay::PresetLibrary::FileName& fileName);
    // recallProgram without telling the host which program is current (it is the host asking).
    bool applyProgram(int program);
    bool isModified() const;
    // After a restore: every parameter's normalised value exactly the one the restored state holds.
    void settleOnRestoredValues();

    vexildelay::VexilEngine engine;
    std::array<std::atomic<float>*, vexildelay::ParamIds::kNumParams> rawValues {};
    std::array<juce::RangedAudioParameter*, vexildelay::ParamIds::kNumParams> parameters {};
    std::array<float, vexildelay::ParamIds::kNumParams> defaultValues {};   // plain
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
    vexildelay::ProgramRecall lastProgramRecall;   // the newest recall by program change taken

    // Recalls. Each takes a ticket, in the order they are asked for. Those on other threads take
    // turns (recallTurn), post their values to the audio thread and count themselves in while
    // they write; a program change on the audio thread never waits: it counts its own writes in
    // and out, and the recall being written rewrites the parameters after it.
    std::atomic<std::uint64_t> recallTickets { 0 };
    std::mutex recallTurn;
    vexildelay::RecallMailbox recallRequests;
    std::atomic<int> recallsWriting { 0 };
    std::atomic<std::uint32_t> recallWritesStarted { 0 };
    std::atomic<std::uint32_t> programRecallsStarted { 0 };
    std::atomic<std::uint32_t> programRecallsEnded { 0 };
    // Audio thread: the newest recall it knows of, and the values of the current block.
    std::uint64_t playingTicket = 0;
    vexildelay::PresetValues playingValues;
    std::array<float, vexildelay::ParamIds::kNumParams> blockValues {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VexilAudioProcessor)
};
