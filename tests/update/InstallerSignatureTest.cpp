/*
 * Checks a file on disk against a separate signature and a public key, with no server or checker
 * involved. SetUp() writes the bytes of content to a new file before each test, so a signature
 * made over content in memory must also hold for the file. The tests then vary the key's spelling,
 * the signature, the key or the file.
 */
#include <gtest/gtest.h>

#include "TestSigner.h"
#include "update/InstallerSignature.h"

using corvane::updater::InstallerSignature;
using namespace vexiltest;

namespace
{
struct SignedFile : ::testing::Test
{
    void SetUp() override
    {
        // Picks a name not yet in use, so that no existing file is overwritten here or deleted in
        // TearDown().
        file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getNonexistentChildFile("signed", ".pkg", false);
        ASSERT_TRUE(file.replaceWithData(content.getData(), content.getSize()));
    }

    void TearDown() override { file.deleteFile(); }

    TestSigner signer;
    juce::MemoryBlock content = testInstaller(100000);
    juce::File file;
};
} // namespace

TEST_F(SignedFile, VerifiesWithTheSignersKeyInHexOrBase64)
{
    const auto signature = signer.sign(content);

    EXPECT_TRUE(InstallerSignature::verify(file, signature, signer.publicKeyHex()));
    EXPECT_TRUE(InstallerSignature::verify(file, signature, signer.publicKeyHex().toUpperCase()));
    EXPECT_TRUE(InstallerSignature::verify(file, signature, signer.publicKeyBase64()));
    EXPECT_TRUE(InstallerSignature::verify(file, signature, "  " + signer.publicKeyHex() + "\n"));
}

TEST_F(SignedFile, RejectsAlteredFilesForeignSignaturesAndBadKeys)
{
    const auto good = signer.sign(content);

    auto altered = content;
    static_cast<char*>(altered.getData())[50000] ^= 1;
    auto truncatedSignature = good;
    // Both directions of the length are covered: cut to 63 bytes, and whole with one byte added.
    // The second would pass if surplus bytes were ignored.
    truncatedSignature.setSize(63);
    auto longSignature = good;
    longSignature.append("x", 1);

    struct Case
    {
        const char* what;
        juce::MemoryBlock signature;
        juce::String key;
    };

    // Dropping two characters removes one whole byte, so the short key is still valid hex.
    const Case cases[] = {
        { "signature over other bytes", signer.sign(altered), signer.publicKeyHex() },
        { "signature by another key", TestSigner().sign(content), signer.publicKeyHex() },
        { "key of another signer", good, TestSigner().publicKeyHex() },
        { "truncated signature", truncatedSignature, signer.publicKeyHex() },
        { "signature with a byte too many", longSignature, signer.publicKeyHex() },
        { "no signature", {}, signer.publicKeyHex() },
        { "no key", good, {} },
        { "key too short", good, signer.publicKeyHex().dropLastCharacters(2) },
        { "key not hex", good, juce::String::repeatedString("zz", 32) },
        { "key not base64", good, "not a key at all" },
    };

    for (const auto& c : cases)
        EXPECT_FALSE(InstallerSignature::verify(file, c.signature, c.key)) << c.what;
}

TEST_F(SignedFile, RejectsAFileThatNoLongerMatchesItsSignature)
{
    const auto signature = signer.sign(content);
    ASSERT_TRUE(file.appendText("appended"));

    EXPECT_FALSE(InstallerSignature::verify(file, signature, signer.publicKeyHex()));
    // A file that does not exist gives a plain false as well.
    EXPECT_FALSE(InstallerSignature::verify(file.getSiblingFile("missing.pkg"), signature, signer.publicKeyHex()));
}
