#include "CheckerFixture.h"

using namespace vexiltest;
using corvane::updater::UpdateInfo;

namespace
{
juce::String utf8(const char* text) { return juce::String::fromUTF8(text); }

using UpdateCheck = CheckerFixture;
} // namespace

TEST_F(UpdateCheck, ReadsEveryManifestFieldWithItsFallbacks)
{
    const auto base = server.url();
    const juce::String defaultName = "VexilDelay-macOS-Installer.pkg";

    struct Case
    {
        const char* what;
        juce::String manifest;
        UpdateInfo expected;   // currentVersion and errorMessage are checked for every case
    };

    const auto info = [](juce::String latest, juce::String title, juce::String notes, juce::String releaseUrl,
                         juce::String downloadUrl, juce::String fileName, juce::int64 size, bool available)
    {
        UpdateInfo i;
        i.latestVersion = latest;
        i.title = title;
        i.notes = notes;
        i.releaseUrl = releaseUrl;
        i.downloadUrl = downloadUrl;
        i.fileName = fileName;
        i.sizeBytes = size;
        i.updateAvailable = available;
        return i;
    };

    const Case cases[] = {
        { "every primary key",
          R"({"version":"1.2.0","title":"Vexil 1.2","notes":"Faster tape","url":"https://quelteffects.com/r/1.2",
              "mac_installer":"Setup.pkg","size":1234})",
          info("1.2.0", "Vexil 1.2", "Faster tape", "https://quelteffects.com/r/1.2", base + "/Setup.pkg", "Setup.pkg", 1234, true) },
        { "fallback keys of a release feed",
          R"({"tag_name":"v1.2.0","name":"Release 1.2","body":"Notes from the feed"})",
          info("v1.2.0", "Release 1.2", "Notes from the feed", {}, base + "/" + defaultName, defaultName, 0, true) },
        { "empty primary keys fall back",
          R"({"version":"","tag_name":"v1.2.0","title":"","name":"N","notes":"","body":"B"})",
          info("v1.2.0", "N", "B", {}, base + "/" + defaultName, defaultName, 0, true) },
        { "primary keys win over fallbacks",
          R"({"version":"2.0","tag_name":"v3.0","title":"T","name":"N","notes":"Nt","body":"B"})",
          info("2.0", "T", "Nt", {}, base + "/" + defaultName, defaultName, 0, true) },
        { "the running version is not an update",
          R"({"version":"1.0.0"})",
          info("1.0.0", {}, {}, {}, base + "/" + defaultName, defaultName, 0, false) },
        { "an older version is not an update",
          R"({"version":"0.9.5","size":5})",
          info("0.9.5", {}, {}, {}, base + "/" + defaultName, defaultName, 5, false) },
        { "mac_url wins and keeps the installer name",
          R"({"version":"2.0","mac_installer":"Setup.pkg","mac_url":"https://cdn.quelteffects.com/dl/Setup-2.0.pkg"})",
          info("2.0", {}, {}, {}, "https://cdn.quelteffects.com/dl/Setup-2.0.pkg", "Setup.pkg", 0, true) },
        { "mac_url alone takes the default name",
          R"({"version":"2.0","mac_url":"https://cdn.quelteffects.com/dl/x"})",
          info("2.0", {}, {}, {}, "https://cdn.quelteffects.com/dl/x", defaultName, 0, true) },
        { "an absolute installer address is used as it stands",
          R"({"version":"2.0","mac_installer":"HTTPS://cdn.quelteffects.com/Vexil.pkg"})",
          info("2.0", {}, {}, {}, "HTTPS://cdn.quelteffects.com/Vexil.pkg", "HTTPS://cdn.quelteffects.com/Vexil.pkg", 0, true) },
        { "a size sent as text",
          R"({"version":"2.0","size":"4096"})",
          info("2.0", {}, {}, {}, base + "/" + defaultName, defaultName, 4096, true) },
        { "a size beyond 32 bits",
          R"({"version":"2.0","size":5000000000})",
          info("2.0", {}, {}, {}, base + "/" + defaultName, defaultName, 5000000000LL, true) },
        { "an empty object",
          "{}",
          info({}, {}, {}, {}, base + "/" + defaultName, defaultName, 0, false) },
        { "unknown keys are ignored",
          R"({"version":"1.1","channel":"beta","assets":[1,2]})",
          info("1.1", {}, {}, {}, base + "/" + defaultName, defaultName, 0, true) },
        { "text in UTF-8",
          utf8(R"({"version":"1.1","notes":"Correção de áudio"})"),
          info("1.1", {}, utf8("Correção de áudio"), {}, base + "/" + defaultName, defaultName, 0, true) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        putManifest(c.manifest);

        const auto got = check();
        EXPECT_EQ(got.currentVersion, "1.0.0");
        EXPECT_EQ(got.latestVersion, c.expected.latestVersion);
        EXPECT_EQ(got.title, c.expected.title);
        EXPECT_EQ(got.notes, c.expected.notes);
        EXPECT_EQ(got.releaseUrl, c.expected.releaseUrl);
        EXPECT_EQ(got.downloadUrl, c.expected.downloadUrl);
        EXPECT_EQ(got.fileName, c.expected.fileName);
        EXPECT_EQ(got.sizeBytes, c.expected.sizeBytes);
        EXPECT_EQ(got.updateAvailable, c.expected.updateAvailable);
        EXPECT_EQ(got.errorMessage, juce::String());
    }
}

TEST_F(UpdateCheck, ReportsEveryFailureWithItsOwnText)
{
    const auto connection = utf8("Não foi possível conectar ao servidor de atualizações.");
    const auto invalid = utf8("Resposta de atualização inválida.");
    const auto refusedPort = "http://127.0.0.1:" + juce::String(unusedLoopbackPort());

    struct Case
    {
        const char* what;
        juce::String baseUrl;
        juce::String manifest;
        juce::String expected;
    };

    const Case cases[] = {
        { "status 404", server.url("/status/404"), {}, utf8("Erro ao verificar atualizações (HTTP 404).") },
        { "status 500", server.url("/status/500"), {}, utf8("Erro ao verificar atualizações (HTTP 500).") },
        { "refused connection", refusedPort, {}, connection },
        { "plain http to another host", "http://updates.quelteffects.com", {}, connection },
        { "redirect to plain http elsewhere",
          server.url("/redirect?to=http://updates.quelteffects.com/x"), {}, connection },
        { "a JSON array", server.url(), "[1, 2, 3]", invalid },
        { "a JSON text", server.url(), "\"1.2.0\"", invalid },
        { "a JSON number", server.url(), "2", invalid },
        { "not JSON", server.url(), "<html>Moved</html>", invalid },
        { "an empty body", server.url(), "", invalid },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        putManifest(c.manifest);
        replaceChecker(c.baseUrl);

        const auto got = check();
        EXPECT_EQ(got.errorMessage, c.expected);
        EXPECT_EQ(got.currentVersion, "1.0.0");
        EXPECT_FALSE(got.updateAvailable);
        EXPECT_EQ(got.latestVersion, juce::String());
        EXPECT_EQ(got.downloadUrl, juce::String());
        EXPECT_EQ(got.fileName, juce::String());
    }
}

TEST_F(UpdateCheck, FollowsARedirectOnLoopback)
{
    server.putText("moved/vexil-version.json", R"({"version":"1.3.0"})");

    // The manifest path lands at the end of the redirect's target.
    replaceChecker(server.url("/redirect?to=" + server.url("/moved")));
    const auto got = check();
    EXPECT_EQ(got.errorMessage, juce::String());
    EXPECT_EQ(got.latestVersion, "1.3.0");
    EXPECT_TRUE(got.updateAvailable);
}

TEST_F(UpdateCheck, IdentifiesItselfAndAsksForJson)
{
    replaceChecker(server.url("/echo"));

    const auto got = check();
    EXPECT_EQ(got.title, "VexilDelay-Plugin");
    EXPECT_EQ(got.notes, "application/json");
}

TEST_F(UpdateCheck, StartsSynchronouslyAndFinishesOnTheMessageThread)
{
    putManifest(R"({"version":"1.1.0"})");

    checker->checkForUpdatesAsync(false);
    EXPECT_EQ(listener.started, 1);       // before any message was dispatched
    EXPECT_TRUE(listener.checks.empty());

    ASSERT_TRUE(waitForIdle(1, 0));
    EXPECT_TRUE(listener.allOnMessageThread);
    EXPECT_EQ(checker->getLastResult().latestVersion, "1.1.0");
}

TEST_F(UpdateCheck, ASecondRequestWhileOneRunsDoesNothing)
{
    putManifest(R"({"version":"1.1.0"})");
    replaceChecker(server.url("/delay/1"));

    checker->checkForUpdatesAsync(false);
    checker->checkForUpdatesAsync(true);
    checker->downloadAndInstallAsync();
    EXPECT_EQ(listener.started, 1);

    ASSERT_TRUE(waitForIdle(1, 0));
    pumpFor(300);
    EXPECT_EQ(listener.started, 1);
    EXPECT_EQ(listener.checks.size(), 1u);
    EXPECT_TRUE(listener.downloads.empty());

    // Once idle, the next request runs again.
    EXPECT_EQ(check().latestVersion, "1.1.0");
    EXPECT_EQ(listener.started, 2);
}

TEST_F(UpdateCheck, ListenersAreKeptOnceAndCanLeave)
{
    putManifest(R"({"version":"1.1.0"})");

    RecordingListener other, leaving;
    checker->addUpdateListener(&other);
    checker->addUpdateListener(&other);
    checker->addUpdateListener(&listener);
    checker->addUpdateListener(nullptr);
    checker->addUpdateListener(&leaving);
    checker->removeUpdateListener(&leaving);

    check();
    EXPECT_EQ(other.started, 1);
    EXPECT_EQ(other.checks.size(), 1u);
    EXPECT_EQ(listener.checks.size(), 1u);
    EXPECT_EQ(leaving.started, 0);
    EXPECT_TRUE(leaving.checks.empty());

    checker->removeUpdateListener(&other);
}

