#pragma once

#include <sodium.h>

#include <juce_core/juce_core.h>

namespace vexiltest
{

// A throwaway Ed25519 key pair that signs test installers the way a release is signed.
class TestSigner
{
public:
    TestSigner()
    {
        [[maybe_unused]] const auto ready = sodium_init();
        crypto_sign_keypair(publicKey, secretKey);
    }

    juce::String publicKeyHex() const
    {
        return juce::String::toHexString(publicKey, (int) sizeof(publicKey), 0);
    }

    juce::String publicKeyBase64() const
    {
        return juce::Base64::toBase64(publicKey, sizeof(publicKey));
    }

    juce::MemoryBlock sign(const juce::MemoryBlock& content) const
    {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, static_cast<const unsigned char*>(content.getData()),
                             content.getSize(), secretKey);
        return { signature, sizeof(signature) };
    }

private:
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES] {};
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES] {};
};

// Deterministic bytes that differ from one position to the next.
inline juce::MemoryBlock testInstaller(size_t size, int seed = 1)
{
    juce::MemoryBlock block(size);
    auto* bytes = static_cast<juce::uint8*>(block.getData());
    juce::Random random(seed);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (juce::uint8) random.nextInt(256);
    return block;
}

} // namespace vexiltest
