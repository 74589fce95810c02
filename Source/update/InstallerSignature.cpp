/*
 * Checks a downloaded installer against its detached Ed25519 signature with libsodium. The key
 * text is turned into raw bytes first, and an empty result there ends the check before the file is
 * opened.
 */
#include "InstallerSignature.h"

#include <sodium.h>

namespace corvane::updater
{

juce::MemoryBlock InstallerSignature::decodePublicKey(const juce::String& publicKeyText)
{
    const auto text = publicKeyText.trim();
    // sodium_init may run repeatedly and returns 1 once initialised, so only a negative result is
    // a failure; verify relies on this call too.
    if (text.isEmpty() || sodium_init() < 0)
        return {};

    unsigned char key[crypto_sign_PUBLICKEYBYTES] {};
    size_t length = 0;
    const auto* chars = text.toRawUTF8();
    const auto charCount = text.getNumBytesAsUTF8();

    // Length alone picks the form: 64 characters are read as hex, any other count as padded
    // base64, where 32 bytes take 44 characters.
    const auto decoded = text.length() == 2 * crypto_sign_PUBLICKEYBYTES
        ? sodium_hex2bin(key, sizeof(key), chars, charCount, nullptr, &length, nullptr) == 0
        : sodium_base642bin(key, sizeof(key), chars, charCount, nullptr, &length, nullptr,
                            sodium_base64_VARIANT_ORIGINAL) == 0;

    // Shorter text can decode without error, so the byte count is checked as well.
    if (! decoded || length != crypto_sign_PUBLICKEYBYTES)
        return {};

    return { key, sizeof(key) };
}

bool InstallerSignature::verify(const juce::File& file, const juce::MemoryBlock& signature, const juce::String& publicKeyText)
{
    const auto key = decodePublicKey(publicKeyText);
    if (key.isEmpty() || signature.getSize() != crypto_sign_BYTES)
        return false;

    // Mapped, not copied: an installer can run to hundreds of megabytes.
    juce::MemoryMappedFile mapped(file, juce::MemoryMappedFile::readOnly);
    if (mapped.getData() == nullptr || (juce::int64) mapped.getSize() != file.getSize())
        return false;

    return crypto_sign_verify_detached(static_cast<const unsigned char*>(signature.getData()),
                                       static_cast<const unsigned char*>(mapped.getData()),
                                       (unsigned long long) mapped.getSize(),
                                       static_cast<const unsigned char*>(key.getData())) == 0;
}

} // namespace corvane::updater
