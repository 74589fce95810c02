#include <gtest/gtest.h>

#include "update/InstallerFile.h"
#include "update/UrlPolicy.h"

using namespace corvane::updater;

TEST(UrlPolicy, AcceptsHttpsAnywhereAndPlainHttpOnlyOnLoopback)
{
    struct Case
    {
        const char* url;
        bool permitted;
    };

    const Case cases[] = {
        { "https://updates.quelteffects.com/vexil-version.json", true },
        { "HTTPS://updates.quelteffects.com/a.pkg", true },
        { "https://127.0.0.1:8443/a", true },
        { "http://127.0.0.1:8000/vexil-version.json", true },
        { "http://localhost/a.pkg", true },
        { "http://LOCALHOST:1234", true },
        { "http://[::1]:8000/a.pkg", true },
        { "http://user:secret@127.0.0.1:8000/a", true },
        { "http://updates.quelteffects.com/vexil-version.json", false },
        { "http://127.0.0.1.example.com/a", false },         // a name that only starts like loopback
        { "http://127.0.0.1@example.com/a", false },         // user info, then the real host
        { "http://127.0.0.1:80@example.com/a", false },
        { "http://[::1].example.com/a", false },
        { "http://192.168.1.10/a.pkg", false },
        { "ftp://127.0.0.1/a.pkg", false },
        { "file:///etc/passwd", false },
        { "updates.quelteffects.com/a.pkg", false },         // no scheme
        { "https://", false },                               // no host
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ(isPermittedUpdateUrl(c.url), c.permitted) << c.url;
}

TEST(UrlPolicy, ResolvesRedirectLocationsAgainstTheAnsweringUrl)
{
    struct Case
    {
        const char* from;
        const char* location;
        const char* expected;
    };

    const Case cases[] = {
        { "https://a.com/dl/x.pkg", "https://b.com/y.pkg", "https://b.com/y.pkg" },
        { "https://a.com/dl/x.pkg", "http://example.com/y.pkg", "http://example.com/y.pkg" },
        { "https://a.com/dl/x.pkg", "//b.com/y.pkg", "https://b.com/y.pkg" },
        { "https://a.com:8443/dl/x.pkg?t=1", "/y.pkg", "https://a.com:8443/y.pkg" },
        { "https://a.com/dl/x.pkg?t=1", "y.pkg", "https://a.com/dl/y.pkg" },
        { "https://a.com", "y.pkg", "https://a.com/y.pkg" },
        { "http://127.0.0.1:8000/redirect?to=x", " /files/x.pkg ", "http://127.0.0.1:8000/files/x.pkg" },
    };

    for (const auto& c : cases)
        EXPECT_EQ(resolveRedirect(c.from, c.location), juce::String(c.expected)) << c.from << " + " << c.location;
}

TEST(InstallerFileName, KeepsOnlyTheLastPathComponent)
{
    struct Case
    {
        const char* manifestName;
        const char* saved;
    };

    const Case cases[] = {
        { "Setup.pkg", "Setup.pkg" },
        { "../x.pkg", "x.pkg" },
        { "a/b.pkg", "b.pkg" },
        { "/etc/cron.d/job.pkg", "job.pkg" },
        { "..\\..\\w.pkg", "w.pkg" },
        { "https://cdn.example.com/dl/Vexil.pkg", "Vexil.pkg" },
        { "~", "~" },
        { "", "VexilDelay-macOS-Installer.pkg" },
        { "dir/", "VexilDelay-macOS-Installer.pkg" },
        { ".", "VexilDelay-macOS-Installer.pkg" },
        { "..", "VexilDelay-macOS-Installer.pkg" },
        { "a/..", "VexilDelay-macOS-Installer.pkg" },
        { "a\\.", "VexilDelay-macOS-Installer.pkg" },
    };

    for (const auto& c : cases)
        EXPECT_EQ(InstallerFile::safeName(c.manifestName), juce::String(c.saved)) << c.manifestName;
}

TEST(InstallerFileName, TargetStaysInsideTheFolderEvenForATilde)
{
    const juce::File folder("/tmp/vexil-downloads");

    for (const auto* name : { "~", "~root", "~/x.pkg", "../../x.pkg" })
    {
        const auto target = InstallerFile::targetIn(folder, name);
        EXPECT_EQ(target.getParentDirectory(), folder) << name;
        EXPECT_EQ(target.getFileName(), InstallerFile::safeName(name)) << name;
    }
}
