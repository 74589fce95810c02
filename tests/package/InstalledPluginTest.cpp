#include <gtest/gtest.h>

#include <cstdlib>

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-ins as the Debian package installs them, unpacked into the scratch root that
// VEXIL_PACKAGE_ROOT names (check-package.sh unpack), and loaded from there through JUCE's own
// hosting, the way tests/host loads the build's bundles.
namespace vexiltest
{
inline juce::File packageRoot()
{
    const char* root = std::getenv("VEXIL_PACKAGE_ROOT");
    return root != nullptr ? juce::File(juce::String::fromUTF8(root)) : juce::File();
}

inline juce::String installedPath(const char* pathInPackage)
{
    return packageRoot().getFullPathName() + pathInPackage;
}
} // namespace vexiltest

// The bundles tests/host/BuiltBundles.h finds: here, the installed ones.
#define VEXIL_VST3_BUNDLE vexiltest::installedPath(VEXIL_PACKAGE_VST3_DIR "/Vexil Delay.vst3")
#define VEXIL_LV2_BUNDLE_PARENT vexiltest::installedPath(VEXIL_PACKAGE_LV2_DIR)

#include "ForgivingXErrors.h"
#include "HostedInstance.h"
#include "LoopbackProxy.h"
#include "MessagePump.h"
#include "PlayImpulse.h"

namespace vexiltest
{
LoopbackProxy& loopbackProxy();
}

namespace
{
using vexiltest::BuiltBundle;

const BuiltBundle kInstalledBundles[] = { vexiltest::kBuiltBundles[0], vexiltest::kBuiltBundles[1],
                                          vexiltest::kMonoInLv2Bundle };

class InstalledPlugin : public ::testing::TestWithParam<BuiltBundle>
{
protected:
    static void SetUpTestSuite() { vexiltest::installForgivingXErrorHandler(); }

    void SetUp() override
    {
        // Without a package there is nothing to test; the README's test command always makes one.
        if (! vexiltest::packageRoot().isDirectory())
        {
            if (std::getenv("VEXIL_REQUIRE_PACKAGE") != nullptr)
                FAIL() << "no unpacked package at VEXIL_PACKAGE_ROOT";
            GTEST_SKIP() << "no package was built (scripts/package.sh)";
        }
    }
};
} // namespace

TEST_P(InstalledPlugin, LoadsFromTheInstalledBundle)
{
    auto format = GetParam().makeFormat();
    const auto description = vexiltest::findDescription(GetParam(), *format);
    ASSERT_NE(description, nullptr) << "not found under " << vexiltest::packageRoot().getFullPathName();
    EXPECT_TRUE(description->name.startsWith("Vexil Delay")) << description->name;
    EXPECT_EQ(description->manufacturerName, "Quelt Effects");
    if (GetParam().hasVersionAndHostOrder)
    {
        // A VST3 is known by its file: the one in the package, not the build's.
        EXPECT_TRUE(description->fileOrIdentifier.startsWith(vexiltest::packageRoot().getFullPathName()))
            << description->fileOrIdentifier;
    }
}

TEST_P(InstalledPlugin, PlaysTheFirstEchoAtItsSample)
{
    auto instance = vexiltest::instantiate(GetParam());
    ASSERT_NE(instance, nullptr);

    // Series with slot B off passes slot A's echo alone; no dry, no modulation: 100.2 ms at 48 kHz.
    vexiltest::parameterNamed(*instance, "Routing")->setValueNotifyingHost(1.0f);
    vexiltest::parameterNamed(*instance, "Delay B Enable")->setValueNotifyingHost(0.0f);
    vexiltest::parameterNamed(*instance, "Delay A Dry")->setValueNotifyingHost(0.0f);
    vexiltest::parameterNamed(*instance, "Delay A Mod Depth")->setValueNotifyingHost(0.0f);

    const auto out = vexiltest::playImpulse(*instance, 2, 9600);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ(vexiltest::peakIndex(out, ch), 4811) << "channel " << ch;
        EXPECT_GT(std::abs(out.getSample(ch, 4811)), 0.1f) << "channel " << ch;
    }
}

// The package is built with the automatic update check off: opening the editor asks nobody.
TEST_P(InstalledPlugin, OpensItsEditorWithoutCallingOut)
{
    auto instance = vexiltest::instantiate(GetParam());
    ASSERT_NE(instance, nullptr);
    instance->prepareToPlay(48000.0, 512);
    const auto before = vexiltest::loopbackProxy().requests().size();

    std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    editor->addToDesktop(0);
    editor->setVisible(true);
    vexiltest::pumpFor(2000);
    EXPECT_EQ(vexiltest::loopbackProxy().requests().size(), before) << vexiltest::loopbackProxy().requests().joinIntoString(", ");

    editor.reset();
    vexiltest::pumpFor(100);
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P(Formats, InstalledPlugin, ::testing::ValuesIn(kInstalledBundles),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });
