/*
 * Tests argument parsing, parameter assignment and whole-file rendering by calling the library
 * directly, without starting the program. Failures come back as text: an empty error string means
 * success, so tests check for emptiness or for a telling phrase. The rendering tests write an
 * impulse, fill a RenderOptions, call renderFile and read the result back. With slot A isolated
 * and its dry signal off, the impulse itself is not heard, so the position of the peak gives the
 * echo time in samples.
 */
#include "OfflineRenderer.h"
#include "ParameterAssignment.h"
#include "PluginProcessor.h"
#include "RenderFixture.h"

using namespace vexilrender;
using vexiltest::RenderFixture;

namespace
{
// Slot A alone and wet only: the first echo of the impulse is the output's peak.
const juce::StringArray kIsolateSlotA { "routing=1", "b_enable=0", "a_dry=0", "a_mod_depth=0" };
} // namespace

TEST(RenderArguments, ParsesOptionsAndPositionals)
{
    // Options may stand before or after the two paths, and a repeated --set adds to the list in
    // the order given.
    const auto parsed = parseArguments({ "--set", "a_time=0.5", "--block", "64", "--tail", "2.5", "in.wav", "out.wav",
                                         "--set", "b_algo=3" });
    ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error;
    EXPECT_EQ(parsed.options.inputPath, "in.wav");
    EXPECT_EQ(parsed.options.outputPath, "out.wav");
    EXPECT_EQ(parsed.options.assignments, juce::StringArray({ "a_time=0.5", "b_algo=3" }));
    EXPECT_EQ(parsed.options.blockSize, 64);
    EXPECT_DOUBLE_EQ(parsed.options.tailSeconds, 2.5);

    const auto defaults = parseArguments({ "a.wav", "b.wav" });
    EXPECT_EQ(defaults.options.blockSize, 512);
    EXPECT_EQ(defaults.options.tailSeconds, 0.0);
}

TEST(RenderArguments, RejectsMalformedCommandLines)
{
    // Too few or too many paths, values out of range, an unknown option, a --set without "=" and
    // an option at the end with no value. "12x" is there because a lenient conversion would stop
    // at the letter and accept 12.
    const std::vector<juce::StringArray> bad = {
        {},
        { "only-one.wav" },
        { "a.wav", "b.wav", "c.wav" },
        { "--block", "0", "a.wav", "b.wav" },
        { "--block", "12x", "a.wav", "b.wav" },
        { "--tail", "-1", "a.wav", "b.wav" },
        { "--tail", "nan", "a.wav", "b.wav" },
        { "--set", "a_time", "a.wav", "b.wav" },
        { "--frobnicate", "a.wav", "b.wav" },
        { "a.wav", "b.wav", "--set" },
    };
    for (const auto& args : bad)
        EXPECT_TRUE(parseArguments(args).error.isNotEmpty()) << args.joinIntoString(" ");
    // Help is accepted without the two paths that are otherwise required.
    EXPECT_TRUE(parseArguments({ "--help" }).options.showHelp);
}

TEST(RenderAssignments, UnknownIdsNameTheNearestAndValuesAreCheckedAndClamped)
{
    auto processor = std::make_unique<VexilAudioProcessor>();
    // Passed to each call in turn, so the later checks also show whether an earlier warning
    // lingers.
    juce::String warning;

    const auto unknown = applyAssignment(*processor, "a_tme=0.5", warning);
    EXPECT_TRUE(unknown.contains("a_time")) << unknown;

    const auto notNumber = applyAssignment(*processor, "a_time=fast", warning);
    EXPECT_TRUE(notNumber.contains("not a number")) << notNumber;
    // A rejected value leaves the parameter as it was in the new processor.
    EXPECT_FLOAT_EQ(processor->getParameterValue("a_time"), 0.35f);

    // An out-of-range number is no error: 3.5 is lowered to the maximum of 2 and reported through
    // the warning.
    EXPECT_TRUE(applyAssignment(*processor, "master_level=3.5", warning).isEmpty());
    EXPECT_TRUE(warning.isNotEmpty());
    EXPECT_FLOAT_EQ(processor->getParameterValue("master_level"), 2.0f);

    EXPECT_TRUE(applyAssignment(*processor, "a_time=0.5", warning).isEmpty());
    // An assignment within range has to clear the warning left by the one before.
    EXPECT_TRUE(warning.isEmpty());
    EXPECT_FLOAT_EQ(processor->getParameterValue("a_time"), 0.5f);

    // The nearest comes first: "b_feedbak" lacks one letter of b_feedback, while a_feedback
    // differs in its first letter as well.
    EXPECT_EQ(nearestParameterIds(*processor, "b_feedbak", 2), juce::StringArray({ "b_feedback", "a_feedback" }));
}

