#pragma once

#include <functional>

#include <juce_core/juce_core.h>

namespace corvane::updater
{

// Where the checker looks for releases and how it trusts and opens what it downloads.
struct UpdateSettings
{
    juce::String baseUrl;                      // scheme and host, no trailing slash
    juce::String publicKey;                    // Ed25519 key of the release signer; empty refuses every installer
    std::function<void(const juce::File&)> openInstaller;
    bool automaticChecks = true;               // whether opening an editor checks; the button always does

    // The values this build was configured with, opening installers with the desktop's handler.
    static UpdateSettings fromBuild();
};

} // namespace corvane::updater
