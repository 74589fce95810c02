#pragma once

#include <atomic>

#include <juce_events/juce_events.h>

#include "HttpGet.h"
#include "UpdateInfo.h"
#include "UpdateSettings.h"

namespace corvane::updater
{

// The process-wide update checker: fetches the release manifest, and on request downloads the
// installer into a private folder, verifies its signature and hands it to the desktop. One
// worker thread runs one job at a time; requests made while it runs are dropped (and say so).
// Every notification except updateCheckStarted arrives on the message thread.
class VexilUpdateChecker : public juce::Thread,
                           public juce::ChangeBroadcaster
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void updateCheckStarted() {}
        virtual void updateCheckFinished(const UpdateInfo& info) = 0;
        virtual void updateDownloadProgress(float progress) {}
        virtual void updateDownloadFinished(bool ok, const juce::String& message) {}
    };

    // The shared instance, configured from the build settings.
    static VexilUpdateChecker& getInstance();

    // A private instance with its own settings, for tests and tools.
    explicit VexilUpdateChecker(UpdateSettings settings);
    ~VexilUpdateChecker() override;

    void addUpdateListener(Listener* listener);
    void removeUpdateListener(Listener* listener);

    // `userRequested` tells the button apart from the automatic check on opening; both check the
    // same, but the automatic one only while automatic checks are on.
    void checkForUpdatesAsync(bool userRequested);

    // Starts downloading the installer of the update the last check found. False, with nothing
    // notified, when the request is dropped: a job is running, or there is no update this build
    // can install (see UpdateInfo::canInstall).
    bool downloadAndInstallAsync();

    // On from the build setting (UpdateSettings::automaticChecks); a tool that opens editors
    // without wanting to reach the network turns it off.
    void setAutomaticChecks(bool enabled);

    // The result of the last finished check.
    UpdateInfo getLastResult() const;

    static bool isNewerVersion(const juce::String& candidate, const juce::String& current);

    void run() override;

private:
    enum class Job { idle, check, download };

    class ShutdownStop;

    void startWorker(Job next);
    void stopForShutdown();

    void performCheck();
    void performDownload();
    bool downloadTo(const juce::File& target, const juce::String& url, juce::int64 sizeBytes, juce::String& failure);
    bool isAuthentic(const juce::File& installer, const juce::String& url);

    template <typename Notification>
    void postToListeners(Notification notification);

    void postDownloadFinished(bool ok, const juce::String& message);

    const UpdateSettings settings;
    std::atomic<bool> automaticChecks;
    std::atomic<Job> job { Job::idle };
    // Set when JUCE's shutdown left a worker running: it notifies nobody, and the next request
    // lets requests run again.
    std::atomic<bool> silenced { false };
    std::atomic<bool> abandonedAtShutdown { false };
    RequestCanceller canceller;
    ShutdownStop* shutdownStop = nullptr;   // JUCE deletes it at its shutdown; message thread only

    juce::CriticalSection lock;    // guards lastResult and listeners
    UpdateInfo lastResult;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE(VexilUpdateChecker)

    // Made once on construction, so the worker only ever copies it.
    juce::WeakReference<VexilUpdateChecker> weakSelf;

    JUCE_DECLARE_NON_COPYABLE(VexilUpdateChecker)
};

} // namespace corvane::updater
