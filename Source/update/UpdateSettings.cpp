#include "UpdateSettings.h"

#include "InstallerFile.h"

// Both come from the build configuration (VEXIL_UPDATE_BASE_URL, VEXIL_UPDATE_PUBLIC_KEY).
#ifndef VEXIL_UPDATE_BASE_URL
 #error "VEXIL_UPDATE_BASE_URL must be defined by the build"
#endif
#ifndef VEXIL_UPDATE_PUBLIC_KEY
 #define VEXIL_UPDATE_PUBLIC_KEY ""
#endif

namespace corvane::updater
{

UpdateSettings UpdateSettings::fromBuild()
{
    UpdateSettings settings;
    settings.baseUrl = juce::String(VEXIL_UPDATE_BASE_URL).trimCharactersAtEnd("/");
    settings.publicKey = VEXIL_UPDATE_PUBLIC_KEY;
    settings.openInstaller = InstallerFile::openWithDesktopHandler;
    return settings;
}

} // namespace corvane::updater
