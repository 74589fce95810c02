#include "CheckerFixture.h"

using namespace vexiltest;

namespace
{
juce::String utf8(const char* text) { return juce::String::fromUTF8(text); }

const juce::String incomplete = utf8("Download cancelado ou incompleto.");

struct InstallerDownload : CheckerFixture
{
    // A check that finds version 2.0 with `installerFields` (JSON members, without braces).
    void announce(const juce::String& installerFields)
    {
        putManifest("{\"version\":\"2.0\"" + (installerFields.isEmpty() ? juce::String() : "," + installerFields) + "}");
        const auto info = check();
        ASSERT_TRUE(info.updateAvailable) << info.errorMessage;
    }

    RecordingListener::DownloadResult download()
    {
        const auto before = listener.downloads.size();
        checker->downloadAndInstallAsync();
        EXPECT_TRUE(waitForIdle(listener.checks.size(), before + 1)) << "no download result arrived";
        return listener.downloads.empty() ? RecordingListener::DownloadResult { false, "none" } : listener.downloads.back();
    }

    static juce::MemoryBlock contentOf(const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData(block);
        return block;
    }

    void TearDown() override
    {
        CheckerFixture::TearDown();
        for (auto& f : cleanup)
            f.deleteRecursively();
    }

    juce::Array<juce::File> cleanup;
};
} // namespace

TEST_F(InstallerDownload, ReportsProgressThenOpensTheVerifiedInstaller)
{
    const auto content = testInstaller(200000);
    putSignedInstaller("Progress.pkg", content);
    const auto target = tempFile("Progress.pkg");
    cleanup.add(target);

    announce(R"("mac_installer":"Progress.pkg","size":200000)");
    const auto result = download();

    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.message, juce::String());
    EXPECT_EQ(contentOf(target), content);
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_EQ(opener.opened()[0], target);

    // Several 64 KiB chunks, rising, ending exactly at the whole file, all before the end report.
    ASSERT_GE(listener.progress.size(), 2u);
    for (size_t i = 1; i < listener.progress.size(); ++i)
        EXPECT_GT(listener.progress[i], listener.progress[i - 1]);
    EXPECT_GT(listener.progress.front(), 0.0f);
    EXPECT_FLOAT_EQ(listener.progress.back(), 1.0f);
    EXPECT_FALSE(listener.progressAfterFinish);
    EXPECT_TRUE(listener.allOnMessageThread);
}

TEST_F(InstallerDownload, WithoutAnAnnouncedSizeReportsNoProgressButFinishes)
{
    const auto content = testInstaller(150000, 2);
    putSignedInstaller("NoSize.pkg", content);
    cleanup.add(tempFile("NoSize.pkg"));

    announce(R"("mac_installer":"NoSize.pkg","size":0)");
    const auto result = download();

    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(listener.progress.empty());
    EXPECT_EQ(contentOf(tempFile("NoSize.pkg")), content);
    EXPECT_EQ(opener.opened().size(), 1);
}

TEST_F(InstallerDownload, AWrongSizeGivesOffScaleProgressAndIsJudgedByTheFileAlone)
{
    const auto content = testInstaller(200000, 3);
    putSignedInstaller("Undersold.pkg", content);
    cleanup.add(tempFile("Undersold.pkg"));

    announce(R"("mac_installer":"Undersold.pkg","size":1000)");
    const auto result = download();

    EXPECT_TRUE(result.ok);
    ASSERT_FALSE(listener.progress.empty());
    EXPECT_FLOAT_EQ(listener.progress.back(), 200.0f);
    EXPECT_EQ(opener.opened().size(), 1);
}

