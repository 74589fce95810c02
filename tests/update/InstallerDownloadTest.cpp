/*
 * Runs whole downloads against the local test server and checks what reaches the listener, the
 * opener and the temporary folder. A test publishes its files, then announce() runs a check that
 * leaves version 2.0 as the known update, and download() fetches it and waits for the report. That
 * order matters, since the checker refuses a download until a check has found an update. opened()
 * examines the file handed over last, and TearDown() destroys the checker before it clears
 * leftover folders. The last two tests time the destruction of a checker whose worker is still
 * busy.
 */
#include <sys/stat.h>

#include "CheckerFixture.h"

using namespace vexiltest;

namespace
{
juce::String utf8(const char* text) { return juce::String::fromUTF8(text); }

// The checker gives this one text for a signature that does not match, a missing signature and an
// installer of zero bytes, so a test expecting it cannot tell those causes apart.
const juce::String incomplete = utf8("Download cancelado ou incompleto.");

struct InstallerDownload : CheckerFixture
{
    // A check that finds version 2.0 with `installerFields` (JSON members, without braces).
    void announce(const juce::String& installerFields)
    {
        // The comma goes in only when fields follow, as a trailing one would make the JSON
        // invalid: announce({}) publishes the version member alone.
        putManifest("{\"version\":\"2.0\"" + (installerFields.isEmpty() ? juce::String() : "," + installerFields) + "}");
        const auto info = check();
        // A failed ASSERT returns from this function only, so the calling test still goes on to
        // its next step.
        ASSERT_TRUE(info.updateAvailable) << info.errorMessage;
    }

    RecordingListener::DownloadResult download()
    {
        // Counted before the start, so that a second download in the same test waits for its own
        // report: with one already recorded, it waits for two.
        const auto before = listener.downloads.size();
        checker->downloadAndInstallAsync();
        EXPECT_TRUE(waitForIdle(listener.checks.size(), before + 1)) << "no download result arrived";
        // With nothing recorded, back() would be undefined, so a result that counts as failed
        // takes its place.
        return listener.downloads.empty() ? RecordingListener::DownloadResult { false, "none" } : listener.downloads.back();
    }

    static juce::MemoryBlock contentOf(const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData(block);
        return block;
    }

    // Looked up on every call, so it follows a change of TMPDIR; a test that changes the variable
    // must keep the real folder first.
    static juce::File temp() { return juce::File::getSpecialLocation(juce::File::tempDirectory); }

    // The download folders the checker has made in the temporary folder.
    static juce::Array<juce::File> downloadFolders()
    {
        return temp().findChildFiles(juce::File::findDirectories, false, "vexil-update-*");
    }

    // The installer handed to the desktop last: in a folder of its own, inside the temporary
    // folder, that only this user may enter.
    juce::File opened()
    {
        const auto installer = opener.opened().getLast();
        const auto folder = installer.getParentDirectory();
        EXPECT_EQ(folder.getParentDirectory(), temp());
        EXPECT_TRUE(folder.getFileName().startsWith("vexil-update-")) << folder.getFullPathName();
        struct stat info {};
        EXPECT_EQ(::stat(folder.getFullPathName().toRawUTF8(), &info), 0);
        // The mask keeps the nine permission bits and drops the file type, so a directory's mode
        // of 040700 compares as 0700.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << "owner only";
        return installer;
    }

    void TearDown() override
    {
        // The checker goes first, because its worker may still be writing into a folder the loop
        // is about to delete.
        CheckerFixture::TearDown();
        for (auto& f : downloadFolders())
            f.deleteRecursively();
    }
};
} // namespace

TEST_F(InstallerDownload, ReportsProgressThenOpensTheVerifiedInstaller)
{
    const auto content = testInstaller(200000);
    putSignedInstaller("Progress.pkg", content);

    announce(R"("mac_installer":"Progress.pkg","size":200000)");
    const auto result = download();

    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.message, juce::String());
    ASSERT_EQ(opener.opened().size(), 1);
    const auto installer = opened();
    EXPECT_EQ(installer.getFileName(), "Progress.pkg");
    EXPECT_EQ(contentOf(installer), content);

    // Several 64 KiB chunks, rising, ending exactly at the whole file, all before the end report.
    ASSERT_GE(listener.progress.size(), 2u);
    for (size_t i = 1; i < listener.progress.size(); ++i)
        EXPECT_GT(listener.progress[i], listener.progress[i - 1]);
    // With full 65536-byte reads, 200000 bytes give about 0.33, 0.66, 0.98 and 1.0; a report of
    // zero before the first bytes would fail here.
    EXPECT_GT(listener.progress.front(), 0.0f);
    EXPECT_FLOAT_EQ(listener.progress.back(), 1.0f);
    EXPECT_FALSE(listener.progressAfterFinish);
    EXPECT_TRUE(listener.allOnMessageThread);
}

TEST_F(InstallerDownload, WithoutAnAnnouncedSizeReportsNoProgressButFinishes)
{
    const auto content = testInstaller(150000, 2);
    putSignedInstaller("NoSize.pkg", content);

    // A size of 0 counts as not announced. There is no total to divide by, so the listener gets
    // only the end report.
    announce(R"("mac_installer":"NoSize.pkg","size":0)");
    const auto result = download();

    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(listener.progress.empty());
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_EQ(contentOf(opened()), content);
}

TEST_F(InstallerDownload, AWrongSizeGivesOffScaleProgressAndIsJudgedByTheFileAlone)
{
    const auto content = testInstaller(200000, 3);
    putSignedInstaller("Undersold.pkg", content);

    announce(R"("mac_installer":"Undersold.pkg","size":1000)");
    const auto result = download();

    EXPECT_TRUE(result.ok);
    ASSERT_FALSE(listener.progress.empty());
    // Progress is the bytes received over the announced size, without a clamp: 200000 / 1000 =
    // 200. The size plays no part in accepting the file, which the signature decides.
    EXPECT_FLOAT_EQ(listener.progress.back(), 200.0f);
    EXPECT_EQ(opener.opened().size(), 1);
}

TEST_F(InstallerDownload, AnUnverifiedInstallerIsDeletedAndNeverOpened)
{
    const auto content = testInstaller(80000, 4);
    auto tampered = content;
    // One flipped bit is enough for a signature that is well formed but belongs to different
    // bytes.
    static_cast<char*>(tampered.getData())[1234] ^= 0x40;

    struct Case
    {
        const char* what;
        juce::MemoryBlock signature;   // empty: no .sig published
    };

    auto shortSignature = signer.sign(content);
    shortSignature.setSize(32);

    const Case cases[] = {
        { "signature over other bytes", signer.sign(tampered) },
        { "signature by another key", TestSigner().sign(content) },
        { "truncated signature", shortSignature },
        { "no signature published", {} },
    };

    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case needs a new name: a .sig from an earlier case would still be on the server,
        // and the last case would no longer be one without a signature.
        const auto name = "Unverified" + juce::String(++n) + ".pkg";
        server.putFile(name, content);
        if (! c.signature.isEmpty())
            server.putFile(name + ".sig", c.signature);

        announce("\"mac_installer\":\"" + name + "\",\"size\":80000");
        const auto result = download();

        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, incomplete);
        EXPECT_TRUE(downloadFolders().isEmpty()) << "the file goes, and its folder with it";
    }

    EXPECT_TRUE(opener.opened().isEmpty());
}

TEST_F(InstallerDownload, WithoutAUsableKeyNothingIsOfferedOrFetched)
{
    // A build without the signer's key could never verify an installer: the check says so and
    // the download is refused before anything is fetched.
    server.putFile("Setup.pkg", testInstaller(5000, 11));
    for (const auto& key : { juce::String(), juce::String("0123") })
    {
        SCOPED_TRACE("key \"" + key + "\"");
        // The key is fixed when a checker is built, so each one needs a new checker. That checker
        // knows of no update until check() below has run; without it the refusal would prove
        // nothing about the key.
        replaceChecker(server.url(), key);
        putManifest(R"({"version":"2.0","mac_installer":"Setup.pkg","url":"https://quelteffects.com/vexil"})");
        const auto info = check();
        // The update and its release page are still reported; only installing is withheld.
        EXPECT_TRUE(info.updateAvailable);
        EXPECT_FALSE(info.canInstall);
        EXPECT_EQ(info.releaseUrl, "https://quelteffects.com/vexil");

        EXPECT_FALSE(checker->downloadAndInstallAsync());
        EXPECT_FALSE(checker->isThreadRunning());
    }
    // Gives a stray notification time to arrive, so that the empty list below means none was sent.
    pumpFor(200);
    EXPECT_TRUE(listener.downloads.empty());
    EXPECT_TRUE(downloadFolders().isEmpty());

    // With the key, the same update can be installed.
    replaceChecker(server.url());
    EXPECT_TRUE(check().canInstall);
}

TEST_F(InstallerDownload, SavesOnlyTheLastComponentOfTheManifestName)
{
    const auto content = testInstaller(5000, 5);
    putSignedInstaller("served.pkg", content);
    // Every case fetches the same bytes through mac_url, so the manifest name affects only the
    // name on disk.
    const auto url = server.url("/served.pkg");

    struct Case
    {
        const char* manifestName;
        const char* savedAs;
    };

    // What follows the last slash or backslash is kept. The four backslashes are two in the JSON
    // text and one after parsing. A "~" is an ordinary file name here and is not expanded to the
    // home folder, while ".." leaves no usable name, so the default one is taken.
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
        announce("\"mac_installer\":\"" + juce::String(c.manifestName) + "\",\"mac_url\":\"" + url + "\"");
        EXPECT_TRUE(download().ok);

        const auto installer = opened();
        EXPECT_EQ(installer.getFileName(), c.savedAs);
        EXPECT_EQ(contentOf(installer), content);
        // The download folder sits directly inside temp(), so this is where "../x-traversal.pkg"
        // would land if its parent step were followed.
        EXPECT_FALSE(temp().getChildFile("x-traversal.pkg").exists());
    }
}

TEST_F(InstallerDownload, EachDownloadGetsAFreshFolderAndNeverOpensAFilePlantedBeforehand)
{
    const auto content = testInstaller(3000, 6);
    putSignedInstaller("VexilDelay-macOS-Installer.pkg", content);

    // Someone else's file of the same name in the shared temporary folder is not ours to open.
    const auto planted = temp().getChildFile("VexilDelay-macOS-Installer.pkg");
    ASSERT_TRUE(planted.replaceWithText("planted"));

    // Without installer fields the checker falls back to its default name under the base URL,
    // which is the name planted above.
    announce({});
    EXPECT_EQ(checker->getLastResult().downloadUrl, server.url("/VexilDelay-macOS-Installer.pkg"));
    ASSERT_TRUE(download().ok);
    const auto first = opened();
    // The known update outlives a finished download, so no new check is needed in between.
    ASSERT_TRUE(download().ok);
    const auto second = opened();

    EXPECT_NE(first.getParentDirectory(), second.getParentDirectory());
    EXPECT_EQ(contentOf(first), content);
    EXPECT_EQ(contentOf(second), content);
    EXPECT_EQ(planted.loadFileAsString(), "planted");
    EXPECT_FALSE(opener.opened().contains(planted));
    planted.deleteFile();
}

TEST_F(InstallerDownload, FollowsARedirectOnLoopbackForInstallerAndSignature)
{
    const auto content = testInstaller(7000, 8);
    putSignedInstaller("Moved.pkg", content);

    // The signature is fetched from the same address plus ".sig", so it redirects the same way.
    announce("\"mac_installer\":\"Moved.pkg\",\"mac_url\":\"" + server.url("/redirect?to=" + server.url("/Moved.pkg")) + "\"");
    const auto result = download();

    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_EQ(contentOf(opened()), content);
}

