// JUCE shuts down (the last plug-in instance removed, the application quitting) while the shared
// checker lives on until the process exits. A request still running then must end with JUCE's
// shutdown, before the message queue it posts to is deleted; afterwards the checker still works.

#include <gtest/gtest.h>

#include "CheckerFixture.h"

using namespace vexiltest;

TEST_F(CheckerFixture, JuceShutdownCancelsARunningRequestAndLeavesTheCheckerUsable)
{
    putManifest(R"({"version":"1.1.0"})");
    replaceChecker(server.url("/delay/3")); // the server sits on every request for 3 s

    checker->checkForUpdatesAsync(false);
    ASSERT_TRUE(checker->isThreadRunning());
    juce::Thread::sleep(200); // let the worker reach its blocking read

    // What shutdownJuce_GUI does before it deletes the message manager.
    juce::DeletedAtShutdown::deleteAll();
    EXPECT_FALSE(checker->isThreadRunning()) << "the request outlived JUCE's shutdown";
    ASSERT_TRUE(waitForIdle(1, 0));
    EXPECT_TRUE(listener.checks.back().errorMessage.isNotEmpty()) << "the request was waited out, not cancelled";

    // The same checker asks again, and this time gets its answer.
    EXPECT_EQ(check().latestVersion, "1.1.0");
}
