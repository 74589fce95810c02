#include "RenderFixture.h"

using vexiltest::RenderFixture;

namespace
{
struct Run
{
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
    EXPECT_EQ(unknown.output.trimEnd().indexOfChar('\n'), -1) << "one line";

    const auto usage = runRenderer({ in.getFullPathName() });
    EXPECT_NE(usage.exitCode, 0);
    EXPECT_FALSE(juce::File(out).exists());
}

TEST_F(RenderFixture, CommandLineWarnsOnClampingAndShowsProgressForLongInputs)
{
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
    for (const char* option : { "--set ID=VALUE", "--block N", "--tail SECONDS", "INPUT OUTPUT" })
        EXPECT_TRUE(run.output.contains(option)) << option;
}
