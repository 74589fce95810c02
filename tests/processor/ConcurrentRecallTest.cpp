// Program changes recalled on an audio thread while the message thread rewrites the preset they
// recall (each save rescans the library) and delivers the parameter tree's own messages. Under
// ThreadSanitizer this is the processor's share of the threaded tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "MessagePump.h"
#include "ProcessorTestUtils.h"
#include "presets/PresetManager.h"

using namespace vexiltest;

namespace
{
// Every knob of slot A and the master level at `x`, so a recall that mixed two versions of the
// file shows as two different numbers.
vexildelay::PresetData presetWith(float x)
{
    vexildelay::PresetData p;
    auto& a = p.engineA;
    a.time = a.feedback = a.mod_rate = a.mod_depth = a.wet = a.dry = a.tone = a.tail = a.pan = x;
    p.masterLevel = x;
    return p;
}
} // namespace

TEST(ConcurrentRecall, ProgramChangesDuringRescansApplyOneWholePreset)
{
    auto p = makeProcessor();
    const auto file = vexildelay::PresetManager::getPresetsDirectory().getChildFile("Flip.vexil");
    ASSERT_TRUE(vexildelay::PresetManager::saveToFile(presetWith(0.25f), file));
    ASSERT_TRUE(p->rescanUserPresets()); // program 5 exists from the first block on

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 }, mixed { 0 };
    std::thread audio([&] {
        const char* ids[] = { "a_time", "a_feedback", "a_mod_rate", "a_mod_depth", "a_wet",
                              "a_dry", "a_tone", "a_tail", "a_pan", "master_level" };
        juce::AudioBuffer<float> buffer(2, 64);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::programChange(1, 5), 0); // the first user preset
        while (! done.load())
        {
            buffer.clear();
            p->processBlock(buffer, midi);
            ++blocks;
            // Each value as the parameter stores it, so within a step of the preset's number.
            const float expected = p->getParameterValue(ids[0]) > 0.5f ? 0.75f : 0.25f;
            for (const char* id : ids)
                if (std::abs(p->getParameterValue(id) - expected) > 1.0e-4f)
                    ++mixed;
        }
    });

    bool saved = true;
    for (int i = 0; saved && i < 5000 && (i < 100 || blocks.load() < 100); ++i)
    {
        saved = vexildelay::PresetManager::saveToFile(presetWith(i % 2 == 0 ? 0.75f : 0.25f), file);
        dispatchPendingMessages(); // the tree's timer reads what the audio thread wrote
    }
    done = true;
    audio.join();
    file.deleteFile();

    EXPECT_TRUE(saved);
    EXPECT_GE(blocks.load(), 100);
    EXPECT_EQ(mixed.load(), 0);
}

namespace
{
// What the engine is handed in a block: both slots' settings and the routing.
struct Played
{
    vexildelay::SlotParams a, b;
    int routing = 0;
    float masterLevel = 0.0f;

    bool operator==(const Played& o) const
    {
        return a == o.a && b == o.b && routing == o.routing && masterLevel == o.masterLevel;
    }
};

Played played(VexilAudioProcessor& p)
{
    auto& engine = p.getEngine();
    return { engine.SlotA().Params(), engine.SlotB().Params(), engine.routing, engine.masterLevel };
}

void playSilence(VexilAudioProcessor& p, juce::MidiBuffer& midi)
{
    juce::AudioBuffer<float> buffer(2, 32);
    buffer.clear();
    p.processBlock(buffer, midi);
}
} // namespace

// The editor and the host recall presets on threads of their own while program changes arrive
// with the audio: every block plays one preset entirely, and what stays is one preset, too.
TEST(ConcurrentRecall, RecallsFromEveryPathAtOnceLeaveEachBlockOnOnePreset)
{
    const int numFactory = (int) vexildelay::PresetManager::getFactoryPresets().size();
    std::vector<Played> presets;
    {
        auto reference = makeProcessor();
        juce::MidiBuffer none;
        for (int k = 0; k < numFactory; ++k)
        {
            reference->recallProgram(k);
            playSilence(*reference, none);
            presets.push_back(played(*reference));
        }
    }
    const auto isOnePreset = [&presets](const Played& now) {
        return std::find(presets.begin(), presets.end(), now) != presets.end();
    };

    auto p = makeProcessor();
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 }, mixed { 0 };
    std::thread audio([&] {
        for (int i = 0; ! done.load(); ++i)
        {
            juce::MidiBuffer midi;
            if (i % 3 == 0)
                midi.addEvent(juce::MidiMessage::programChange(1, i % 2 == 0 ? 0 : 4), 0);
            playSilence(*p, midi);
            ++blocks;
            if (! isOnePreset(played(*p)))
                ++mixed;
        }
    });
    std::thread editor([&] {
        for (int i = 0; ! done.load(); ++i)
            p->recallProgram(i % 2 == 0 ? 1 : 2);
    });
    std::thread host([&] {
        for (int i = 0; ! done.load(); ++i)
            p->setCurrentProgram(i % 2 == 0 ? 3 : 4);
    });

    pumpUntil([&] { return blocks.load() >= 20000; }, 20000);   // the hand-off tells the tree meanwhile
    done = true;
    audio.join();
    editor.join();
    host.join();

    EXPECT_GE(blocks.load(), 2000);
    EXPECT_EQ(mixed.load(), 0) << "of " << blocks.load() << " blocks";

    juce::MidiBuffer none;
    playSilence(*p, none);
    EXPECT_TRUE(isOnePreset(played(*p))) << "the parameters were left with a mix of presets";
}
