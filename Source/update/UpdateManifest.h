#pragma once

#include "UpdateInfo.h"

namespace corvane::updater
{

namespace UpdateManifest
{
    inline constexpr const char* path = "/vexil-version.json";

    // Far beyond any real manifest (about a kilobyte); a larger answer is not read to its end.
    inline constexpr int maxBytes = 1024 * 1024;

    // A "size" above this is no installer's (and could not be held exactly as a JSON number).
    inline constexpr juce::int64 maxInstallerBytes = (juce::int64) 1 << 53;

    // Fills the release fields of `info` from the manifest text the server sent. Missing keys
    // leave their fields empty; a text that is not a JSON object sets `errorMessage` instead.
    // False, with `info` untouched, when the text breaks the limits a manifest is read within:
    // nested deeper than a preset may be, or a "size" that is not a number of bytes from 0 to
    // maxInstallerBytes.
    bool read(const juce::String& body, const juce::String& baseUrl, UpdateInfo& info);
} // namespace UpdateManifest

} // namespace corvane::updater
