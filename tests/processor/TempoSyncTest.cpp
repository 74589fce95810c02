#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "FixedPlayHead.h"
#include "dsp/DspTestUtils.h"
#include "ParameterProbes.h"
#include "ProcessorTestUtils.h"
#include "presets/PresetManager.h"

using namespace vexiltest;

namespace
{
constexpr int kBlock = 512;

// One slot alone, Digital without repeats, so that an impulse comes back once, at the slot's
// delay time: at subdivision `subdiv`, synced or not.
void isolate(VexilAudioProcessor& p, char slot, float subdiv, bool sync)
{
    isolateSlot(p, slot);
    const juce::String me = juce::String::charToString(slot) + "_";
    p.setParameterValue(me + "algo", 0.0f);
    p.setParameterValue(me + "wet", 1.0f);
    p.setParameterValue(me + "feedback", 0.0f);
    p.setParameterValue(me + "subdiv", subdiv);
    p.setParameterValue(me + "sync", sync ? 1.0f : 0.0f);
}

// Plays `in` on both channels in 512-sample blocks, calling beforeBlock(start sample) first.
std::vector<float> play(VexilAudioProcessor& p, const std::vector<float>& in,
                        const std::function<void(int)>& beforeBlock = {})
{
    std::vector<float> out(in.size());
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    for (int start = 0; start < (int) in.size(); start += kBlock)
    {
        if (beforeBlock)
            beforeBlock(start);
        const int n = std::min(kBlock, (int) in.size() - start);
        buffer.setSize(2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom(ch, 0, in.data() + start, n);
        p.processBlock(buffer, midi);
        std::copy(buffer.getReadPointer(0), buffer.getReadPointer(0) + n, out.begin() + start);
    }
    return out;
}

std::vector<float> impulseAt(int length, std::initializer_list<int> positions)
{
    std::vector<float> x((size_t) length, 0.0f);
    for (int at : positions)
        x[(size_t) at] = 1.0f;
    return x;
}

float largestStep(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    float step = 0.0f;
    for (std::size_t i = from + 1; i < std::min(to, x.size()); ++i)
        step = std::max(step, std::fabs(x[i] - x[i - 1]));
    return step;
}
} // namespace

TEST(TempoSync, TheEchoLandsOnTheNoteValueOfTheHostTempo)
{
    struct Case { char slot; double bpm; float subdiv; std::size_t echo; const char* what; };
    const Case cases[] = {
        { 'a', 120.0, 3.0f, 18000, "120 BPM, 1/8.: 375 ms" },
        { 'a', 120.0, 8.0f, 9000, "120 BPM, 1/16. synced: a dotted sixteenth, 187.5 ms" },
        { 'a', 90.0, 2.0f, 32000, "90 BPM, 1/4: 666.7 ms" },
        { 'a', 140.0, 4.0f, 13714, "140 BPM, 1/4T: 285.7 ms" },
        { 'b', 120.0, 3.0f, 18000, "slot B, 120 BPM, 1/8." },
    };
    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        FixedPlayHead host(c.bpm);
        p->setPlayHead(&host);
        isolate(*p, c.slot, c.subdiv, true);

        const auto out = play(*p, impulseAt(40000, { 0 }));
        EXPECT_EQ(peakIndex(out), c.echo) << c.what;
        EXPECT_FLOAT_EQ(p->getHostTempo(), (float) c.bpm);
    }
}

TEST(TempoSync, WithoutATempoFromTheHostTheKnobKeepsTheTime)
{
    struct Case { const char* what; bool playHead; std::optional<double> bpm; bool position; };
    const Case cases[] = {
        { "no play head (the stand-alone application's devices)", false, {}, true },
        { "a position without a tempo", true, {}, true },
        { "no position at all", true, 120.0, false },
        { "a tempo of zero", true, 0.0, true },
    };
    const auto in = impulseAt(9600, { 0 });
    for (const auto& c : cases)
    {
        auto unsynced = makeProcessor();
        isolate(*unsynced, 'a', 3.0f, false);
        const auto knob = play(*unsynced, in);
        ASSERT_EQ(peakIndex(knob), 3609u) << "the default knob, 100.2 ms, as a dotted eighth";

        auto synced = makeProcessor();
        FixedPlayHead host(c.bpm);
        host.reportsPosition = c.position;
        if (c.playHead)
            synced->setPlayHead(&host);
        isolate(*synced, 'a', 3.0f, true);
        EXPECT_EQ(play(*synced, in), knob) << c.what;
        EXPECT_EQ(synced->getHostTempo(), 0.0f) << c.what;
    }
}

TEST(TempoSync, AnUnsyncedSlotIgnoresTheHostTempo)
{
    // Everything made before sync existed sounds as it did, whatever tempo the host reports.
    auto without = makeProcessor();
    auto with = makeProcessor();
    FixedPlayHead host(133.0);
    with->setPlayHead(&host);
    const auto in = impulseAt(24000, { 0, 7000 });
    EXPECT_EQ(play(*with, in), play(*without, in));
}