TEST_F(InstallerDownload, ReportsEachFailureWithItsOwnText)
{
    // A refused connection yields no HTTP status, which the message shows as 0.
    const auto refusedUrl = "http://127.0.0.1:" + juce::String(unusedLoopbackPort()) + "/x.pkg";
    // Plain HTTP is accepted for the loopback server but not for another host, whether the
    // manifest names it or a redirect leads there.
    const auto insecure = utf8("Endereço de download recusado: somente HTTPS é aceito.");

    struct Case
    {
        const char* what;
        juce::String installerFields;
        juce::String expected;
    };

    // Stops inside the mac_url string; each case appends its address and the closing quote.
    const juce::String failing = R"("mac_installer":"Failing.pkg","mac_url":")";

    const Case cases[] = {
        { "status 404", failing + server.url("/status/404") + "\"", utf8("Falha ao baixar instalador (HTTP 404).") },
        { "status 503", failing + server.url("/status/503") + "\"", utf8("Falha ao baixar instalador (HTTP 503).") },
        { "refused connection", failing + refusedUrl + "\"", utf8("Falha ao baixar instalador (HTTP 0).") },
        { "plain http to another host", failing + "http://cdn.quelteffects.com/x.pkg\"", insecure },
        { "redirect to plain http elsewhere",
          failing + server.url("/redirect?to=http://cdn.quelteffects.com/x.pkg") + "\"", insecure },
        { "an empty installer", R"("mac_installer":"Empty.pkg")", incomplete },
    };

    server.putFile("Empty.pkg", {});

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        announce(c.installerFields);
        const auto result = download();

        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, c.expected);
        EXPECT_TRUE(downloadFolders().isEmpty()) << "nothing is left behind";
    }
    EXPECT_TRUE(opener.opened().isEmpty());

    // No folder can be made where the installer would go: the temporary folder is a file.
    putSignedInstaller("Setup.pkg", testInstaller(100, 9));
    announce(R"("mac_installer":"Setup.pkg")");
    // Read before TMPDIR changes, since temp() would then return the broken path and the real one
    // could not be put back.
    const auto realTemp = temp();
    const auto notAFolder = realTemp.getChildFile("not-a-folder");
    // A plain file in the folder's place makes creating a subfolder fail even for root, which
    // removing write permission would not.
    ASSERT_TRUE(notAFolder.replaceWithText("x"));
    ::setenv("TMPDIR", notAFolder.getFullPathName().toRawUTF8(), 1);   // the worker is idle now
    // The check has already run, so only the download meets the broken path. download() waits for
    // the worker to stop, which lets the variable be changed back without a race.
    const auto result = download();
    ::setenv("TMPDIR", realTemp.getFullPathName().toRawUTF8(), 1);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, utf8("Não foi possível gravar o instalador em disco."));
    EXPECT_TRUE(opener.opened().isEmpty());
    notAFolder.deleteFile();
}

TEST_F(InstallerDownload, IsRefusedWithoutAKnownUpdate)
{
    // Before any check.
    EXPECT_FALSE(checker->downloadAndInstallAsync());
    EXPECT_FALSE(checker->isThreadRunning());

    // After a check that found nothing newer.
    putManifest(R"({"version":"1.0.0","mac_installer":"Setup.pkg"})");
    // Holds as long as the running version is at least 1.0.0.
    EXPECT_FALSE(check().updateAvailable);
    EXPECT_FALSE(checker->downloadAndInstallAsync());
    EXPECT_FALSE(checker->isThreadRunning());

    pumpFor(200);
    EXPECT_TRUE(listener.downloads.empty());
    // The one start belongs to the check above; a refused download announces none.
    EXPECT_EQ(listener.started, 1);
}

TEST_F(InstallerDownload, DestroyingTheCheckerStopsASlowDownloadWithinItsBound)
{
    // About 20 seconds of trickle: one 64 KiB chunk would take far longer than the 4 s wait.
    const auto content = testInstaller(400000, 10);
    putSignedInstaller("Slow.pkg", content);

    // 400000 / 2048 makes 196 pieces, sent 0.1 s apart: about 19.6 s in all.
    announce("\"mac_installer\":\"Slow.pkg\",\"mac_url\":\"" + server.url("/slow/Slow.pkg?chunk=2048&delay=0.1") + "\",\"size\":400000");
    ASSERT_TRUE(checker->downloadAndInstallAsync());
    // The file exists on disk before it is complete, so seeing it means the worker is in
    // mid-transfer. Exactly one folder is required, so a leftover from elsewhere would keep this
    // false.
    const auto begun = [this] {
        const auto folders = downloadFolders();
        return folders.size() == 1 && folders[0].getChildFile("Slow.pkg").existsAsFile();
    };
    ASSERT_TRUE(pumpUntil(begun, 10000)) << "the download never began";

    const auto start = juce::Time::getMillisecondCounterHiRes();
    checker.reset();
    const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;

    // The 4 s wait plus 2 s of slack, still far below the time the whole transfer needs.
    EXPECT_LT(elapsedMs, 6000.0);
    // Anything still queued when the checker went would reach the listener now.
    pumpFor(200);
    EXPECT_TRUE(listener.downloads.empty());
    EXPECT_TRUE(downloadFolders().isEmpty());
    EXPECT_TRUE(opener.opened().isEmpty());
}

TEST_F(InstallerDownload, DestroyingTheCheckerStopsASlowCheckWithinItsBound)
{
    putManifest(R"({"version":"2.0"})");
    // The delay is part of the base URL, so the manifest request itself hangs for 30 s.
    replaceChecker(server.url("/delay/30"));
    checker->checkForUpdatesAsync(false);
    // Lets the worker get into the blocked request; destroying the checker earlier might not
    // interrupt anything.
    pumpFor(300);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    checker.reset();
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 6000.0);

    pumpFor(200);
    EXPECT_TRUE(listener.checks.empty());
}
