#include "VexilUpdateChecker.h"

#include "InstallerFile.h"
#include "InstallerSignature.h"
#include "UpdateManifest.h"
#include "VersionComparison.h"

namespace corvane::updater
{
namespace
{
    constexpr int checkTimeoutMs = 8000;
    constexpr int downloadTimeoutMs = 15000;
    constexpr int maxDownloadRedirects = 5;
    constexpr int writeBufferBytes = 32768;
    constexpr int copyChunkBytes = 65536;
    constexpr int stopWaitMs = 4000;
    // What JUCE's shutdown (the last plug-in instance removed) waits for a worker that was told to
    // stop: a request stuck where cancelling cannot reach (a name lookup, a stalled mount) is left
    // to end on its own rather than hold up the host.
    constexpr int shutdownWaitMs = 80;
    constexpr int signatureBytes = 64;

    juce::String text(const char* utf8) { return juce::String::fromUTF8(utf8); }

    juce::String connectionFailed()     { return text("Não foi possível conectar ao servidor de atualizações."); }
    juce::String checkFailed(int status) { return text("Erro ao verificar atualizações (HTTP ") + juce::String(status) + ")."; }
    juce::String noDownloadUrl()        { return text("URL de download não encontrada."); }
    juce::String downloadFailed(int status) { return text("Falha ao baixar instalador (HTTP ") + juce::String(status) + ")."; }
    juce::String insecureDownloadUrl()  { return text("Endereço de download recusado: somente HTTPS é aceito."); }
    juce::String cannotWrite()          { return text("Não foi possível gravar o instalador em disco."); }
    juce::String incomplete()           { return text("Download cancelado ou incompleto."); }
} // namespace

// JUCE shuts its message system down when the last plug-in instance goes or the application quits,
// while the shared checker lives on until the process exits. A worker still running then would post
// into a message queue being deleted, and the checker's destructor at exit would cancel its request
// through JUCE's network state, whose own statics are gone by that time. So a started worker is
// stopped with JUCE's other shutdown-time objects: cancelled, and waited for briefly. One that does
// not end in that time is left to finish in the checker (which outlives JUCE) without notifying
// anyone.
class VexilUpdateChecker::ShutdownStop : public juce::DeletedAtShutdown
{
public:
    explicit ShutdownStop(VexilUpdateChecker& c) : checker(c) {}
    ~ShutdownStop() override { checker.stopForShutdown(); }

private:
    VexilUpdateChecker& checker;
};

VexilUpdateChecker& VexilUpdateChecker::getInstance()
{
    static VexilUpdateChecker instance { UpdateSettings::fromBuild() };
    return instance;
}

VexilUpdateChecker::VexilUpdateChecker(UpdateSettings s)
    : juce::Thread("VexilUpdateCheckerThread"), settings(std::move(s)), automaticChecks(settings.automaticChecks)
{
    weakSelf = this;
}

VexilUpdateChecker::~VexilUpdateChecker()
{
    delete shutdownStop;   // off JUCE's shutdown list; stops the worker like the lines below

    // A worker blocked in a connect or read is released at once instead of running to its timeout.
    signalThreadShouldExit();
    canceller.cancel();
    stopThread(stopWaitMs);
    masterReference.clear();
}

void VexilUpdateChecker::addUpdateListener(Listener* listener)
{
    const juce::ScopedLock sl(lock);
    if (listener != nullptr)
        listeners.add(listener);
}

void VexilUpdateChecker::removeUpdateListener(Listener* listener)
{
    const juce::ScopedLock sl(lock);
    listeners.remove(listener);
}

void VexilUpdateChecker::setAutomaticChecks(bool enabled)
{
    automaticChecks = enabled;
}

void VexilUpdateChecker::checkForUpdatesAsync(bool userRequested)
{
    if (isThreadRunning() || (! userRequested && ! automaticChecks))
        return;

    {
        const juce::ScopedLock sl(lock);
        listeners.call([](Listener& l) { l.updateCheckStarted(); });
    }

    startWorker(Job::check);
}

bool VexilUpdateChecker::downloadAndInstallAsync()
{
    if (isThreadRunning())
        return false;

    {
        const juce::ScopedLock sl(lock);
        if (! lastResult.updateAvailable || ! lastResult.canInstall || lastResult.downloadUrl.isEmpty())
            return false;
    }

    startWorker(Job::download);
    return true;
}

void VexilUpdateChecker::startWorker(Job next)
{
    // A worker left running at a shutdown has ended by now (no thread runs): requests run again.
    if (abandonedAtShutdown.exchange(false))
    {
        canceller.reset();
        silenced = false;
    }
    job = next;
    if (shutdownStop == nullptr)
        shutdownStop = new ShutdownStop(*this);
    startThread();
}

void VexilUpdateChecker::stopForShutdown()
{
    shutdownStop = nullptr;
    signalThreadShouldExit();
    canceller.cancel();

    // Once the worker is gone, the next request (JUCE may start up again in this process) runs.
    if (waitForThreadToExit(shutdownWaitMs))
    {
        canceller.reset();
        return;
    }
    silenced = true;
    abandonedAtShutdown = true;
}

UpdateInfo VexilUpdateChecker::getLastResult() const
{
    const juce::ScopedLock sl(lock);
    return lastResult;
}

bool VexilUpdateChecker::isNewerVersion(const juce::String& candidate, const juce::String& current)
{
    return corvane::updater::isNewerVersion(candidate, current);
}

void VexilUpdateChecker::run()
{
    switch (job.load())
    {
        case Job::check:    performCheck(); break;
        case Job::download: performDownload(); break;
        case Job::idle:     break;
    }

    job = Job::idle;
}

template <typename Notification>
void VexilUpdateChecker::postToListeners(Notification notification)
{
    // After JUCE's shutdown the message queue may be gone.
    if (silenced)
        return;

    // The checker may be gone by the time the message thread gets here (only a private
    // instance can be), hence the weak reference.
    juce::MessageManager::callAsync([self = weakSelf, notification]
    {
        if (auto* checker = self.get())
        {
            const juce::ScopedLock sl(checker->lock);
            checker->listeners.call(notification);
        }
    });
}

void VexilUpdateChecker::postDownloadFinished(bool ok, const juce::String& message)
{
    postToListeners([ok, message](Listener& l) { l.updateDownloadFinished(ok, message); });
}

void VexilUpdateChecker::performCheck()
{
    UpdateInfo info;
    info.currentVersion = JucePlugin_VersionString;

    HttpGetOptions options;
    options.extraHeaders = "User-Agent: VexilDelay-Plugin\r\nAccept: application/json\r\n";
    options.connectionTimeoutMs = checkTimeoutMs;

    {
        const auto response = httpGet(settings.baseUrl + UpdateManifest::path, options, canceller);

        if (response.isOk())
        {
            // Read within the limits of a manifest; one that breaks them is not the server's.
            juce::MemoryBlock body;
            const auto bytes = (juce::int64) response.stream->readIntoMemoryBlock(body, UpdateManifest::maxBytes + 1);
            if (bytes > UpdateManifest::maxBytes
                || ! UpdateManifest::read(juce::String::fromUTF8((const char*) body.getData(), (int) body.getSize()),
                                          settings.baseUrl, info))
            {
                info = UpdateInfo();
                info.currentVersion = JucePlugin_VersionString;
                info.errorMessage = connectionFailed();
            }
        }
        else if (response.status != 0)
            info.errorMessage = checkFailed(response.status);
        else
            info.errorMessage = connectionFailed();   // also a base URL the HTTPS rule refuses
    }

    // Without a key no installer could pass verification: offer the release page instead of a
    // download that must fail.
    info.canInstall = info.updateAvailable && info.downloadUrl.isNotEmpty()
                      && ! InstallerSignature::decodePublicKey(settings.publicKey).isEmpty();

    {
        const juce::ScopedLock sl(lock);
        lastResult = info;
    }

    postToListeners([info](Listener& l) { l.updateCheckFinished(info); });
}

void VexilUpdateChecker::performDownload()
{
    juce::String url, fileName;
    juce::int64 sizeBytes = 0;

    {
        const juce::ScopedLock sl(lock);
        url = lastResult.downloadUrl;
        fileName = lastResult.fileName;
        sizeBytes = lastResult.sizeBytes;
    }

    if (url.isEmpty())
        return postDownloadFinished(false, noDownloadUrl());

    // A folder of this download's own that only this user can enter: nobody else can swap the
    // file between its verification and its opening, or plant one of the same name beforehand.
    const auto folder = InstallerFile::makePrivateFolder(juce::File::getSpecialLocation(juce::File::tempDirectory));
    if (folder == juce::File())
        return postDownloadFinished(false, cannotWrite());
    const auto target = InstallerFile::targetIn(folder, fileName);

    juce::String failure;
    if (! downloadTo(target, url, sizeBytes, failure))
    {
        // A partial installer is never left behind for someone to open.
        folder.deleteRecursively();
        return postDownloadFinished(false, failure);
    }

    if (! isAuthentic(target, url))
    {
        folder.deleteRecursively();
        return postDownloadFinished(false, incomplete());
    }

    if (settings.openInstaller)
        settings.openInstaller(target);

    postDownloadFinished(true, {});
}

bool VexilUpdateChecker::downloadTo(const juce::File& target, const juce::String& url, juce::int64 sizeBytes,
                                    juce::String& failure)
{
    HttpGetOptions options;
    options.connectionTimeoutMs = downloadTimeoutMs;
    options.maxRedirects = maxDownloadRedirects;

    const auto response = httpGet(url, options, canceller);

    if (response.refused)
    {
        failure = insecureDownloadUrl();
        return false;
    }

    if (! response.isOk())
    {
        failure = downloadFailed(response.status);
        return false;
    }

    bool written = true;

    {
        juce::FileOutputStream out(target, writeBufferBytes);
        if (out.failedToOpen())
        {
            failure = cannotWrite();
            return false;
        }

        out.setPosition(0);
        out.truncate();

        juce::HeapBlock<char> buffer(copyChunkBytes);
        juce::int64 total = 0;

        while (! threadShouldExit() && ! response.stream->isExhausted())
        {
            const auto bytes = response.stream->read(buffer.get(), copyChunkBytes);
            if (bytes <= 0)
                break;

            if (! out.write(buffer.get(), (size_t) bytes))
            {
                written = false;
                break;
            }

            total += bytes;

            // Off scale (above 1) when the server sends more than the manifest announced.
            if (sizeBytes >= 1)
            {
                const auto progress = (float) ((double) total / (double) sizeBytes);
                postToListeners([progress](Listener& l) { l.updateDownloadProgress(progress); });
            }
        }

        out.flush();
        written = written && out.getStatus().wasOk();
    }

    if (threadShouldExit() || ! written || ! target.existsAsFile() || target.getSize() < 1)
    {
        failure = incomplete();
        return false;
    }

    return true;
}

bool VexilUpdateChecker::isAuthentic(const juce::File& installer, const juce::String& url)
{
    if (InstallerSignature::decodePublicKey(settings.publicKey).isEmpty())
        return false;

    HttpGetOptions options;
    options.connectionTimeoutMs = downloadTimeoutMs;
    options.maxRedirects = maxDownloadRedirects;

    const auto response = httpGet(url + ".sig", options, canceller);
    if (! response.isOk())
        return false;

    // One byte more than a signature, so a longer file is seen for what it is.
    juce::MemoryBlock signature;
    response.stream->readIntoMemoryBlock(signature, signatureBytes + 1);

    return ! threadShouldExit() && InstallerSignature::verify(installer, signature, settings.publicKey);
}

} // namespace corvane::updater
