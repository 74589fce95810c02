// Program changes recalled on an audio thread while the message thread rewrites the preset they
// recall (each save rescans the library) and delivers the parameter tree's own messages. Under
// ThreadSanitizer this is the processor's share of the threaded tests.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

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
