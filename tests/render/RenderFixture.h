/*
 * Gives each render test a new folder under the system's temporary directory and deletes it with
 * its contents afterwards. Inputs are built in memory and encoded by write, which takes the format
 * from the file name. Rendered WAV files come back through read as float samples with their format
 * details, and peakIndex then locates an echo in them.
 */
#pragma once

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

namespace vexiltest
{

// A scratch folder per test, with helpers to write input files and read rendered ones.
class RenderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
                  .getNonexistentChildFile("vexil-render-test", "", false);
        ASSERT_TRUE(dir.createDirectory());
    }

    void TearDown() override { dir.deleteRecursively(); }

    // An impulse at sample 0 followed by silence, as 24-bit PCM in the given format.
    juce::File writeImpulse(const juce::String& name, int channels, double rate, int length)
    {
        juce::AudioBuffer<float> buffer(channels, length);
        // A new AudioBuffer holds undefined samples until it is cleared.
        buffer.clear();
        for (int ch = 0; ch < channels; ++ch)
            buffer.setSample(ch, 0, 1.0f);
        return write(name, buffer, rate);
    }

    // The extension picks the encoder: .aiff, .flac, or WAV for any other name. The match is
    // case-sensitive.
    juce::File write(const juce::String& name, const juce::AudioBuffer<float>& buffer, double rate)
    {
        const auto file = dir.getChildFile(name);
        std::unique_ptr<juce::AudioFormat> format;
        if (name.endsWith(".aiff"))
            format = std::make_unique<juce::AiffAudioFormat>();
        else if (name.endsWith(".flac"))
            format = std::make_unique<juce::FlacAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();
        auto stream = std::make_unique<juce::FileOutputStream>(file);
        std::unique_ptr<juce::AudioFormatWriter> writer(
            format->createWriterFor(stream.get(), rate, (unsigned) buffer.getNumChannels(), 24, {}, 0));
        EXPECT_NE(writer, nullptr);
        // The writer owns the stream from here and deletes it, so the unique_ptr has to let go.
        // The writer is destroyed when the function returns, which completes the file before the
        // caller opens it.
        stream.release();
        writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
        return file;
    }

    struct Rendered
    {
        juce::AudioBuffer<float> audio;
        double rate = 0.0;
        unsigned bits = 0;
        bool floatingPoint = false;
    };

    Rendered read(const juce::File& file)
    {
        juce::WavAudioFormat wav;
        Rendered r;
        // The reader takes over the stream; the true has it deleted even when the data is not WAV.
        // The result then keeps its defaults: no samples and a rate of 0.
        std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(file.createInputStream().release(), true));
        if (reader == nullptr)
            return r;
        r.rate = reader->sampleRate;
        r.bits = reader->bitsPerSample;
        r.floatingPoint = reader->usesFloatingPointData;
        r.audio.setSize((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read(&r.audio, 0, (int) reader->lengthInSamples, 0, true, true);
        return r;
    }

    // The strict comparison keeps the earliest of equal peaks, and a silent channel gives 0.
    static int peakIndex(const juce::AudioBuffer<float>& audio, int channel)
    {
        const auto* x = audio.getReadPointer(channel);
        int best = 0;
        for (int i = 1; i < audio.getNumSamples(); ++i)
            if (std::abs(x[i]) > std::abs(x[best]))
                best = i;
        return best;
    }

    juce::File dir;
};

} // namespace vexiltest