TEST_F(InstallerDownload, AnUnverifiedInstallerIsDeletedAndNeverOpened)
{
    const auto content = testInstaller(80000, 4);
    auto tampered = content;
    static_cast<char*>(tampered.getData())[1234] ^= 0x40;

    struct Case
    {
        const char* what;
        juce::MemoryBlock signature;   // empty: no .sig published
        juce::String key;              // "<signer>": the test signer's key
    };

    auto shortSignature = signer.sign(content);
    shortSignature.setSize(32);

    const Case cases[] = {
        { "signature over other bytes", signer.sign(tampered), "<signer>" },
        { "signature by another key", TestSigner().sign(content), "<signer>" },
        { "truncated signature", shortSignature, "<signer>" },
        { "no signature published", {}, "<signer>" },
        { "no key configured", signer.sign(content), {} },
        { "a key that is not a key", signer.sign(content), "0123" },
    };

    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto name = "Unverified" + juce::String(++n) + ".pkg";
        const auto target = tempFile(name);
        cleanup.add(target);

        server.putFile(name, content);
        if (! c.signature.isEmpty())
            server.putFile(name + ".sig", c.signature);

        replaceChecker(server.url(), c.key);
        announce("\"mac_installer\":\"" + name + "\",\"size\":80000");
        const auto result = download();

        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, incomplete);
        EXPECT_FALSE(target.exists());
    }

    EXPECT_TRUE(opener.opened().isEmpty());
}

TEST_F(InstallerDownload, SavesOnlyTheLastComponentOfTheManifestName)
{
    const auto content = testInstaller(5000, 5);
    putSignedInstaller("served.pkg", content);
    const auto url = server.url("/served.pkg");
    const auto temp = juce::File::getSpecialLocation(juce::File::tempDirectory);

    struct Case
    {
        const char* manifestName;
        const char* savedAs;
    };

    const Case cases[] = {
        { "../x-traversal.pkg", "x-traversal.pkg" },
        { "a/b-nested.pkg", "b-nested.pkg" },
        { "..\\\\w-backslash.pkg", "w-backslash.pkg" },
        { "~", "~" },
        { "..", "VexilDelay-macOS-Installer.pkg" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.manifestName);
        // Built literally: getChildFile("~") would mean the home folder.
        const juce::File expected(temp.getFullPathName() + "/" + c.savedAs);
        cleanup.add(expected);
        const juce::File escaped(temp.getParentDirectory().getFullPathName() + "/" + c.savedAs);

        announce("\"mac_installer\":\"" + juce::String(c.manifestName) + "\",\"mac_url\":\"" + url + "\"");
        EXPECT_TRUE(download().ok);

        EXPECT_EQ(contentOf(expected), content);
        EXPECT_EQ(opener.opened().getLast(), expected);
        if (juce::String(c.savedAs) != "~")
        {
            EXPECT_FALSE(escaped.exists());
        }
    }
}

TEST_F(InstallerDownload, TheDefaultInstallerReplacesAnOlderFileOfTheSameName)
{
    const auto content = testInstaller(3000, 6);
    putSignedInstaller("VexilDelay-macOS-Installer.pkg", content);
    const auto target = tempFile("VexilDelay-macOS-Installer.pkg");
    cleanup.add(target);
    target.replaceWithData(testInstaller(90000, 7).getData(), 90000);

    announce({});
    EXPECT_EQ(checker->getLastResult().downloadUrl, server.url("/VexilDelay-macOS-Installer.pkg"));
    EXPECT_TRUE(download().ok);
    EXPECT_EQ(contentOf(target), content);
}

TEST_F(InstallerDownload, FollowsARedirectOnLoopbackForInstallerAndSignature)
{
    const auto content = testInstaller(7000, 8);
    putSignedInstaller("Moved.pkg", content);
    cleanup.add(tempFile("Moved.pkg"));

    // The signature is fetched from the same address plus ".sig", so it redirects the same way.
    announce("\"mac_installer\":\"Moved.pkg\",\"mac_url\":\"" + server.url("/redirect?to=" + server.url("/Moved.pkg")) + "\"");
    const auto result = download();

    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_EQ(contentOf(tempFile("Moved.pkg")), content);
}

