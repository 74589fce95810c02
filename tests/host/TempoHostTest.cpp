#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "HostedInstance.h"
#include "processor/FixedPlayHead.h"

// Tempo through the plug-in formats as a JUCE-based host passes it: the VST3 gets the play head's
// tempo in its process context, the LV2 a time:Position object on its atom input (the port says
// it supports them). And taps from a foot controller, sent as MIDI: VST3 hosts map control
// changes to the plug-in's MIDI controller parameters, LV2 hosts send them on the atom input.
namespace
{
using vexiltest::BuiltBundle;

constexpr int kBlock = 512;

class TempoInAHost : public ::testing::TestWithParam<BuiltBundle>
{
protected:
    void SetUp() override
    {
        instance = vexiltest::instantiate(GetParam());
        ASSERT_NE(instance, nullptr);
    }

    void set(const char* name, float normalised)
    {
        auto* p = vexiltest::parameterNamed(*instance, name);
        ASSERT_NE(p, nullptr) << name;
        p->setValueNotifyingHost(normalised);
    }

    // Slot A alone (series, slot B off), wet only, Digital without modulation or repeats, at
    // subdivision `subdiv`, synced or not.
    void isolateSlotA(int subdiv, bool sync)
    {
        set("Routing", 1.0f);
        set("Delay B Enable", 0.0f);
        set("Delay A Algorithm", 0.0f);
        set("Delay A Dry", 0.0f);
        set("Delay A Feedback", 0.0f);
        set("Delay A Mod Depth", 0.0f);
        set("Delay A Subdivision", (float) subdiv / 9.0f);
        set("Delay A Tempo Sync", sync ? 1.0f : 0.0f);
    }

    // Plays `length` samples with impulses at `impulses` and control changes at stream positions
    // {position, {controller, value}}, calling beforeBlock(start) first; returns the left output.
    std::vector<float> play(int length, std::initializer_list<int> impulses,
                            const std::multimap<int, std::pair<int, int>>& controllers = {},
                            const std::function<void(int)>& beforeBlock = {})
    {
        instance->prepareToPlay(48000.0, kBlock);
        std::vector<float> out((size_t) length);
        for (int start = 0; start < length; start += kBlock)
        {
            if (beforeBlock)
                beforeBlock(start);
            const int n = std::min(kBlock, length - start);
            juce::AudioBuffer<float> block(2, n);
            block.clear();
            for (int at : impulses)
                if (at >= start && at < start + n)
                    for (int ch = 0; ch < 2; ++ch)
                        block.setSample(ch, at - start, 1.0f);
            juce::MidiBuffer midi;
            for (auto it = controllers.lower_bound(start); it != controllers.end() && it->first < start + n; ++it)
                midi.addEvent(juce::MidiMessage::controllerEvent(1, it->second.first, it->second.second), it->first - start);
            instance->processBlock(block, midi);
            std::copy(block.getReadPointer(0), block.getReadPointer(0) + n, out.begin() + start);
        }
        instance->releaseResources();
        return out;
    }

    static std::size_t peakIn(const std::vector<float>& x, std::size_t from, std::size_t to)
    {
        std::size_t best = from;
        for (std::size_t i = from; i < std::min(to, x.size()); ++i)
            if (std::fabs(x[i]) > std::fabs(x[best]))
                best = i;
        return best;
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

TEST_P(TempoInAHost, ASyncedEchoLandsOnTheNoteValueOfTheHostTempo)
{
    struct Case { int subdiv; std::size_t echo; const char* what; };
    const Case cases[] = {
        { 3, 18000, "120 BPM, 1/8.: 375 ms" },
        { 8, 9000, "120 BPM, 1/16. synced: 187.5 ms" },
    };
    vexiltest::FixedPlayHead host(120.0);
    instance->setPlayHead(&host);
    for (const auto& c : cases)
    {
        isolateSlotA(c.subdiv, true);
        const auto out = play(24000, { 0 });
        EXPECT_EQ(peakIn(out, 0, out.size()), c.echo) << c.what;
    }
    instance->setPlayHead(nullptr);
}

TEST_P(TempoInAHost, ATempoChangeMovesTheEchoAndNoTempoLeavesTheKnobsTime)
{
    vexiltest::FixedPlayHead host(120.0);
    instance->setPlayHead(&host);
    isolateSlotA(3, true);
    // 120 BPM, then 100 BPM from 1 s on: the second impulse's echo is a dotted eighth at 100.
    const auto out = play(96000, { 0, 48000 }, {}, [&host](int start) { host.bpm = start < 24064 ? 120.0 : 100.0; });
    EXPECT_EQ(peakIn(out, 0, 40000), 18000u);
    EXPECT_EQ(peakIn(out, 48001, out.size()), 48000u + 21600u);

    // A host that reports no tempo: the knob's 100.2 ms, as a dotted eighth.
    auto fresh = vexiltest::instantiate(GetParam());
    ASSERT_NE(fresh, nullptr);
    instance = std::move(fresh);
    vexiltest::FixedPlayHead noTempo;
    instance->setPlayHead(&noTempo);
    isolateSlotA(3, true);
    const auto knob = play(9600, { 0 });
    EXPECT_NEAR((double) peakIn(knob, 0, knob.size()), 3608.5, 1.0);
    instance->setPlayHead(nullptr);
}

TEST_P(TempoInAHost, TapsFromAFootControllerSetTheTime)
{
    // Control change 64 pressed and released, the presses 24000 samples (500 ms) apart, each
    // within its block; then an impulse comes back a quarter note later. The LV2 host hands the
    // events over at their samples. JUCE's VST3 hosting turns a controller into a parameter change
    // at the start of its block (a DAW's VST3 host keeps each change's sample, and the plug-in's
    // VST3 wrapper passes it on), so there the presses are timed at 512 and 24576.
    isolateSlotA(2, false);
    const std::multimap<int, std::pair<int, int>> taps = {
        { 1000, { 64, 127 } }, { 3000, { 64, 0 } }, { 25000, { 64, 127 } }, { 27000, { 64, 0 } },
    };
    const double interval = std::string(GetParam().name) == "VST3" ? 24064.0 : 24000.0;
    // The time knob's value for that interval, on its 0.001 step, and the time it stands for.
    const double knob = std::round(500.0 * std::log10(interval / 48.0 / 20.0)) / 1000.0;
    const double echo = 48.0 * 20.0 * std::pow(100.0, knob);

    const auto out = play(72000, { 40000 }, taps);
    EXPECT_NEAR((double) peakIn(out, 40001, out.size()) - 40000.0, echo, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Formats, TempoInAHost, ::testing::ValuesIn(vexiltest::kBuiltBundles),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });
