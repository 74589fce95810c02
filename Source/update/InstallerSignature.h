#pragma once

#include <juce_core/juce_core.h>

namespace corvane::updater
{

// Installers are signed with Ed25519; the release's detached 64-byte signature is published
// next to the installer. The public key is given as 64 hex digits or as base64.
class InstallerSignature
{
public:
    // True only when `publicKeyText` is a valid key, `signature` is 64 bytes and it signs
    // exactly the bytes of `file`.
    static bool verify(const juce::File& file, const juce::MemoryBlock& signature, const juce::String& publicKeyText);

    // The 32 key bytes, or an empty block when the text is neither form.
    static juce::MemoryBlock decodePublicKey(const juce::String& publicKeyText);
};

} // namespace corvane::updater