TEST_F(UpdateCheck, AListenerThatLeavesBeforeDeliveryHearsNothing)
{
    putManifest(R"({"version":"1.1.0"})");
    RecordingListener closing;
    checker->addUpdateListener(&closing);

    // Without pumping, the finished worker's result waits in the message queue.
    checker->checkForUpdatesAsync(false);
    for (int i = 0; i < 2000 && checker->isThreadRunning(); ++i)
        juce::Thread::sleep(5);
    ASSERT_FALSE(checker->isThreadRunning());
    checker->removeUpdateListener(&closing);

    ASSERT_TRUE(waitForIdle(1, 0));
    EXPECT_EQ(closing.started, 1);
    EXPECT_TRUE(closing.checks.empty());
    EXPECT_EQ(listener.checks.size(), 1u);
}

TEST_F(UpdateCheck, AFailedCheckReplacesAnEarlierUpdateAndRefusesTheDownload)
{
    putManifest(R"({"version":"2.0","mac_installer":"Setup.pkg"})");
    ASSERT_TRUE(check().updateAvailable);

    putManifest("not json");
    const auto failed = check();
    EXPECT_FALSE(failed.updateAvailable);
    EXPECT_EQ(checker->getLastResult().downloadUrl, juce::String());

    checker->downloadAndInstallAsync();
    EXPECT_FALSE(checker->isThreadRunning());
    pumpFor(200);
    EXPECT_TRUE(listener.downloads.empty());
}

TEST_F(UpdateCheck, AManifestBeyondTheLimitsOfAPresetFailsLikeAnUnreachableServer)
{
    const auto connection = utf8("Não foi possível conectar ao servidor de atualizações.");
    const auto deep = juce::String::repeatedString("[", 100000) + juce::String::repeatedString("]", 100000);
    const auto padded = "{\"version\":\"2.0\",\"notes\":\"" + juce::String::repeatedString("x", 1100 * 1000) + "\"}";

    struct Case
    {
        const char* what;
        juce::String manifest;
    };
    const Case cases[] = {
        { "nested far deeper than any manifest", "{\"version\":\"2.0\",\"extra\":" + deep + "}" },
        { "larger than any manifest", padded },
        { "a size too large for a whole number", R"({"version":"2.0","size":1e300})" },
        { "a size just past the exact range", R"({"version":"2.0","size":9.3e18})" },
        { "a negative size", R"({"version":"2.0","size":-5})" },
        { "a size that is not finite", R"({"version":"2.0","size":-1e999})" },
        { "a size in text beyond any number", R"({"version":"2.0","size":"99999999999999999999999"})" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        putManifest(c.manifest);
        const auto got = check();
        EXPECT_EQ(got.errorMessage, connection);
        EXPECT_FALSE(got.updateAvailable);
        EXPECT_EQ(got.sizeBytes, 0);
        EXPECT_EQ(got.downloadUrl, juce::String());
    }

    // Within the limits: as written, text included.
    const std::pair<const char*, juce::int64> sizes[] = {
        { R"({"version":"2.0","size":9007199254740992})", (juce::int64) 1 << 53 },
        { R"({"version":"2.0","size":"1234"})", 1234 },
        { R"({"version":"2.0","size":1234.9})", 1234 },
        { R"({"version":"2.0","size":[1]})", 0 },
    };
    for (const auto& [manifest, bytes] : sizes)
    {
        putManifest(manifest);
        const auto got = check();
        EXPECT_EQ(got.errorMessage, juce::String()) << manifest;
        EXPECT_EQ(got.sizeBytes, bytes) << manifest;
    }
}

TEST_F(UpdateCheck, WithAutomaticChecksOffOnlyTheButtonAsks)
{
    putManifest(R"({"version":"1.1.0"})");
    for (const bool offFromTheBuild : { true, false })
    {
        SCOPED_TRACE(offFromTheBuild ? "off in the settings" : "turned off at run time");
        corvane::updater::UpdateSettings settings;
        settings.baseUrl = server.url();
        settings.automaticChecks = ! offFromTheBuild;
        corvane::updater::VexilUpdateChecker quiet(settings);
        RecordingListener heard;
        quiet.addUpdateListener(&heard);
        if (! offFromTheBuild)
            quiet.setAutomaticChecks(false);

        quiet.checkForUpdatesAsync(false);   // an editor opening
        EXPECT_FALSE(quiet.isThreadRunning());
        pumpFor(200);
        EXPECT_EQ(heard.started, 0);
        EXPECT_TRUE(heard.checks.empty());

        quiet.checkForUpdatesAsync(true);    // the "Check for updates" button
        EXPECT_EQ(heard.started, 1);
        ASSERT_TRUE(pumpUntil([&] { return heard.checks.size() == 1 && ! quiet.isThreadRunning(); }));
        EXPECT_EQ(heard.checks[0].latestVersion, "1.1.0");
        quiet.removeUpdateListener(&heard);
    }
}