TEST_F(RenderFixture, FirstEchoLandsAtTheSetTimeInEveryInputFormat)
{
    struct Case { const char* name; int channels; double rate; int expectedPeak; };
    // The peak is the echo time multiplied by the rate: 0.100237 s gives 4811.4 samples at 48000
    // Hz and 9622.8 at 96000 Hz. The check below allows one sample either way.
    const Case cases[] = {
        { "mono.wav", 1, 48000.0, 4811 },      // 100.237 ms
        { "stereo.aiff", 2, 44100.0, 4420 },   // 4420.5: the Hermite read leans to the earlier sample
        { "stereo.flac", 2, 96000.0, 9622 },
    };
    for (const auto& c : cases)
    {
        const auto in = writeImpulse(c.name, c.channels, c.rate, (int) (0.2 * c.rate));
        RenderOptions options;
        options.inputPath = in.getFullPathName();
        // Appending to the whole input name, as in "stereo.flac.out.wav", keeps the output apart
        // from the input and gives it the WAV extension.
        options.outputPath = dir.getChildFile(juce::String(c.name) + ".out.wav").getFullPathName();
        options.assignments = kIsolateSlotA;

        const auto report = renderFile(options, {});
        ASSERT_TRUE(report.error.isEmpty()) << report.error;

        const auto out = read(juce::File(options.outputPath));
        EXPECT_EQ(out.rate, c.rate);
        // The output is 32-bit float WAV whatever the input format, and keeps the input's rate and
        // channel count.
        EXPECT_EQ(out.bits, 32u);
        EXPECT_TRUE(out.floatingPoint);
        ASSERT_EQ(out.audio.getNumChannels(), c.channels);
        // Without a tail the output is exactly as long as the input. At 0.2 s that leaves room for
        // the first echo at about 0.1 s.
        EXPECT_EQ(out.audio.getNumSamples(), (int) (0.2 * c.rate));
        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_NEAR(peakIndex(out.audio, ch), c.expectedPeak, 1) << c.name;
    }
}

TEST_F(RenderFixture, TailAppendsSilenceSoEchoesRingOut)
{
    // The input ends at sample 1000, well before the echo at 4811, so the echo can only appear in
    // the tail.
    const auto in = writeImpulse("short.wav", 2, 48000.0, 1000);
    RenderOptions options;
    options.inputPath = in.getFullPathName();
    options.outputPath = dir.getChildFile("out.wav").getFullPathName();
    options.assignments = kIsolateSlotA;
    options.tailSeconds = 0.5;
    // Differs from the default of 512: the echo must land on the same sample whatever the block
    // size.
    options.blockSize = 100;

    ASSERT_TRUE(renderFile(options, {}).error.isEmpty());
    const auto out = read(juce::File(options.outputPath));
    // Half a second at 48000 Hz adds 24000 samples.
    EXPECT_EQ(out.audio.getNumSamples(), 1000 + 24000);
    EXPECT_EQ(peakIndex(out.audio, 0), 4811);
}

TEST_F(RenderFixture, FailuresLeaveNoOutputFile)
{
    const auto good = writeImpulse("in.wav", 1, 48000.0, 4800);
    const auto garbage = dir.getChildFile("garbage.wav");
    // The name says WAV but the content does not, so the failure comes from reading the data and
    // not from a missing file.
    garbage.replaceWithText("this is not audio");
    const auto out = dir.getChildFile("out.wav");

    // The expected text is a fragment, which leaves the rest of the message free to change. For
    // the misspelt "a_tiem" it is the suggested name.
    struct Case { juce::String input, output; juce::StringArray assignments; const char* expect; };
    const Case cases[] = {
        { dir.getChildFile("missing.wav").getFullPathName(), out.getFullPathName(), {}, "does not exist" },
        { garbage.getFullPathName(), out.getFullPathName(), {}, "cannot read" },
        { good.getFullPathName(), out.getFullPathName(), { "a_tiem=1" }, "a_time" },
        { good.getFullPathName(), out.getFullPathName(), { "a_time=x" }, "not a number" },
        { good.getFullPathName(), dir.getChildFile("no/such/dir/out.wav").getFullPathName(), {}, "cannot write" },
        { good.getFullPathName(), good.getFullPathName(), {}, "overwrite the input" },
    };
    for (const auto& c : cases)
    {
        RenderOptions options;
        options.inputPath = c.input;
        options.outputPath = c.output;
        options.assignments = c.assignments;
        const auto report = renderFile(options, {});
        EXPECT_TRUE(report.error.contains(c.expect)) << report.error;
        EXPECT_FALSE(out.exists()) << c.expect;
    }
    // Only in.wav and garbage.wav may remain. The last case names in.wav as its own output, and
    // must be refused without adding a file.
    EXPECT_EQ(dir.getNumberOfChildFiles(juce::File::findFiles), 2) << "no temporary files left behind";
}

TEST_F(RenderFixture, EveryAlgorithmRendersItsEchoesAfterTheImpulse)
{
    const auto in = writeImpulse("in.wav", 2, 48000.0, 24000);
    for (int algo = 0; algo < 9; ++algo)
    {
        RenderOptions options;
        options.inputPath = in.getFullPathName();
        options.outputPath = dir.getChildFile("algo" + juce::String(algo) + ".wav").getFullPathName();
        options.assignments = kIsolateSlotA;
        // Each pass starts from a new copy of the shared list, so just one a_algo is present.
        options.assignments.add("a_algo=" + juce::String(algo));
        ASSERT_TRUE(renderFile(options, {}).error.isEmpty()) << algo;

        const auto out = read(juce::File(options.outputPath));
        ASSERT_EQ(out.audio.getNumSamples(), 24000);
        float early = 0.0f, later = 0.0f;
        // Tracked apart from the peaks because std::max keeps its first argument when the second
        // is NaN, so a NaN sample would not show in early or later.
        bool finite = true;
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < 24000; ++n)
            {
                // The conditional picks which peak to update, so it stands on both sides of the
                // assignment. The split at 1000 lies before the shortest echo, a quarter of 100 ms
                // or about 1200 samples.
                const float v = out.audio.getSample(ch, n);
                finite = finite && std::isfinite(v);
                (n < 1000 ? early : later) = std::max(n < 1000 ? early : later, std::abs(v));
            }
        EXPECT_TRUE(finite) << algo;
        // Wet only: nothing before the shortest echo (a quarter of the 100 ms time), echoes after
        // (the band-pass keeps only a narrow part of the click: its echo is the quietest).
        EXPECT_LT(early, 1e-3f) << algo;
        EXPECT_GT(later, 0.005f) << algo;
    }
}
