/*
 * Finds each built bundle through its JUCE hosting format, creates instances from the description
 * and checks names, parameter order, echoes, saved state and loading beside a FIFO. The fixture
 * only looks the bundle up; the tests create their own instances, so no settings carry over from
 * one test to the next. Parameters are reached by their displayed names and set as normalised
 * values from 0 to 1, before the shared impulse helper prepares, plays and releases the instance.
 * A last test reads the LV2 description as plain text, without hosting it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "HostedInstance.h"
#include "PlayImpulse.h"
#include "presets/PresetFifo.h"

// Loads the built plug-in bundles exactly as a JUCE-based host does and plays them.
namespace
{
using vexiltest::BuiltBundle;
using vexiltest::settle;

class PluginHostTest : public ::testing::TestWithParam<BuiltBundle>
{
protected:
    void SetUp() override
    {
        format = GetParam().makeFormat();
        description = vexiltest::findDescription(GetParam(), *format);
        ASSERT_NE(description, nullptr) << "the bundle was not found";
    }

    // Returns null when creation fails, with the failure already recorded, so callers must check
    // the result before they use it.
    std::unique_ptr<juce::AudioPluginInstance> instantiate(double rate = 48000.0, int block = 512)
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription(*description, rate, block, error);
        EXPECT_NE(instance, nullptr) << error;
        return instance;
    }


    static juce::AudioProcessorParameter* byName(juce::AudioPluginInstance& instance, const juce::String& name)
    {
        return vexiltest::parameterNamed(instance, name);
    }

    static juce::AudioBuffer<float> playImpulse(juce::AudioPluginInstance& instance, int channels, int length)
    {
        return vexiltest::playImpulse(instance, channels, length);
    }

    static int peakIndex(const juce::AudioBuffer<float>& b, int ch) { return vexiltest::peakIndex(b, ch); }

    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::PluginDescription> description;
};
} // namespace

TEST_P(PluginHostTest, DescribesItselfAsVexilDelayByQueltEffects)
{
    const auto& d = *description;
    EXPECT_EQ(d.name, "Vexil Delay");
    EXPECT_EQ(d.manufacturerName, "Quelt Effects");
    if (GetParam().hasVersionAndHostOrder)
    {
        EXPECT_EQ(d.version, "1.0.0");
    }
    EXPECT_FALSE(d.isInstrument);
}

TEST_P(PluginHostTest, ExposesTheSeventyThreeParameters)
{
    auto instance = instantiate();
    ASSERT_NE(instance, nullptr);

    juce::StringArray names;
    // Names are added in the host's parameter order, so an index in this list is the parameter's
    // host index in the order checks below.
    for (auto* p : instance->getParameters())
        names.add(p->getName(100));

    for (const char* expected : { "Delay A Enable", "Delay A Time", "Delay A Octave Feedback", "Delay B Enable",
                                  "Delay B Algorithm", "Routing", "Spillover Tail Drain", "MIDI Channel",
                                  "Master Bypass", "Master Level", "Delay A Tempo Sync", "Delay B Tempo Sync" })
        EXPECT_TRUE(names.contains(expected)) << expected;

    // Counted by name, so that a parameter listed under any other name does not upset the total.
    // The 73 are indices 0 to 70, up to Master Level, and the two tempo syncs after them.
    int ours = 0;
    for (const auto& n : names)
        if (n.startsWith("Delay A ") || n.startsWith("Delay B ") || n == "Routing" || n.startsWith("Spillover")
            || n == "MIDI Channel" || n == "Master Bypass" || n == "Master Level")
            ++ours;
    EXPECT_EQ(ours, 73);
    if (GetParam().hasVersionAndHostOrder)
    {
        EXPECT_EQ(names.indexOf("Delay A Enable"), 0);
        EXPECT_LT(names.indexOf("Delay A Octave Feedback"), names.indexOf("Delay B Enable"));
        EXPECT_LT(names.indexOf("Delay B Octave Feedback"), names.indexOf("Routing"));
        // Tempo sync came later, after every parameter a session made before it may automate.
        EXPECT_EQ(names.indexOf("Master Level"), 70);
        EXPECT_EQ(names.indexOf("Delay A Tempo Sync"), 71);
        EXPECT_EQ(names.indexOf("Delay B Tempo Sync"), 72);
    }
}

TEST_P(PluginHostTest, PlaysTheFirstEchoAtTheSetTimeInStereoAndMono)
{
    for (int channels : { 2, 1 })
    {
        // A new instance for each layout, so the mono pass does not start from the stereo pass's
        // buses or parameters.
        auto instance = instantiate();
        ASSERT_NE(instance, nullptr);
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(set);
        layout.outputBuses.add(set);
        const bool layoutAccepted = instance->setBusesLayout(layout);
        // Only a format with this flag has to accept both layouts; for the other, a refusal is an
        // expected answer and the test plays on through two channels.
        if (GetParam().hasVersionAndHostOrder)
        {
            ASSERT_TRUE(layoutAccepted) << channels;
        }
        // An LV2 host plays a mono track through the stereo ports with the same signal on both.
        const int played = layoutAccepted ? channels : 2;

        // Series with slot B off passes slot A's echo alone; no dry, no modulation.
        byName(*instance, "Routing")->setValueNotifyingHost(1.0f);
        byName(*instance, "Delay B Enable")->setValueNotifyingHost(0.0f);
        byName(*instance, "Delay A Dry")->setValueNotifyingHost(0.0f);
        byName(*instance, "Delay A Mod Depth")->setValueNotifyingHost(0.0f);

        // 9600 samples are 200 ms at 48 kHz, enough for the first echo at about 100 ms. The dry
        // signal is off, so the peak over the whole buffer is the echo and not the impulse at
        // sample 0.
        const auto out = playImpulse(*instance, played, 9600);
        for (int ch = 0; ch < played; ++ch)
        {
            EXPECT_EQ(peakIndex(out, ch), 4811) << channels << " channels, channel " << ch;
            EXPECT_GT(std::abs(out.getSample(ch, 4811)), 0.1f);
        }
    }
}

TEST_P(PluginHostTest, EveryAlgorithmPlaysFiniteEchoes)
{
    auto instance = instantiate();
    ASSERT_NE(instance, nullptr);
    auto* algoA = byName(*instance, "Delay A Algorithm");
    auto* algoB = byName(*instance, "Delay B Algorithm");
    byName(*instance, "Delay A Feedback")->setValueNotifyingHost(1.0f);
    byName(*instance, "Delay B Feedback")->setValueNotifyingHost(1.0f);
    // The two slots run through the choices in opposite directions: at algo 2, A gets 2/8 and B
    // gets 6/8. Each slot thus plays all nine, and the one instance also has to survive switching
    // between them with feedback at its maximum.
    for (int algo = 0; algo < 9; ++algo)
    {
        algoA->setValueNotifyingHost((float) algo / 8.0f);
        algoB->setValueNotifyingHost((float) (8 - algo) / 8.0f);
        const auto out = playImpulse(*instance, 2, 24000);
        float later = 0.0f;
        bool finite = true;
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < out.getNumSamples(); ++n)
            {
                // Finiteness needs its own flag: std::max(later, NaN) keeps later, so a NaN would
                // not show in the level. It is checked from sample 0, while the level leaves out
                // the start, where the dry impulse may still sound.
                finite = finite && std::isfinite(out.getSample(ch, n));
                if (n > 100)
                    later = std::max(later, std::abs(out.getSample(ch, n)));
            }
        EXPECT_TRUE(finite) << algo;
        EXPECT_GT(later, 0.01f) << algo;
    }
}

TEST_P(PluginHostTest, StateRoundTripsThroughTheHost)
{
    auto source = instantiate();
    ASSERT_NE(source, nullptr);
    byName(*source, "Delay A Feedback")->setValueNotifyingHost(0.8f);
    byName(*source, "Delay B Algorithm")->setValueNotifyingHost(1.0f);
    byName(*source, "Master Level")->setValueNotifyingHost(0.25f);
    byName(*source, "Routing")->setValueNotifyingHost(1.0f);

    // Both instances go through settle before they are read: the source before its state is taken,
    // the restored one before its values are compared.
    settle(*source);
    juce::MemoryBlock state;
    source->getStateInformation(state);
    ASSERT_GT(state.getSize(), 0u);

    auto restored = instantiate();
    ASSERT_NE(restored, nullptr);
    restored->setStateInformation(state.getData(), (int) state.getSize());
    settle(*restored);
    // Compared with what the source reports rather than with the numbers set above, so a value the
    // plug-in adjusted on the way in still counts as restored.
    for (const char* name : { "Delay A Feedback", "Delay B Algorithm", "Master Level", "Routing" })
        EXPECT_NEAR(byName(*restored, name)->getValue(), byName(*source, name)->getValue(), 1e-4f) << name;
}

TEST_P(PluginHostTest, AFifoInThePresetsFolderHoldsUpNeitherLoadingNorPlaying)
{
    // Named like a preset, it would block whoever opens it for reading until a writer came.
    const auto presets = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                             .getChildFile("Quelt Effects").getChildFile("Vexil Delay").getChildFile("Presets");
    // A name of its own: the other format's test may run beside this one in the same home.
    const vexiltest::PresetFifo fifo(presets.getChildFile("Pipe-" + juce::Uuid().toString() + ".vexil"));
    // Without the FIFO in place the test would pass without having tested anything.
    ASSERT_TRUE(fifo.exists());

    // Declared after the FIFO it refers to, so it is destroyed first. The inner scope destroys the
    // instance before stop() is asked, so that unloading is watched as well as loading and
    // settling.
    vexiltest::FifoWatchdog watchdog(fifo, 20000);
    {
        auto instance = instantiate();
        ASSERT_NE(instance, nullptr);
        settle(*instance);
    }
    EXPECT_FALSE(watchdog.stop()) << "loading or preparing the plug-in waited on the FIFO";
}

// The suffix becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Formats, PluginHostTest, ::testing::ValuesIn(vexiltest::kBuiltBundles),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// LV2 hosts read the parameters from the bundle's description; it must list them in host order.
TEST(Lv2Bundle, DescriptionListsTheParametersInHostOrder)
{
    // A file that is not there loads as an empty string, which the assertion catches before the
    // searches below report every name as missing.
    const auto ttl = juce::File(VEXIL_LV2_BUNDLE_PARENT).getChildFile("Vexil Delay.lv2/dsp.ttl").loadFileAsString();
    ASSERT_TRUE(ttl.isNotEmpty());
    // The line break at the end matches an ID only where it closes its line, so a longer ID that
    // begins the same way, or a mention followed by more text, is not taken for it.
    const char* inOrder[] = { "plug:a_enable\n", "plug:a_oct_feedback\n", "plug:b_enable\n", "plug:b_oct_feedback\n",
                              "plug:routing\n", "plug:master_level\n" };
    // indexOf gives -1 for text it does not find, so starting at -1 makes a missing first ID fail
    // the same comparison as one out of order.
    int last = -1;
    for (const char* id : inOrder)
    {
        const int at = ttl.indexOf(id);
        EXPECT_GT(at, last) << id;
        last = at;
    }
    EXPECT_TRUE(ttl.contains("doap:name \"Vexil Delay\""));
    EXPECT_TRUE(ttl.contains("foaf:name \"Quelt Effects\""));
}