TEST_F(InstallerDownload, ReportsEachFailureWithItsOwnText)
{
    const auto refusedUrl = "http://127.0.0.1:" + juce::String(unusedLoopbackPort()) + "/x.pkg";
    const auto insecure = utf8("Endereço de download recusado: somente HTTPS é aceito.");

    // A directory in the way of the target file cannot be replaced by a download.
    const auto blocked = tempFile("Blocked.pkg");
    cleanup.add(blocked);
    blocked.getChildFile("keep").create();
    putSignedInstaller("Blocked.pkg", testInstaller(100, 9));

    struct Case
    {
        const char* what;
        juce::String installerFields;
        juce::String expected;
    };

    const juce::String failing = R"("mac_installer":"Failing.pkg","mac_url":")";
    cleanup.add(tempFile("Failing.pkg"));

    const Case cases[] = {
        { "status 404", failing + server.url("/status/404") + "\"", utf8("Falha ao baixar instalador (HTTP 404).") },
        { "status 503", failing + server.url("/status/503") + "\"", utf8("Falha ao baixar instalador (HTTP 503).") },
        { "refused connection", failing + refusedUrl + "\"", utf8("Falha ao baixar instalador (HTTP 0).") },
        { "plain http to another host", failing + "http://cdn.quelteffects.com/x.pkg\"", insecure },
        { "redirect to plain http elsewhere",
          failing + server.url("/redirect?to=http://cdn.quelteffects.com/x.pkg") + "\"", insecure },
        { "target cannot be written", R"("mac_installer":"Blocked.pkg")", utf8("Não foi possível gravar o instalador em disco.") },
        { "an empty installer", R"("mac_installer":"Empty.pkg")", incomplete },
    };

    server.putFile("Empty.pkg", {});
    cleanup.add(tempFile("Empty.pkg"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        announce(c.installerFields);
        const auto result = download();

        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, c.expected);
    }

    EXPECT_TRUE(blocked.isDirectory());
    EXPECT_FALSE(tempFile("Empty.pkg").exists());
    EXPECT_TRUE(opener.opened().isEmpty());
}

TEST_F(InstallerDownload, IsRefusedWithoutAKnownUpdate)
{
    // Before any check.
    checker->downloadAndInstallAsync();
    EXPECT_FALSE(checker->isThreadRunning());

    // After a check that found nothing newer.
    putManifest(R"({"version":"1.0.0","mac_installer":"Setup.pkg"})");
    EXPECT_FALSE(check().updateAvailable);
    checker->downloadAndInstallAsync();
    EXPECT_FALSE(checker->isThreadRunning());

    pumpFor(200);
    EXPECT_TRUE(listener.downloads.empty());
    EXPECT_EQ(listener.started, 1);
}

TEST_F(InstallerDownload, DestroyingTheCheckerStopsASlowDownloadWithinItsBound)
{
    // About 20 seconds of trickle: one 64 KiB chunk would take far longer than the 4 s wait.
    const auto content = testInstaller(400000, 10);
    putSignedInstaller("Slow.pkg", content);
    const auto target = tempFile("Slow.pkg");
    cleanup.add(target);

    announce("\"mac_installer\":\"Slow.pkg\",\"mac_url\":\"" + server.url("/slow/Slow.pkg?chunk=2048&delay=0.1") + "\",\"size\":400000");
    checker->downloadAndInstallAsync();
    ASSERT_TRUE(pumpUntil([&] { return target.existsAsFile(); }, 10000)) << "the download never began";

    const auto start = juce::Time::getMillisecondCounterHiRes();
    checker.reset();
    const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_LT(elapsedMs, 6000.0);
    pumpFor(200);
    EXPECT_TRUE(listener.downloads.empty());
    EXPECT_FALSE(target.exists());
    EXPECT_TRUE(opener.opened().isEmpty());
}

TEST_F(InstallerDownload, DestroyingTheCheckerStopsASlowCheckWithinItsBound)
{
    putManifest(R"({"version":"2.0"})");
    replaceChecker(server.url("/delay/30"));
    checker->checkForUpdatesAsync(false);
    pumpFor(300);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    checker.reset();
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 6000.0);

    pumpFor(200);
    EXPECT_TRUE(listener.checks.empty());
}