TEST(TempoSync, FollowsTheTempoAndKeepsTheLastOneWhileTheHostSendsNoPosition)
{
    auto p = makeProcessor();
    FixedPlayHead host(120.0);
    p->setPlayHead(&host);
    isolate(*p, 'a', 3.0f, true);

    // An LV2 host sends the position only when something changes: 120 BPM in the first block,
    // nothing until 100 BPM arrives at 1.5 s, nothing after.
    const auto out = play(*p, impulseAt(120000, { 0, 72000 }), [&host](int start) {
        host.reportsPosition = start == 0 || start == 71680;
        host.bpm = start < 71680 ? 120.0 : 100.0;
    });
    EXPECT_EQ(peakIndex(out, 0, 60000), 18000u) << "375 ms at 120 BPM";
    EXPECT_EQ(peakIndex(out, 72000), 72000u + 21600u) << "450 ms at 100 BPM";
    EXPECT_FLOAT_EQ(p->getHostTempo(), 100.0f);
}

TEST(TempoSync, ATempoChangeGlidesWithoutAStep)
{
    // The echo of a steady sine while the tempo moves: small changes and a ramp glide, a big
    // change after a steady stretch jumps with a cross-fade. None of them steps the output.
    auto p = makeProcessor();
    FixedPlayHead host(120.0);
    p->setPlayHead(&host);
    isolate(*p, 'a', 2.0f, true);

    const int length = 5 * 48000;
    std::vector<float> in((size_t) length);
    for (int n = 0; n < length; ++n)
        in[(size_t) n] = 0.5f * (float) std::sin(2.0 * juce::MathConstants<double>::pi * 220.0 * n / 48000.0);

    const auto out = play(*p, in, [&host](int start) {
        if (start >= 48000 && start < 96000)
            host.bpm = 120.0 + 20.0 * (start - 48000) / 48000.0;   // a one-second ramp to 140
        else if (start >= 144000 && start < 192000)
            host.bpm = 123.0;                                       // then a step back down
        else if (start >= 192000)
            host.bpm = 90.0;                                        // and a big one
    });

    const float own = largestStep(in, 0, in.size());
    const float steady = largestStep(out, 24000, 48000);
    ASSERT_GT(steady, 0.9f * own) << "the echo is playing";
    EXPECT_LT(largestStep(out, 48000, out.size()), 2.0f * own);
}

TEST(TempoSync, SyncIsPartOfTheSoundAPresetRecalls)
{
    auto p = makeProcessor();
    const auto file = vexildelay::PresetManager::getPresetsDirectory().getChildFile("Synced.vexil");
    vexildelay::PresetData synced;
    synced.engineB.sync = true;
    ASSERT_TRUE(vexildelay::PresetManager::saveToFile(synced, file));
    ASSERT_TRUE(p->rescanUserPresets());

    playProgramChange(*p, 5);   // the first user preset
    EXPECT_EQ(p->getParameterValue("a_sync"), 0.0f);
    EXPECT_EQ(p->getParameterValue("b_sync"), 1.0f);
    EXPECT_TRUE(vexildelay::PresetManager::captureCurrent("again", *p).engineB.sync);

    playProgramChange(*p, 0);   // a factory preset plays at its own time
    EXPECT_EQ(p->getParameterValue("b_sync"), 0.0f);
    file.deleteFile();
}

// A note value longer than the longest delay time plays the longest time, and the processor says
// so (the display marks it): "1/2" below 60 BPM, "1/4." below 45, "1/4" below 30.
TEST(TempoSync, ANoteValueBeyondTheLongestTimeIsReportedAsPlayingTheLongest)
{
    struct Case
    {
        double bpm;
        float subdiv;   // index: 0 "1/2", 1 "1/4.", 2 "1/4"
        bool sync;
        bool longest;
        std::size_t echoAt;   // samples at 48 kHz, or 0 when not checked
    };
    const Case cases[] = {
        { 59.0, 0.0f, true, true, 96000 },   { 60.0, 0.0f, true, false, 96000 }, { 44.0, 1.0f, true, true, 96000 },
        { 45.0, 1.0f, true, false, 0 },      { 29.0, 2.0f, true, true, 96000 },  { 30.0, 2.0f, true, false, 0 },
        { 120.0, 0.0f, true, false, 48000 }, { 40.0, 0.0f, false, false, 0 },
    };
    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        FixedPlayHead head(c.bpm);
        p->setPlayHead(&head);
        isolate(*p, 'a', c.subdiv, c.sync);
        const auto out = play(*p, impulseAt(c.echoAt > 0 ? (int) c.echoAt + 2048 : kBlock, { 0 }));
        EXPECT_EQ(p->isSyncedTimeAtLongest(0), c.longest) << c.bpm << " BPM, subdivision " << c.subdiv;
        EXPECT_FALSE(p->isSyncedTimeAtLongest(1)) << c.bpm << " BPM, slot B is not synced";
        if (c.echoAt > 0)
        {
            EXPECT_EQ(peakIndex(out), c.echoAt) << c.bpm << " BPM, subdivision " << c.subdiv;
        }
    }
}
