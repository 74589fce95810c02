#include <gtest/gtest.h>

#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

// Last: Xlib's macros (None, Bool, Status) would clash with the JUCE headers.
#include <X11/Xlib.h>

namespace juce
{
// JUCE's message-loop step (modal loops, and with them runDispatchLoopUntil, are compiled out).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

// Opens and closes the plug-in's own editor through JUCE's hosting classes, in a window on the
// (virtual) screen, the way a host shows it.
namespace
{
struct Bundle
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> make;
    std::function<juce::String(juce::AudioPluginFormat&)> identifier;
};

void PrintTo(const Bundle& bundle, std::ostream* os) { *os << bundle.name; }

const Bundle kBundles[] = {
    { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); },
      [](juce::AudioPluginFormat&) { return juce::String(VEXIL_VST3_BUNDLE); } },
    { "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); },
      [](juce::AudioPluginFormat& format) {
          const auto uris = format.searchPathsForPlugins(juce::FileSearchPath(VEXIL_LV2_BUNDLE_PARENT), true, false);
          return uris.contains(VEXIL_LV2_URI) ? juce::String(VEXIL_LV2_URI) : juce::String();
      } },
};

// Keeps the message loop turning for a while, as a host does while its windows are open.
void runMessageLoop(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(5);
}

// JUCE installs its forgiving X error handler only in stand-alone applications: in a plug-in, and
// in a program that hosts one, that is the host's job, and real hosts do it. Without a window
// manager (as under Xvfb) some window-manager atoms JUCE reads do not exist, and Xlib's default
// handler would end the whole process at the first such request.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

class EditorHostTest : public ::testing::TestWithParam<Bundle>
{
protected:
    static void SetUpTestSuite() { XSetErrorHandler(ignoreXError); }

    void SetUp() override
    {
        format = GetParam().make();
        const auto identifier = GetParam().identifier(*format);
        ASSERT_TRUE(identifier.isNotEmpty()) << "the bundle was not found";
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format->findAllTypesForFile(descriptions, identifier);
        ASSERT_EQ(descriptions.size(), 1);

        juce::String error;
        instance = format->createInstanceFromDescription(*descriptions[0], 48000.0, 512, error);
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
        runMessageLoop(500);

        EXPECT_TRUE(editor->isShowing()) << "round " << round;
        EXPECT_EQ(editor->getWidth(), 1180) << "round " << round;
        EXPECT_EQ(editor->getHeight(), 760) << "round " << round;

        editor.reset();
        runMessageLoop(100);
        EXPECT_EQ(instance->getActiveEditor(), nullptr) << "round " << round;
    }

    // The instance still plays after its editor has gone.
    juce::AudioBuffer<float> block(2, 512);
    block.clear();
    juce::MidiBuffer midi;
    instance->processBlock(block, midi);
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P(Formats, EditorHostTest, ::testing::ValuesIn(kBundles),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });
