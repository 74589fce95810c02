#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <juce_events/juce_events.h>

#include "ForgivingXErrors.h"

// The editor's preset actions write into the user's presets and desktop folders, which JUCE finds
// through HOME and the XDG variables on Linux. Every run gets a fresh home of its own, so neither
// a developer's nor CI's real folders are ever touched.
namespace
{
std::string makePrivateHome()
{
    std::string pattern = "/tmp/vexil-ui-home-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return {};

    // X clients find their authority file through HOME unless told otherwise.
    if (std::getenv("XAUTHORITY") == nullptr)
        if (const char* home = std::getenv("HOME"))
            setenv("XAUTHORITY", (std::string(home) + "/.Xauthority").c_str(), 1);

    setenv("HOME", pattern.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
    return pattern;
}
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const auto home = makePrivateHome();
    if (home.empty())
        return 1;

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceRuntime;
        vexiltest::installForgivingXErrorHandler();
        result = RUN_ALL_TESTS();
    }
    juce::File(home).deleteRecursively();
    return result;
}
