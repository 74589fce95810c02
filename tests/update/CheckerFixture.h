#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "MessagePump.h"
#include "RecordingListener.h"
#include "TestSigner.h"
#include "UpdateServer.h"

namespace vexiltest
{

// Stands in for the desktop's file handler: records what the checker asked to open.
class OpenRecorder
{
public:
    void open(const juce::File& file)
    {
        const juce::ScopedLock sl(lock);
        files.add(file);
    }

    juce::Array<juce::File> opened() const
    {
        const juce::ScopedLock sl(lock);
        return files;
    }

private:
    juce::CriticalSection lock;
    juce::Array<juce::File> files;
};

// A test server, a signing key, and a private checker pointed at the server with a recording
// listener and opener.
struct CheckerFixture : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning()) << "the Python test server did not start";
        checker = makeChecker(server.url());
    }

    void TearDown() override
    {
        checker.reset();
    }

    std::unique_ptr<corvane::updater::VexilUpdateChecker> makeChecker(const juce::String& baseUrl,
                                                                      juce::String publicKey = "<signer>")
    {
        corvane::updater::UpdateSettings settings;
        settings.baseUrl = baseUrl;
        settings.publicKey = publicKey == "<signer>" ? signer.publicKeyHex() : publicKey;
        settings.openInstaller = [this](const juce::File& f) { opener.open(f); };

        auto made = std::make_unique<corvane::updater::VexilUpdateChecker>(settings);
        made->addUpdateListener(&listener);
        return made;
    }

    void replaceChecker(const juce::String& baseUrl, juce::String publicKey = "<signer>")
    {
        checker.reset();
        checker = makeChecker(baseUrl, publicKey);
    }

    // Waits until the worker has finished its job and the result has reached the listener.
    bool waitForIdle(size_t checks, size_t downloads, int timeoutMs = 20000)
    {
        return pumpUntil([&] { return listener.checks.size() >= checks && listener.downloads.size() >= downloads
                                      && ! checker->isThreadRunning(); },
                         timeoutMs);
    }

    corvane::updater::UpdateInfo check()
    {
        const auto before = listener.checks.size();
        checker->checkForUpdatesAsync(true);
        EXPECT_TRUE(waitForIdle(before + 1, listener.downloads.size())) << "no check result arrived";
        return listener.checks.empty() ? corvane::updater::UpdateInfo() : listener.checks.back();
    }

    void putManifest(const juce::String& json) const { server.putText("vexil-version.json", json); }

    // Serves `content` under `name` with its signature next to it.
    void putSignedInstaller(const juce::String& name, const juce::MemoryBlock& content) const
    {
        server.putFile(name, content);
        server.putFile(name + ".sig", signer.sign(content));
    }

    UpdateServer server;
    TestSigner signer;
    RecordingListener listener;
    OpenRecorder opener;
    std::unique_ptr<corvane::updater::VexilUpdateChecker> checker;
};

} // namespace vexiltest
