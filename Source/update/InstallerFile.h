#pragma once

#include <juce_core/juce_core.h>

namespace corvane::updater
{

namespace InstallerFile
{
    inline constexpr const char* defaultName = "VexilDelay-macOS-Installer.pkg";

    // The name the installer is saved under: the manifest's name cut to its last path component,
    // so the server can never place a file outside the download folder.
    juce::String safeName(const juce::String& manifestName);

    // `safeName` inside `folder`, taken literally: a name such as "~" is a file there, not a home folder.
    juce::File targetIn(const juce::File& folder, const juce::String& manifestName);

    // A new folder inside `parent` with a name nobody could guess and room for this user alone
    // (owner-only permissions from the moment it exists), for one download. A nonexistent file
    // when it cannot be made.
    juce::File makePrivateFolder(const juce::File& parent);

    // Hands a verified installer to the desktop's default handler for its type.
    void openWithDesktopHandler(const juce::File& installer);
} // namespace InstallerFile

} // namespace corvane::updater
