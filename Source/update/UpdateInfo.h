#pragma once

#include <juce_core/juce_core.h>

namespace corvane::updater
{

// The result of one update check, as the editor and the setup overlay show it.
struct UpdateInfo
{
    juce::String currentVersion;
    juce::String latestVersion;   // as the server wrote it, a leading "v" included
    juce::String title;
    juce::String notes;
    juce::String releaseUrl;
    juce::String downloadUrl;
    juce::String fileName;        // as the manifest names it; only its last path component is ever used
    juce::int64 sizeBytes = 0;    // announced installer size; 0 when unknown
    bool updateAvailable = false;
    juce::String errorMessage;    // empty after a successful check
    bool canInstall = false;      // an update whose installer this build can download and verify
                                  // (it has a signing key); otherwise the user fetches it from the
                                  // release page
};

} // namespace corvane::updater
