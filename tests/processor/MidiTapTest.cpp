#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "FixedPlayHead.h"
#include "dsp/DspTestUtils.h"
#include "ProcessorTestUtils.h"

// Tap tempo from a foot controller: control change 64 pressed (64..127) is a tap on the tap pad,
// timed by where the event falls in the audio stream.
using namespace vexiltest;

namespace
{
constexpr int kBlock = 512;

// The time knob's value for a time in ms, as the parameter stores it (on its 0.001 grid).
float valueFor(double ms)
{
    return std::round(1000.0f * (float) (0.5 * std::log10(ms / 20.0))) / 1000.0f;
}

// Plays silence (or `in` on both channels) in 512-sample blocks, with control changes at the
// given stream positions: {position, {controller, value}}, on channel 1 unless `channel` says.
std::vector<float> playWithControllers(VexilAudioProcessor& p, int length,
                                       const std::multimap<int, std::pair<int, int>>& events,
                                       const std::vector<float>& in = {}, int channel = 1)
{
    std::vector<float> out((size_t) length);
    juce::AudioBuffer<float> buffer(2, kBlock);
    for (int start = 0; start < length; start += kBlock)
    {
        const int n = std::min(kBlock, length - start);
        buffer.setSize(2, n, false, false, true);
        buffer.clear();
        if (! in.empty())
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom(ch, 0, in.data() + start, n);
        juce::MidiBuffer midi;
        for (auto it = events.lower_bound(start); it != events.end() && it->first < start + n; ++it)
            midi.addEvent(juce::MidiMessage::controllerEvent(channel, it->second.first, it->second.second),
                          it->first - start);
        p.processBlock(buffer, midi);
        std::copy(buffer.getReadPointer(0), buffer.getReadPointer(0) + n, out.begin() + start);
    }
    return out;
}

// Presses of the tap controller at the given stream positions.
std::multimap<int, std::pair<int, int>> tapsAt(std::initializer_list<int> positions)
{
    std::multimap<int, std::pair<int, int>> events;
    for (int at : positions)
        events.insert({ at, { VexilAudioProcessor::kTapController, 127 } });
    return events;
}

} // namespace

TEST(MidiTap, TapsTimedByTheirPlaceInTheAudioStreamSetBothTimes)
{
    // 24000 samples apart at 48 kHz, wherever the taps fall in their blocks: 500 ms, 120 BPM. The
    // blocks run far faster than real time, so a clock on the message thread would see no
    // interval at all.
    auto p = makeProcessor();
    playWithControllers(*p, 30000, tapsAt({ 1000, 25000 }));
    EXPECT_FLOAT_EQ(p->getParameterValue("a_time"), valueFor(500.0));
    EXPECT_FLOAT_EQ(p->getParameterValue("b_time"), valueFor(500.0));

    // The base time that plays: an impulse comes back one quarter later, within the time knob's
    // 0.001 step (1.15 ms at 500 ms) of 500 ms.
    isolateSlot(*p, 'a');
    std::vector<float> in(60000, 0.0f);
    in[30000] = 1.0f;
    const auto out = playWithControllers(*p, 60000, {}, in);
    EXPECT_NEAR((double) peakIndex(out, 30001) - 30000.0, 24000.0, 56.0);
}

TEST(MidiTap, TapsAverageBounceAndStartOverAsTheTapPadDoes)
{
    struct Case
    {
        const char* what;
        std::multimap<int, std::pair<int, int>> events;
        float expected;   // a_time afterwards
    };
    const auto press = [](int at) { return std::pair<const int, std::pair<int, int>>(at, { 64, 127 }); };
    const auto release = [](int at) { return std::pair<const int, std::pair<int, int>>(at, { 64, 0 }); };
    const Case cases[] = {
        { "one tap only starts a series", tapsAt({ 1000 }), 0.35f },
        { "the average of the last four intervals",
          tapsAt({ 0, 19200, 38400, 57600, 76800, 105600 }), valueFor(450.0) },   // 400 x 3, 600
        { "taps 100 ms apart are bounce", tapsAt({ 0, 4800, 9600, 14400 }), 0.35f },
        { "a bounce does not break the series", tapsAt({ 0, 4800, 28800 }), valueFor(500.0) },
        { "3000 ms still counts", tapsAt({ 0, 144000 }), 1.0f },
        { "3001 ms starts over", tapsAt({ 0, 24000, 168048, 216048 }), valueFor(1000.0) },
        { "a release is not a tap", { press(0), release(9600), press(24000), release(33600) }, valueFor(500.0) },
        { "the last press before 64 counts, 63 does not",
          { { 0, { 64, 64 } }, { 12000, { 64, 63 } }, { 24000, { 64, 100 } } }, valueFor(500.0) },
    };
    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        playWithControllers(*p, 220000, c.events);
        EXPECT_FLOAT_EQ(p->getParameterValue("a_time"), c.expected) << c.what;
        EXPECT_EQ(p->getParameterValue("b_time"), p->getParameterValue("a_time")) << c.what;
    }
}

TEST(MidiTap, TheChannelFilterAppliesToTaps)
{
    auto p = makeProcessor();
    p->setParameterValue("midi_channel", 3.0f);
    playWithControllers(*p, 30000, tapsAt({ 0, 24000 }), {}, 4);
    EXPECT_FLOAT_EQ(p->getParameterValue("a_time"), 0.35f);
    playWithControllers(*p, 30000, tapsAt({ 0, 24000 }), {}, 3);
    EXPECT_FLOAT_EQ(p->getParameterValue("a_time"), valueFor(500.0));
}

TEST(MidiTap, ASlotSyncedToTheHostFollowsTheHostNotTheTaps)
{
    auto p = makeProcessor();
    FixedPlayHead host(120.0);
    p->setPlayHead(&host);
    isolateSlot(*p, 'a');
    p->setParameterValue("a_sync", 1.0f);

    playWithControllers(*p, 20000, tapsAt({ 0, 14400 }));   // 300 ms
    EXPECT_FLOAT_EQ(p->getParameterValue("a_time"), valueFor(300.0)) << "the knob takes the taps";

    std::vector<float> in(50000, 0.0f);
    in[20000] = 1.0f;
    const auto out = playWithControllers(*p, 50000, {}, in);
    EXPECT_EQ(peakIndex(out, 20001), 20000u + 24000u) << "a quarter note at the host's 120 BPM";

    // Sync off: the tapped time plays.
    p->setParameterValue("a_sync", 0.0f);
    const auto unsynced = playWithControllers(*p, 50000, {}, in);
    EXPECT_NEAR((double) peakIndex(unsynced, 20001) - 20000.0, 14400.0, 34.0);
}
