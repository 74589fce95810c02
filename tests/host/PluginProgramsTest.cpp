#include <gtest/gtest.h>

#include "HostedInstance.h"

// The factory presets in the host's program list: by name, and recalled exactly as a MIDI
// program change of the same number recalls them.
namespace
{
using vexiltest::BuiltBundle;

const BuiltBundle kWithPrograms[] = { vexiltest::kBuiltBundles[0], vexiltest::kBuiltBundles[1],
                                      vexiltest::kMonoInLv2Bundle };

const juce::StringArray kFactoryNames { "Clean Digital Echo", "Warm Vintage Tape", "Analog BBD Warmth",
                                        "Granular Cloud", "Parallel Stereo Dual" };

class PluginPrograms : public ::testing::TestWithParam<BuiltBundle>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> instantiate() { return vexiltest::instantiate(GetParam()); }

    // The host's program number of a name: an LV2 host lists the presets in its own order.
    static int programNamed(juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (int i = 0; i < instance.getNumPrograms(); ++i)
            if (instance.getProgramName(i) == name)
                return i;
        return -1;
    }

    // Noise through a playing instance: `recall` acts after 200 ms of it (so that the delay time
    // jumps to the new setting rather than gliding there, as it does while a knob is being turned)
    // and the next block carries `midi`. Returns both outputs from that block on.
    static std::vector<float> play(juce::AudioPluginInstance& instance, const std::function<void()>& recall,
                                   const juce::MidiBuffer& midi)
    {
        instance.prepareToPlay(48000.0, 512);
        juce::Random random(42);
        std::vector<float> out;
        constexpr int kWarmUp = 19;
        for (int block = 0; block < kWarmUp + 24; ++block)
        {
            juce::AudioBuffer<float> buffer(2, 512);
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < 512; ++n)
                    buffer.setSample(ch, n, random.nextFloat() - 0.5f);
            juce::MidiBuffer events;
            if (block == kWarmUp)
            {
                recall();
                events = midi;
            }
            instance.processBlock(buffer, events);
            if (block >= kWarmUp)
                for (int ch = 0; ch < 2; ++ch)
                    out.insert(out.end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + 512);
        }
        instance.releaseResources();
        return out;
    }
};
} // namespace

TEST_P(PluginPrograms, AreTheFactoryPresetsByName)
{
    auto instance = instantiate();
    ASSERT_NE(instance, nullptr);
    juce::StringArray names;
    for (int i = 0; i < instance->getNumPrograms(); ++i)
        names.add(instance->getProgramName(i));
    names.sort(false);
    auto expected = kFactoryNames;
    expected.sort(false);
    EXPECT_EQ(names, expected);
}

TEST_P(PluginPrograms, ChoosingAProgramSoundsAsItsProgramChangeDoes)
{
    // Each after another program, as a host switches between them: a VST3 host does not pass on
    // the choice of the program it already shows as current (the README's host notes).
    for (int factory : { 1, 3, 0 })
    {
        auto chosen = instantiate();
        ASSERT_NE(chosen, nullptr);
        const int other = programNamed(*chosen, kFactoryNames[4]);
        const int program = programNamed(*chosen, kFactoryNames[factory]);
        ASSERT_GE(program, 0) << kFactoryNames[factory];
        const auto fromTheList = play(*chosen, [&] {
            chosen->setCurrentProgram(other);
            chosen->setCurrentProgram(program);
        }, {});

        auto byMidi = instantiate();
        ASSERT_NE(byMidi, nullptr);
        juce::MidiBuffer programChange;
        programChange.addEvent(juce::MidiMessage::programChange(1, 4), 0);
        programChange.addEvent(juce::MidiMessage::programChange(1, factory), 1);
        const auto fromMidi = play(*byMidi, [] {}, programChange);

        auto untouched = instantiate();
        ASSERT_NE(untouched, nullptr);
        EXPECT_NE(play(*untouched, [] {}, {}), fromMidi) << kFactoryNames[factory] << " sounds unlike the defaults";
        EXPECT_EQ(fromTheList, fromMidi) << kFactoryNames[factory];
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PluginPrograms, ::testing::ValuesIn(kWithPrograms),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });
