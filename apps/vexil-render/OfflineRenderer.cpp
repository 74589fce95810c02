/*
 * Renders one audio file offline through a VexilAudioProcessor, or just saves the settings a
 * render would start from. renderFile opens the input, gives the processor a matching layout,
 * applies the settings, prepares it, then carries audio and MIDI block by block through
 * processBlock into a temporary WAV. writePresetOnly shares applySettings and savePreset with it
 * but touches no audio. Failures come back as text in the RenderReport, beside the warnings
 * gathered so far. Settings must be in before prepareToPlay, and the writer closed before the
 * temporary file replaces the target.
 */
#include "OfflineRenderer.h"

#include <algorithm>

#include <juce_audio_formats/juce_audio_formats.h>

#include "ParameterAssignment.h"
#include "PluginProcessor.h"
#include "PresetOption.h"
#include "presets/PresetManager.h"

namespace vexilrender
{
namespace
{
constexpr int kPresetScanTimeoutMs = 10000;

// The transport a host at a steady tempo reports, playing from the start of the file.
class SteadyTempo : public juce::AudioPlayHead
{
public:
    explicit SteadyTempo(double beatsPerMinute) : bpm(beatsPerMinute) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        // Just tempo and play state are filled in; the other optional fields, such as the position
        // in beats, stay unset, so the processor cannot rely on them here.
        PositionInfo info;
        info.setBpm(bpm);
        info.setIsPlaying(true);
        return info;
    }

private:
    const double bpm;
};

bool useChannelLayout(VexilAudioProcessor& processor, int channels)
{
    // Input and output get the same set. Anything but 1 counts as stereo, so the caller has to
    // rule out other channel counts first.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    return processor.setBusesLayout(layout);
}

// --save-preset: the current settings, named after the file.
juce::String savePreset(VexilAudioProcessor& processor, const juce::String& path)
{
    // A relative path is taken from the working directory, while an absolute one is used as it
    // stands.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    const auto preset = vexildelay::PresetManager::captureCurrent(file.getFileNameWithoutExtension(), processor);
    if (! vexildelay::PresetManager::saveToFile(preset, file))
        return "cannot write the preset " + file.getFullPathName().quoted();
    return {};
}

// The events of the render, by sample; those past its end are reported and dropped.
std::vector<TimedMidiEvent> scheduleMidi(const std::vector<TimedMidiEvent>& events, juce::int64 totalFrames,
                                         juce::StringArray& warnings)
{
    std::vector<TimedMidiEvent> scheduled;
    for (const auto& event : events)
    {
        // Frames run from 0 to totalFrames - 1, so an event exactly at totalFrames is already too
        // late.
        if (event.sample < totalFrames)
            scheduled.push_back(event);
        else
            warnings.add("the MIDI event at sample " + juce::String(event.sample) + " is past the end of the render ("
                         + juce::String(totalFrames) + " samples) and was not played");
    }
    // The render loop walks the events once, front to back, and needs them in order. The stable
    // sort keeps events on the same sample in the order they were given, so a controller placed
    // before a program change still comes first.
    std::stable_sort(scheduled.begin(), scheduled.end(),
                     [](const auto& x, const auto& y) { return x.sample < y.sample; });
    return scheduled;
}

// Program changes 5 and up recall the user presets, which the processor's preset library reads
// on its own thread; a render waits for that scan so it recalls what the folder holds now.
void waitForUserPresets(VexilAudioProcessor& processor, const std::vector<TimedMidiEvent>& events,
                        juce::StringArray& warnings)
{
    // Without a program change nothing recalls a preset, and the wait is skipped. A scan that
    // fails or times out costs a warning, not the render.
    const bool recallsPresets = std::any_of(events.begin(), events.end(),
                                            [](const auto& e) { return e.message.isProgramChange(); });
    if (recallsPresets && ! processor.rescanUserPresets(kPresetScanTimeoutMs))
        warnings.add("the presets folder " + vexildelay::PresetManager::getPresetsDirectory().getFullPathName().quoted()
                     + " could not be read within " + juce::String(kPresetScanTimeoutMs / 1000)
                     + " seconds; program changes may not find the user presets");
}
} // namespace

