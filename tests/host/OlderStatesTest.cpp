/*
 * Restores a stored state into a fresh instance and compares its output, sample for sample, with
 * that of another instance taken through the same steps. Both play one fixed noise signal, so the
 * input cannot account for a difference between them. A third, unchanged instance shows that the
 * steps are audible, and a fourth checks the state as saved again by this build.
 */
#include <gtest/gtest.h>

#include "HostedInstance.h"
#include "OlderStates.h"

// Sessions saved with the build before the host programs and the mono-in layout open exactly as
// they sounded: a state from that build, restored into this one, plays as this build does after
// the same steps.
namespace
{
using vexiltest::BuiltBundle;

class OlderStates : public ::testing::TestWithParam<BuiltBundle>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> instantiate() { return vexiltest::instantiate(GetParam()); }

    static void block(juce::AudioPluginInstance& instance, const juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> buffer(2, 512);
        buffer.clear();
        // processBlock may change the events it is given, so it gets a copy and the caller's
        // buffer stays as it was.
        auto events = midi;
        instance.processBlock(buffer, events);
    }

    // The steps the older build took before it saved its state (OlderStates.h).
    static void takeTheStepsOfTheOlderSession(juce::AudioPluginInstance& instance)
    {
        instance.prepareToPlay(48000.0, 512);
        juce::MidiBuffer programChange;
        programChange.addEvent(juce::MidiMessage::programChange(1, 3), 0);
        block(instance, programChange);
        // Applied after the block that carries the program change, so that these values land on
        // top of the program rather than under it. 6.0f / 8.0f picks index 6 of the choices 0 to
        // 8.
        const std::pair<const char*, float> changes[] = {
            { "Delay A Feedback", 0.8f }, { "Delay B Algorithm", 6.0f / 8.0f }, { "Delay B Enable", 1.0f },
            { "Delay B Ping-Pong", 1.0f }, { "Master Level", 0.4f }, { "Routing", 1.0f },
            { "Spillover Tail Drain", 0.3f },
        };
        for (const auto& [name, value] : changes)
            vexiltest::parameterNamed(instance, name)->setValueNotifyingHost(value);
        block(instance, {});
        instance.releaseResources();
    }

    static std::vector<float> playNoise(juce::AudioPluginInstance& instance)
    {
        instance.prepareToPlay(48000.0, 512);
        // The fixed seed gives each instance identical noise. It lasts 4 blocks (2048 samples),
        // and the 36 silent blocks after it leave the echoes to be compared.
        juce::Random random(7);
        std::vector<float> out;
        for (int b = 0; b < 40; ++b)
        {
            juce::AudioBuffer<float> buffer(2, 512);
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < 512; ++n)
                    buffer.setSample(ch, n, b < 4 ? random.nextFloat() - 0.5f : 0.0f);
            juce::MidiBuffer midi;
            instance.processBlock(buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.insert(out.end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + 512);
        }
        instance.releaseResources();
        return out;
    }

    static juce::MemoryBlock olderState()
    {
        juce::MemoryBlock state;
        const bool decoded = state.fromBase64Encoding(std::string(GetParam().name) == "VST3"
                                                          ? vexiltest::olderstates::kVST3
                                                          : vexiltest::olderstates::kLV2);
        // An EXPECT, since ASSERT needs a function that returns void; the size check in the test
        // stops it when decoding yields too little.
        EXPECT_TRUE(decoded);
        return state;
    }
};
} // namespace

TEST_P(OlderStates, RestoreToTheSameSound)
{
    const auto state = olderState();
    ASSERT_GT(state.getSize(), 1000u);

    auto restored = instantiate();
    ASSERT_NE(restored, nullptr);
    restored->setStateInformation(state.getData(), (int) state.getSize());
    const auto fromTheOlderSession = playNoise(*restored);

    auto steps = instantiate();
    ASSERT_NE(steps, nullptr);
    takeTheStepsOfTheOlderSession(*steps);
    const auto fromTheSameSteps = playNoise(*steps);

    auto untouched = instantiate();
    ASSERT_NE(untouched, nullptr);
    // Without this, a restore that changed nothing could still pass if the steps did not alter the
    // sound either.
    EXPECT_NE(playNoise(*untouched), fromTheSameSteps);
    EXPECT_EQ(fromTheOlderSession, fromTheSameSteps);

    // And saved again by this build, it restores to that sound once more.
    juce::MemoryBlock saved;
    restored->getStateInformation(saved);
    auto again = instantiate();
    ASSERT_NE(again, nullptr);
    again->setStateInformation(saved.getData(), (int) saved.getSize());
    EXPECT_EQ(playNoise(*again), fromTheSameSteps);
}

INSTANTIATE_TEST_SUITE_P(Formats, OlderStates, ::testing::ValuesIn(vexiltest::kBuiltBundles),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });
