#include "OfflineRenderer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "ParameterAssignment.h"
#include "PluginProcessor.h"

namespace vexilrender
{
namespace
{
bool useChannelLayout(VexilAudioProcessor& processor, int channels)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    return processor.setBusesLayout(layout);
}
} // namespace

RenderReport renderFile(const RenderOptions& options, const RenderHooks& hooks)
{
    RenderReport report;
    const auto fail = [&report](const juce::String& message) {
        report.error = message;
        return report;
    };

    const juce::File input = juce::File::getCurrentWorkingDirectory().getChildFile(options.inputPath);
    const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile(options.outputPath);

    if (! input.existsAsFile())
        return fail("input file " + input.getFullPathName().quoted() + " does not exist");
    if (input == output)
        return fail("the output must not overwrite the input");

    juce::AudioFormatManager formats;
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

    auto processor = std::make_unique<VexilAudioProcessor>();
    if (! useChannelLayout(*processor, channels))
        return fail("the processor refused a " + juce::String(channels) + "-channel layout");

    for (const auto& assignment : options.assignments)
    {
        juce::String warning;
        const auto error = applyAssignment(*processor, assignment, warning);
        if (error.isNotEmpty())
            return fail(error);
        if (warning.isNotEmpty())
            report.warnings.add(warning);
    }

    if (hooks.configure)
        if (const auto error = hooks.configure(*processor, report.warnings); error.isNotEmpty())
            return fail(error);

    processor->setNonRealtime(true);
    processor->prepareToPlay(sampleRate, options.blockSize);

    // Written next to the target and moved into place at the end, so a failure never leaves a
    // partial file behind (the temporary one is deleted with its owner).
    juce::TemporaryFile temp(output);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = std::make_unique<juce::FileOutputStream>(temp.getFile());
        if (! stream->openedOk())
            return fail("cannot write " + output.getFullPathName().quoted());
        writer.reset(juce::WavAudioFormat().createWriterFor(stream.get(), sampleRate, (unsigned int) channels, 32, {}, 0));
        if (writer == nullptr)
            return fail("cannot create a WAV writer for " + output.getFullPathName().quoted());
        stream.release(); // the writer owns it now
    }

    const juce::int64 inputFrames = reader->lengthInSamples;
    const juce::int64 totalFrames = inputFrames + (juce::int64) std::llround(options.tailSeconds * sampleRate);
    juce::AudioBuffer<float> buffer(channels, options.blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 position = 0; position < totalFrames;)
    {
        const int n = (int) std::min<juce::int64>(options.blockSize, totalFrames - position);
        buffer.setSize(channels, n, false, false, true);
        buffer.clear();
        if (position < inputFrames)
        {
            const int fromInput = (int) std::min<juce::int64>(n, inputFrames - position);
            if (! reader->read(&buffer, 0, fromInput, position, true, channels > 1))
                return fail("reading " + input.getFullPathName().quoted() + " failed");
        }

        processor->processBlock(buffer, midi);

        if (! writer->writeFromAudioSampleBuffer(buffer, 0, n))
            return fail("writing " + output.getFullPathName().quoted() + " failed (disk full?)");

        position += n;
        report.framesWritten = position;
        if (hooks.progress)
            hooks.progress((double) position / (double) totalFrames, (double) totalFrames / sampleRate);
    }

    if (! writer->flush())
        return fail("writing " + output.getFullPathName().quoted() + " failed");
    writer.reset();

    if (! temp.overwriteTargetFileWithTemporary())
        return fail("cannot move the rendered file into place at " + output.getFullPathName().quoted());
    return report;
}

} // namespace vexilrender
