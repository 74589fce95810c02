#include "update/UpdateSettings.h"

// The editor and the setup overlay use the shared update checker, which takes its settings from
// UpdateSettings::fromBuild(). This definition stands in for the build's own (the linker takes it
// instead of the one in the plug-in library): the checker asks a loopback port where nothing
// listens, so every check fails at once with the connection message, no test ever reaches the
// real server, and nothing is ever handed to the desktop.
namespace corvane::updater
{
namespace
{
    int refusedLoopbackPort()
    {
        juce::StreamingSocket socket;
        if (! socket.createListener(0, "127.0.0.1"))
            return 9;
        const auto port = socket.getBoundPort();
        socket.close();
        return port;
    }
} // namespace

UpdateSettings UpdateSettings::fromBuild()
{
    UpdateSettings settings;
    settings.baseUrl = "http://127.0.0.1:" + juce::String(refusedLoopbackPort());
    settings.openInstaller = [](const juce::File&) {};
    settings.automaticChecks = true;   // the editor's check on opening is under test, whatever the build says
    return settings;
}

} // namespace corvane::updater
