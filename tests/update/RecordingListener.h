/*
 * Keeps what the update checker reports in order of arrival, so a test can start an operation,
 * pump messages and then look at the counts and the last entries. There is no lock, because
 * callbacks are expected on the message thread; each one records whether that held.
 */
#pragma once

#include <vector>

#include "update/VexilUpdateChecker.h"

namespace vexiltest
{

// Records every notification, and whether each arrived on the message thread.
struct RecordingListener : corvane::updater::VexilUpdateChecker::Listener
{
    struct DownloadResult
    {
        bool ok;
        juce::String message;
    };

    int started = 0;
    std::vector<corvane::updater::UpdateInfo> checks;
    std::vector<float> progress;
    std::vector<DownloadResult> downloads;
    bool allOnMessageThread = true;
    bool progressAfterFinish = false;

    void updateCheckStarted() override
    {
        noteThread();
        ++started;
    }

    void updateCheckFinished(const corvane::updater::UpdateInfo& info) override
    {
        noteThread();
        checks.push_back(info);
    }

    void updateDownloadProgress(float p) override
    {
        noteThread();
        // Stays set once true. The end of an earlier download counts too, so the flag suits a
        // listener that sees one download.
        progressAfterFinish = progressAfterFinish || ! downloads.empty();
        progress.push_back(p);
    }

    void updateDownloadFinished(bool ok, const juce::String& message) override
    {
        noteThread();
        downloads.push_back({ ok, message });
    }

private:
    void noteThread()
    {
        allOnMessageThread = allOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }
};

} // namespace vexiltest
