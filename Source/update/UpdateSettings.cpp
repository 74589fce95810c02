#include "UpdateSettings.h"

#include "InstallerFile.h"
#include "UpdateBuildSettings.h"

// All three come from the build configuration (VEXIL_UPDATE_BASE_URL, VEXIL_UPDATE_PUBLIC_KEY,
// VEXIL_UPDATE_AUTO_CHECK), through the header CMake writes.
#ifndef VEXIL_UPDATE_BASE_URL
 #error "VEXIL_UPDATE_BASE_URL must be defined by the build"
#endif
#ifndef VEXIL_UPDATE_PUBLIC_KEY
 #define VEXIL_UPDATE_PUBLIC_KEY ""
#endif
#ifndef VEXIL_UPDATE_AUTO_CHECK
 #define VEXIL_UPDATE_AUTO_CHECK 1
#endif

namespace corvane::updater
{

UpdateSettings UpdateSettings::fromBuild()
{
    UpdateSettings settings;
    settings.baseUrl = juce::String(VEXIL_UPDATE_BASE_URL).trimCharactersAtEnd("/");
    settings.publicKey = VEXIL_UPDATE_PUBLIC_KEY;
    settings.openInstaller = InstallerFile::openWithDesktopHandler;
    settings.automaticChecks = VEXIL_UPDATE_AUTO_CHECK != 0;
    return settings;
}

} // namespace corvane::updater
