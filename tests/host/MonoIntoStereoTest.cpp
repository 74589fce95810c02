/*
 * Plays an impulse into a plug-in that runs with one input and two outputs, and checks where its
 * echoes land on each side. The fixture makes one instance per test and, for the case that asks
 * for it, sets the bus layout before anything is played. The echo tests then set parameters by
 * name, run the instance block by block and search the collected output for its peaks. A separate
 * test reads the mono-in bundle's description without creating an instance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "HostedInstance.h"

// A mono track into the stereo image, as hosts set it up: the VST3 asked for one input and two
// outputs, and the LV2 built for mono tracks, which has just those ports.
namespace
{
using vexiltest::BuiltBundle;

struct MonoIntoStereoCase
{
    const char* name;
    const BuiltBundle& bundle;
    bool asksForTheLayout;   // a VST3 host negotiates it; the mono-in LV2's ports are the layout
};

void PrintTo(const MonoIntoStereoCase& c, std::ostream* os) { *os << c.name; }

const MonoIntoStereoCase kCases[] = {
    { "VST3", vexiltest::kBuiltBundles[0], true },
    { "LV2MonoIn", vexiltest::kMonoInLv2Bundle, false },
};

class MonoIntoStereo : public ::testing::TestWithParam<MonoIntoStereoCase>
{
protected:
    void SetUp() override
    {
        // kCases takes the VST3 by its position, so a reordered list would put another bundle
        // under that name and ask it for the layout.
        ASSERT_STREQ(vexiltest::kBuiltBundles[0].name, "VST3");
        instance = vexiltest::instantiate(GetParam().bundle);
        ASSERT_NE(instance, nullptr);
        if (GetParam().asksForTheLayout)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add(juce::AudioChannelSet::mono());
            layout.outputBuses.add(juce::AudioChannelSet::stereo());
            ASSERT_TRUE(instance->checkBusesLayoutSupported(layout));
            ASSERT_TRUE(instance->setBusesLayout(layout));
        }
    }

    // A missing name ends only this helper: the assertion returns from set, and playImpulse
    // carries on with the failure recorded.
    void set(const char* name, float normalised)
    {
        auto* p = vexiltest::parameterNamed(*instance, name);
        ASSERT_NE(p, nullptr) << name;
        p->setValueNotifyingHost(normalised);
    }

    // Slot A alone (series, slot B off), wet only, no modulation, the given ping-pong; an impulse
    // into the one input. Returns both outputs.
    juce::AudioBuffer<float> playImpulse(bool pingPong, int length)
    {
        set("Routing", 1.0f);
        set("Delay B Enable", 0.0f);
        set("Delay A Dry", 0.0f);
        set("Delay A Mod Depth", 0.0f);
        set("Delay A Ping-Pong", pingPong ? 1.0f : 0.0f);

        instance->prepareToPlay(48000.0, 512);
        // Left uncleared, as the blocks below cover every sample: for a length of 9600 the last
        // one starts at 9216 and holds 384.
        juce::AudioBuffer<float> all(2, length);
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += 512)
        {
            const int n = std::min(512, length - start);
            // Two channels although the plug-in has one input, because processBlock writes its
            // outputs over its inputs: channel 0 carries the mono signal in and the left side out.
            juce::AudioBuffer<float> block(2, n);
            block.clear();
            if (start == 0)
                block.setSample(0, 0, 1.0f);
            instance->processBlock(block, midi);
            all.copyFrom(0, start, block, 0, 0, n);
            all.copyFrom(1, start, block, 1, 0, n);
        }
        instance->releaseResources();
        return all;
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// Searches from "from" up to but not including "to"; the strict comparison keeps the earliest of
// equal peaks, and an empty range gives "from".
int peakIndex(const juce::AudioBuffer<float>& b, int ch, int from, int to)
{
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::abs(b.getSample(ch, i)) > std::abs(b.getSample(ch, best)))
            best = i;
    return best;
}
} // namespace

TEST_P(MonoIntoStereo, RunsWithOneInputAndTwoOutputs)
{
    EXPECT_EQ(instance->getTotalNumInputChannels(), 1);
    EXPECT_EQ(instance->getTotalNumOutputChannels(), 2);
}

TEST_P(MonoIntoStereo, TheMonoInputEchoesOnBothSides)
{
    const auto out = playImpulse(false, 9600);
    for (int ch = 0; ch < 2; ++ch)
    {
        // The search skips the first 100 samples, and 9600 ends before the second echo, due at
        // about 9622.
        EXPECT_EQ(peakIndex(out, ch, 100, 9600), 4811) << ch;
        EXPECT_GT(std::abs(out.getSample(ch, 4811)), 0.1f) << ch;
    }
    EXPECT_EQ(out.getSample(0, 4811), out.getSample(1, 4811));
}

TEST_P(MonoIntoStereo, PingPongStartsLeftAndAlternates)
{
    // Echoes every 4811.4 samples: left, right, left, each on its side alone.
    constexpr int kEcho = 4811;
    // The search windows meet 200 samples after each expected echo: 100 to 5011, 5011 to 9822 and
    // 9822 to 14633, within the 14833 samples played.
    const auto out = playImpulse(true, 3 * kEcho + 400);
    const int echoes[] = { peakIndex(out, 0, 100, kEcho + 200), peakIndex(out, 1, kEcho + 200, 2 * kEcho + 200),
                           peakIndex(out, 0, 2 * kEcho + 200, 3 * kEcho + 200) };
    for (int i = 0; i < 3; ++i)
    {
        const int side = i % 2, other = 1 - side;
        // Two samples of slack cover the fraction that kEcho drops: the third echo is due at
        // 14434.2, against 3 * 4811 = 14433.
        EXPECT_NEAR(echoes[i], (i + 1) * kEcho, 2) << "echo " << i + 1;
        EXPECT_GT(std::abs(out.getSample(side, echoes[i])), 0.01f) << "echo " << i + 1;
        EXPECT_GT(std::abs(out.getSample(side, echoes[i])), 100.0f * std::abs(out.getSample(other, echoes[i])))
            << "echo " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, MonoIntoStereo, ::testing::ValuesIn(kCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(MonoInLv2, DescribesItselfAsTheMonoInVexilDelay)
{
    const auto format = vexiltest::kMonoInLv2Bundle.makeFormat();
    const auto description = vexiltest::findDescription(vexiltest::kMonoInLv2Bundle, *format);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->name, "Vexil Delay (Mono In)");
    EXPECT_EQ(description->manufacturerName, "Quelt Effects");
    EXPECT_EQ(description->numInputChannels, 1);
    EXPECT_EQ(description->numOutputChannels, 2);
}
