/*
 * Tests the command-line program from the outside. Each test starts the executable through
 * runRenderer and judges it by its exit code, its printed text and the files it leaves. Inputs and
 * outputs live in the fixture's scratch folder; the help test needs no files and does without the
 * fixture. The preset test also loads the saved file through PresetManager, so its contents are
 * checked and not just the exit code.
 */
#include "RenderFixture.h"
#include "presets/PresetManager.h"

using vexiltest::RenderFixture;

namespace
{
struct Run
{
    // Stays -1 when the process cannot be started, so such a run cannot pass for a successful exit
    // with 0.
    int exitCode = -1;
    juce::String output;
};

Run runRenderer(const juce::StringArray& args)
{
    juce::StringArray command { VEXIL_RENDER_PATH };
    command.addArray(args);
    juce::ChildProcess process;
    Run run;
    if (! process.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    // Reading comes before waiting: it drains the pipe until the child closes it, so a child with
    // much to print cannot block on a full pipe while this side waits for it to exit.
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish(60000);
    run.exitCode = (int) process.getExitCode();
    return run;
}
} // namespace

TEST_F(RenderFixture, CommandLineReportsErrorsOnOneLineWithANonZeroExit)
{
    const auto in = writeImpulse("in.wav", 2, 48000.0, 4800);
    const auto out = dir.getChildFile("out.wav").getFullPathName();

    const auto unknown = runRenderer({ "--set", "b_fedback=0.5", in.getFullPathName(), out });
    EXPECT_NE(unknown.exitCode, 0);
    EXPECT_TRUE(unknown.output.startsWith("vexil-render: error: unknown parameter")) << unknown.output;
    EXPECT_TRUE(unknown.output.contains("b_feedback"));
    // trimEnd drops the closing newline, so a newline that is still found means a second line of
    // text.
    EXPECT_EQ(unknown.output.trimEnd().indexOfChar('\n'), -1) << "one line";

    const auto usage = runRenderer({ in.getFullPathName() });
    EXPECT_NE(usage.exitCode, 0);
    EXPECT_FALSE(juce::File(out).exists());
}

TEST_F(RenderFixture, CommandLineWarnsOnClampingAndShowsProgressForLongInputs)
{
    // Six seconds of input, 288000 samples, is long enough for progress lines to be printed.
    const auto in = writeImpulse("long.wav", 1, 48000.0, 48000 * 6);
    const auto out = dir.getChildFile("out.wav");
    const auto run = runRenderer({ "--set", "a_wet=1.5", in.getFullPathName(), out.getFullPathName() });
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("warning: a_wet=1.5 is outside 0..1")) << run.output;
    EXPECT_TRUE(run.output.contains("vexil-render: 50%")) << run.output;
    EXPECT_TRUE(run.output.contains("vexil-render: 100%")) << run.output;
    EXPECT_TRUE(out.existsAsFile());
}

TEST(RenderCommand, HelpDescribesTheOptions)
{
    const auto run = runRenderer({ "--help" });
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : { "--set ID=VALUE", "--block N", "--tail SECONDS", "INPUT OUTPUT", "--preset NAME_OR_FILE",
                                "SAMPLE:cc:CHANNEL:CONTROLLER:VALUE", "SAMPLE:pc:CHANNEL:PROGRAM", "--save-preset FILE",
                                "--bpm BPM" })
        EXPECT_TRUE(run.output.contains(option)) << option;
}

TEST_F(RenderFixture, CommandLineRejectsBadPresetsAndMidiEventsAndSavesPresetsWithoutAudio)
{
    const auto in = writeImpulse("in.wav", 1, 48000.0, 4800).getFullPathName();
    const auto out = dir.getChildFile("out.wav").getFullPathName();

    // A cc event needs five fields and this one lacks VALUE. A malformed argument exits with 2, a
    // preset that cannot be found with 1.
    const auto badEvent = runRenderer({ "--midi", "10:cc:1:7", in, out });
    EXPECT_EQ(badEvent.exitCode, 2);
    EXPECT_TRUE(badEvent.output.startsWith("vexil-render: error: --midi \"10:cc:1:7\"")) << badEvent.output;

    const auto missing = runRenderer({ "--preset", "Shimmer Deluxe", in, out });
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.output.contains("preset \"Shimmer Deluxe\" not found")) << missing.output;
    EXPECT_TRUE(missing.output.contains("\"Clean Digital Echo\"")) << "lists the factory presets";
    EXPECT_FALSE(juce::File(out).exists());

    const auto preset = dir.getChildFile("Tape Slap.vexil");
    // Saving a preset needs no audio paths. The name comes from the file name, algo 3 from the
    // factory preset and the time from --set.
    const auto save = runRenderer({ "--preset", "Warm Vintage Tape", "--set", "a_time=0.2", "--save-preset",
                                    preset.getFullPathName() });
    EXPECT_EQ(save.exitCode, 0) << save.output;
    vexildelay::PresetData loaded;
    ASSERT_TRUE(vexildelay::PresetManager::loadFromFile(preset, loaded));
    EXPECT_EQ(loaded.name, "Tape Slap");
    EXPECT_EQ(loaded.engineA.algo, 3);
    EXPECT_FLOAT_EQ(loaded.engineA.time, 0.2f);

    const auto render = runRenderer({ "--preset", preset.getFullPathName(), "--midi", "0:pc:1:2", in, out });
    EXPECT_EQ(render.exitCode, 0) << render.output;
    EXPECT_TRUE(juce::File(out).existsAsFile());
}
