#include <gtest/gtest.h>

#include "BuiltBundles.h"
#include "ForgivingXErrors.h"
#include "LoopbackProxy.h"
#include "MessagePump.h"
#include "UpdateBuildSettings.h"

// Opens and closes the plug-in's own editor through JUCE's hosting classes, in a window on the
// (virtual) screen, the way a host shows it.
namespace
{
using vexiltest::BuiltBundle;

class EditorHostTest : public ::testing::TestWithParam<BuiltBundle>
{
protected:
    static void SetUpTestSuite() { vexiltest::installForgivingXErrorHandler(); }

    void SetUp() override
    {
        format = GetParam().makeFormat();
        const auto description = vexiltest::findDescription(GetParam(), *format);
        ASSERT_NE(description, nullptr) << "the bundle was not found";

        juce::String error;
        instance = format->createInstanceFromDescription(*description, 48000.0, 512, error);
        ASSERT_NE(instance, nullptr) << error;
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

TEST_P(EditorHostTest, OpensAtItsDefaultSizeAndClosesAgain)
{
    ASSERT_TRUE(instance->hasEditor());
    instance->prepareToPlay(48000.0, 512);

    // Hosts open and close the window many times over one instance's life.
    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr) << "round " << round;
        editor->addToDesktop(0);
        editor->setVisible(true);
        vexiltest::pumpFor(500);

        EXPECT_TRUE(editor->isShowing()) << "round " << round;
        EXPECT_EQ(editor->getWidth(), 1180) << "round " << round;
        EXPECT_EQ(editor->getHeight(), 760) << "round " << round;

        editor.reset();
        vexiltest::pumpFor(100);
        EXPECT_EQ(instance->getActiveEditor(), nullptr) << "round " << round;
    }

    // The instance still plays after its editor has gone.
    juce::AudioBuffer<float> block(2, 512);
    block.clear();
    juce::MidiBuffer midi;
    instance->processBlock(block, midi);
    instance->releaseResources();
}

TEST_P(EditorHostTest, TheUpdateCheckOfAnOpeningEditorNeverLeavesThisMachine)
{
    instance->prepareToPlay(48000.0, 512);
    const auto before = vexiltest::loopbackProxy().requests().size();

    std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    editor->addToDesktop(0);
    editor->setVisible(true);

   #if VEXIL_UPDATE_AUTO_CHECK
    // The shipped build checks as the editor opens; the request came to the loopback proxy.
    ASSERT_TRUE(vexiltest::pumpUntil([&] { return vexiltest::loopbackProxy().requests().size() > before; }, 20000))
        << "no update check was made";
    const auto request = vexiltest::loopbackProxy().requests()[before];
    EXPECT_TRUE(request.startsWith("CONNECT ")) << request;
    EXPECT_TRUE(request.contains(":443")) << request;
   #else
    // Built with the automatic check off: opening the editor asks nobody.
    vexiltest::pumpFor(2000);
    EXPECT_EQ(vexiltest::loopbackProxy().requests().size(), before);
   #endif

    editor.reset();
    vexiltest::pumpFor(100);
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P(Formats, EditorHostTest, ::testing::ValuesIn(vexiltest::kBuiltBundles),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });
