// JUCE shuts down (the last plug-in instance removed, the application quitting) while the shared
// checker lives on until the process exits. A request still running then is cancelled and waited
// for only briefly: the host never waits on the network. One that has not ended by then finishes
// in the checker without posting to the message queue, which may be gone; afterwards the checker
// still works.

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
    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::DeletedAtShutdown::deleteAll();
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 1000.0) << "the shutdown waited for the server";
    ASSERT_TRUE(pumpUntil([&] { return ! checker->isThreadRunning(); }, 20000)) << "the request never ended";
    pumpFor(100);
    // Only a request that ended within the shutdown's short wait reports, and then as a failure.
    ASSERT_LE(listener.checks.size(), 1u);
    if (! listener.checks.empty())
    {
        EXPECT_TRUE(listener.checks.back().errorMessage.isNotEmpty()) << "the request was waited out, not cancelled";
    }

    // The same checker asks again, and this time gets its answer.
    EXPECT_EQ(check().latestVersion, "1.1.0");
}

// A request that cancelling cannot reach (here the hand-over of the installer, held by the test;
// in use a name lookup or a stalled mount) does not hold up JUCE's shutdown: the worker is left
// to end on its own, notifies nobody afterwards, and the checker works again once it has ended.
TEST_F(CheckerFixture, JuceShutdownDoesNotWaitForARequestThatCannotBeCancelled)
{
    struct Held
    {
        juce::WaitableEvent entered, release;
    };
    const auto held = std::make_shared<Held>();

    corvane::updater::UpdateSettings settings;
    settings.baseUrl = server.url();
    settings.publicKey = signer.publicKeyHex();
    settings.openInstaller = [held](const juce::File&) {
        held->entered.signal();
        held->release.wait(20000);
    };
    checker.reset();
    checker = std::make_unique<corvane::updater::VexilUpdateChecker>(settings);
    checker->addUpdateListener(&listener);

    const auto content = testInstaller(1000);
    putSignedInstaller("Held.pkg", content);
    putManifest(R"({"version":"2.0","mac_installer":"Held.pkg","size":1000})");
    ASSERT_TRUE(check().updateAvailable);
    ASSERT_TRUE(checker->downloadAndInstallAsync());
    ASSERT_TRUE(held->entered.wait(20000)) << "the installer was never handed over";

    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::DeletedAtShutdown::deleteAll();
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 1000.0) << "the shutdown waited for the request";
    EXPECT_TRUE(checker->isThreadRunning());

    held->release.signal();
    ASSERT_TRUE(pumpUntil([&] { return ! checker->isThreadRunning(); }));
    pumpFor(100);
    EXPECT_TRUE(listener.downloads.empty()) << "a notification came after the shutdown";

    putManifest(R"({"version":"1.1.0"})");
    EXPECT_EQ(check().latestVersion, "1.1.0");
}
