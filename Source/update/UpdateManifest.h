#pragma once

#include "UpdateInfo.h"

namespace corvane::updater
{

namespace UpdateManifest
{
    inline constexpr const char* path = "/vexil-version.json";

    // Fills the release fields of `info` from the manifest text the server sent. Missing keys
    // leave their fields empty; a text that is not a JSON object sets `errorMessage` instead.
    void read(const juce::String& body, const juce::String& baseUrl, UpdateInfo& info);
} // namespace UpdateManifest

} // namespace corvane::updater