juce::String applySettings(VexilAudioProcessor& processor, const RenderOptions& options, juce::StringArray& warnings)
{
    if (options.preset.isNotEmpty())
    {
        // findPreset fills a local copy, so an unknown preset returns before the processor is
        // touched.
        vexildelay::PresetData preset;
        if (const auto error = findPreset(options.preset, preset); error.isNotEmpty())
            return error;
        vexildelay::PresetManager::applyPreset(preset, processor);
    }

    // Assignments run in the order given, so the last one for an ID wins. An error stops the loop
    // but leaves the preset and the earlier assignments applied; both callers then give up on the
    // processor.
    for (const auto& assignment : options.assignments)
    {
        juce::String warning;
        if (const auto error = applyAssignment(processor, assignment, warning); error.isNotEmpty())
            return error;
        if (warning.isNotEmpty())
            warnings.add(warning);
    }
    return {};
}

RenderReport writePresetOnly(const RenderOptions& options)
{
    RenderReport report;
    auto processor = std::make_unique<VexilAudioProcessor>();
    report.error = applySettings(*processor, options, report.warnings);
    if (report.error.isEmpty())
        report.error = savePreset(*processor, options.savePresetPath);
    return report;
}

RenderReport renderFile(const RenderOptions& options, const RenderHooks& hooks)
{
    RenderReport report;
    // Returns a copy of the report, so the warnings and frame count gathered up to the failure
    // reach the caller along with the error.
    const auto fail = [&report](const juce::String& message) {
        report.error = message;
        return report;
    };

    const juce::File input = juce::File::getCurrentWorkingDirectory().getChildFile(options.inputPath);
    const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile(options.outputPath);

    if (! input.existsAsFile())
        return fail("input file " + input.getFullPathName().quoted() + " does not exist");
    // Both paths are already absolute here. Without this check the final move would replace the
    // source file with its own render.
    if (input == output)
        return fail("the output must not overwrite the input");

    juce::AudioFormatManager formats;
    // The manager takes ownership of the formats; `true` marks WAV as the default one.
    formats.registerFormat(new juce::WavAudioFormat(), true);
    formats.registerFormat(new juce::AiffAudioFormat(), false);
    formats.registerFormat(new juce::FlacAudioFormat(), false);
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(input));
    if (reader == nullptr)
        return fail("cannot read " + input.getFullPathName().quoted() + " as WAV, AIFF or FLAC audio");

    const int channels = (int) reader->numChannels;
    const double sampleRate = reader->sampleRate;
    if (channels < 1 || channels > 2)
        return fail("the input has " + juce::String(channels) + " channels; only mono and stereo are supported");
    if (sampleRate < 8000.0 || sampleRate > 384000.0)
        return fail("unsupported sample rate " + juce::String(sampleRate));

    SteadyTempo tempo(options.bpm);   // outlives the processor that refers to it
    auto processor = std::make_unique<VexilAudioProcessor>();
    if (! useChannelLayout(*processor, channels))
        return fail("the processor refused a " + juce::String(channels) + "-channel layout");

    if (const auto error = applySettings(*processor, options, report.warnings); error.isNotEmpty())
        return fail(error);

    // Runs after the preset and assignments, so the hook can override them, and before the preset
    // is saved, so its changes end up in that file too.
    if (hooks.configure)
        if (const auto error = hooks.configure(*processor, report.warnings); error.isNotEmpty())
            return fail(error);

    if (options.savePresetPath.isNotEmpty())
        if (const auto error = savePreset(*processor, options.savePresetPath); error.isNotEmpty())
            return fail(error);

    // With no tempo given, no play head is set, which is how the processor sees that the host
    // reports none.
    if (options.bpm > 0.0)
        processor->setPlayHead(&tempo);
    processor->setNonRealtime(true);
    // The block size is announced as the maximum; the loop below stays at or under it.
    processor->prepareToPlay(sampleRate, options.blockSize);
    waitForUserPresets(*processor, options.midiEvents, report.warnings);

    // Written next to the target and moved into place at the end, so a failure never leaves a
    // partial file behind (the temporary one is deleted with its owner).
    juce::TemporaryFile temp(output);
    // Declared after `temp`, so on an early return the writer is destroyed first and its stream is
    // closed by the time the temporary file is deleted.
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = std::make_unique<juce::FileOutputStream>(temp.getFile());
        if (! stream->openedOk())
            return fail("cannot write " + output.getFullPathName().quoted());
        // At 32 bits JUCE's WAV writer stores floating-point samples. It takes over the stream
        // only on success, so the unique_ptr keeps it until then and still frees it when no writer
        // comes back.
        writer.reset(juce::WavAudioFormat().createWriterFor(stream.get(), sampleRate, (unsigned int) channels, 32, {}, 0));
        if (writer == nullptr)
            return fail("cannot create a WAV writer for " + output.getFullPathName().quoted());
        stream.release(); // the writer owns it now
    }

    const juce::int64 inputFrames = reader->lengthInSamples;
    // The tail is rounded to whole frames: 48000 input frames and 0.5 seconds at 48000 Hz make
    // 48000 + 24000 = 72000. If the total is 0, the loop is skipped and a WAV without samples is
    // written.
    const juce::int64 totalFrames = inputFrames + (juce::int64) std::llround(options.tailSeconds * sampleRate);
    juce::AudioBuffer<float> buffer(channels, options.blockSize);
    juce::MidiBuffer midi;
    const auto events = scheduleMidi(options.midiEvents, totalFrames, report.warnings);
    auto nextEvent = events.begin();

    for (juce::int64 position = 0; position < totalFrames;)
    {
        // The last block is cut to what remains: 1200 frames in blocks of 512 give 512, 512 and
        // 176. The buffer is resized to match but keeps its memory.
        const int n = (int) std::min<juce::int64>(options.blockSize, totalFrames - position);
        buffer.setSize(channels, n, false, false, true);
        buffer.clear();
        midi.clear();
        // Takes the events that fall before the end of this block and makes their samples relative
        // to its start. With blocks of 512, an event at 700 lands in the second block at 700 - 512
        // = 188. Earlier events were consumed by earlier blocks, so the offset is not negative.
        for (; nextEvent != events.end() && nextEvent->sample < position + n; ++nextEvent)
            midi.addEvent(nextEvent->message, (int) (nextEvent->sample - position));
        if (position < inputFrames)
        {
            // In the block where the input ends, only its remaining frames are read: with 1000
            // input frames, the block at 512 takes 488. The other 24 keep the zeros from clear(),
            // and that silence is where the tail begins.
            const int fromInput = (int) std::min<juce::int64>(n, inputFrames - position);
            if (! reader->read(&buffer, 0, fromInput, position, true, channels > 1))
                return fail("reading " + input.getFullPathName().quoted() + " failed");
        }

        processor->processBlock(buffer, midi);

        if (! writer->writeFromAudioSampleBuffer(buffer, 0, n))
            return fail("writing " + output.getFullPathName().quoted() + " failed (disk full?)");

        position += n;
        report.framesWritten = position;
        // Called after the block is written, so the share reaches exactly 1 on the last block. The
        // loop does not run for a total of 0, which keeps the division valid.
        if (hooks.progress)
            hooks.progress((double) position / (double) totalFrames, (double) totalFrames / sampleRate);
    }

    // Pushes out buffered data while a failure can still be reported; the destructor below returns
    // no result.
    if (! writer->flush())
        return fail("writing " + output.getFullPathName().quoted() + " failed");
    // Destroying the writer completes the WAV header and closes the file. The move has to wait for
    // this, since Windows does not let an open file be replaced freely.
    writer.reset();

    if (! temp.overwriteTargetFileWithTemporary())
        return fail("cannot move the rendered file into place at " + output.getFullPathName().quoted());
    return report;
}

} // namespace vexilrender
