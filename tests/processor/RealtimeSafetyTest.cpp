#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "AllocationCounter.h"
#include "LockCounter.h"
#include "MessagePump.h"
#include "ParameterProbes.h"
#include "ProcessorTestUtils.h"
#include "presets/PresetManager.h"
#include "ui/LabeledKnob.h"
#include "update/VexilUpdateChecker.h"

// The audio thread never waits: with the editor open and every control attached, a block full of
// MIDI takes no lock, allocates nothing and wakes no thread, and the host and the editor still
// learn every value it set.
using namespace vexiltest;

namespace
{
// The master level's place in host order.
constexpr int kMasterLevel = 2 * vexildelay::ParamIds::kNumSlotParams + vexildelay::ParamIds::masterLevel;
// What a plug-in wrapper hears of parameter changes: the last value of each, and on which threads.
class HostListener : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        last[index] = value;
        offMessageThread = offMessageThread || ! juce::MessageManager::existsAndIsCurrentThread();
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    std::map<int, float> last;
    bool offMessageThread = false;
};

// An open editor with every attachment live, which never asks the update server anything.
std::unique_ptr<juce::AudioProcessorEditor> openEditor(VexilAudioProcessor& p)
{
    corvane::updater::VexilUpdateChecker::getInstance().setAutomaticChecks(false);
    std::unique_ptr<juce::AudioProcessorEditor> editor(p.createEditor());
    dispatchPendingMessages();
    return editor;
}

juce::Slider& knob(juce::Component& editor, const char* panel, const char* id)
{
    auto* parent = editor.findChildWithID(panel);
    auto* k = parent != nullptr ? dynamic_cast<LabeledKnob*>(parent->findChildWithID(id)) : nullptr;
    if (k == nullptr)
        throw std::runtime_error(std::string("no knob ") + panel + "/" + id);
    return k->slider;
}


constexpr int kBlock = 512;
} // namespace

TEST(RealtimeSafety, CountingTheCallsSeesLocksWakeUpsAndWrites)
{
    // The counters themselves: without them the tests below would pass on anything.
    std::mutex mutex;
    juce::CriticalSection section;
    std::condition_variable condition;
    ScopedLockCount counted;
    {
        const std::lock_guard<std::mutex> a(mutex);
        const juce::ScopedLock b(section);
        const juce::ScopedTryLock c(section);
    }
    condition.notify_one();
    juce::FileOutputStream(juce::File("/dev/null")).writeByte(1);
    EXPECT_EQ(counted.locks(), 3u);
    EXPECT_GE(counted.wakeUps(), 1u); // notify_one, and the C library call it makes
    EXPECT_GE(counted.writes(), 1u);
}

TEST(RealtimeSafety, ABlockOfEveryProgramChangeAndAControllerBurstWithTheEditorOpenNeverWaits)
{
    // A user preset, so the program changes past the factory ones find a file too.
    const auto folder = vexildelay::PresetManager::getPresetsDirectory();
    vexildelay::PresetData user;
    user.engineA.algo = 6;
    user.engineB.feedback = 0.9f;
    ASSERT_TRUE(vexildelay::PresetManager::saveToFile(user, folder.getChildFile("Realtime.vexil")));

    auto p = makeProcessor();
    ASSERT_TRUE(p->rescanUserPresets());
    auto editor = openEditor(*p);
    HostListener host;
    p->addListener(&host);

    // Every program number, then every mapped controller a few times, then two taps of the tap
    // controller, pressed and released, half a second apart (a long block, as an offline render
    // may hand over); bypass on last of all.
    constexpr int length = 24576;
    juce::MidiBuffer midi;
    for (int program = 0; program < 128; ++program)
        midi.addEvent(juce::MidiMessage::programChange(1, program), program);
    const int controllers[] = { 7, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 102, 103, 105, 106 };
    for (int round = 0; round < 4; ++round)
        for (int c : controllers)
            midi.addEvent(juce::MidiMessage::controllerEvent(1, c, (c * 7 + round * 31) % 128), 200 + round);
    for (int tap : { 300, 24300 })
    {
        midi.addEvent(juce::MidiMessage::controllerEvent(1, VexilAudioProcessor::kTapController, 127), tap);
        midi.addEvent(juce::MidiMessage::controllerEvent(1, VexilAudioProcessor::kTapController, 0), tap + 100);
    }
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 104, 127), length - 1);

    juce::AudioBuffer<float> buffer(2, length);
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < length; ++n)
            buffer.setSample(ch, n, 0.25f * std::sin(0.01f * (float) (n + ch)));
    const juce::AudioBuffer<float> input(buffer);
    const auto before = allNormalised(*p);

    {
        ScopedAllocationCount allocations;
        ScopedLockCount locks;
        p->processBlock(buffer, midi);
        EXPECT_EQ(allocations.count(), 0u);
        EXPECT_EQ(locks.locks(), 0u);
        EXPECT_EQ(locks.wakeUps(), 0u);
        EXPECT_EQ(locks.writes(), 0u);
    }

    // Heard from the first sample: master bypass, set by the block's last event, passes the input.
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < length; ++n)
            ASSERT_EQ(buffer.getSample(ch, n), input.getSample(ch, n)) << ch << ", " << n;
    EXPECT_EQ(p->getParameterValue("a_algo"), 6.0f) << "program 5, the user preset, was the last one found";
    EXPECT_NEAR(p->getParameterValue("b_feedback"), (float) ((19 * 7 + 3 * 31) % 128) / 127.0f, 0.0005f);
    // The taps came 24000 samples apart: both times are 500 ms.
    const float tapped = std::round(500.0f * std::log10(25.0f)) / 1000.0f;
    EXPECT_FLOAT_EQ(p->getParameterValue("a_time"), tapped);
    EXPECT_FLOAT_EQ(p->getParameterValue("b_time"), tapped);

    // The message thread then tells the host and the editor every value that changed.
    const auto after = allNormalised(*p);
    const auto hostKnowsAll = [&] {
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i] && (host.last.count((int) i) == 0 || host.last[(int) i] != after[i]))
                return false;
        return true;
    };
    EXPECT_TRUE(pumpUntil(hostKnowsAll, 5000));
    EXPECT_FALSE(host.offMessageThread);
    EXPECT_NE(after, before);

    EXPECT_FLOAT_EQ((float) knob(*editor, "centre", "a_time").getValue(), p->getParameterValue("a_time"));
    EXPECT_FLOAT_EQ((float) knob(*editor, "centre", "master_level").getValue(), p->getParameterValue("master_level"));
    EXPECT_FLOAT_EQ((float) knob(*editor, "panelB", "feedback").getValue(), p->getParameterValue("b_feedback"));
    auto* algoBox = dynamic_cast<juce::ComboBox*>(editor->findChildWithID("panelA")->findChildWithID("algo"));
    ASSERT_NE(algoBox, nullptr);
    EXPECT_EQ(algoBox->getSelectedItemIndex(), 6);

    p->removeListener(&host);
    editor.reset();
    folder.getChildFile("Realtime.vexil").deleteFile();
}

TEST(RealtimeSafety, ALateAnnouncementNeverUndoesANewerValue)
{
    // The master level scales everything; with the echoes still far off, the output of a fresh
    // processor is its input times twice the master level (both slots' dry paths, parallel).
    // The master level glides over 20 ms from the block a change arrives in; two blocks later it
    // has arrived. The dry signal passes at unity, and the first echo is far beyond these blocks.
    const auto gainAfterTwoBlocks = [](VexilAudioProcessor& p, juce::MidiBuffer midi = {}) {
        juce::AudioBuffer<float> buffer(2, kBlock);
        for (int round = 0; round < 2; ++round)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < kBlock; ++n)
                    buffer.setSample(ch, n, 0.25f);
            p.processBlock(buffer, midi);
            midi.clear();
        }
        return buffer.getSample(0, kBlock - 1) / 0.25f;
    };

    struct Case
    {
        const char* name;
        std::function<void(VexilAudioProcessor&, juce::AudioProcessorEditor&)> newerWrite;
    };
    const Case cases[] = {
        { "the host automates it", [](VexilAudioProcessor& p, juce::AudioProcessorEditor&) {
              p.getParameters()[kMasterLevel]->setValueNotifyingHost(0.25f);
          } },
        { "the editor's knob is dragged", [](VexilAudioProcessor&, juce::AudioProcessorEditor& editor) {
              auto& slider = knob(editor, "centre", "master_level");
              slider.startedDragging();
              slider.setValue(0.5, juce::sendNotificationSync);
              slider.stoppedDragging();
          } },
    };

    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        auto editor = openEditor(*p);
        HostListener host;
        p->addListener(&host);
        auto* level = p->apvts.getParameter("master_level");
        ASSERT_EQ(p->getParameters()[kMasterLevel], level);

        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, 127), 0);
        EXPECT_NEAR(gainAfterTwoBlocks(*p, midi), 2.0f, 1e-5f) << c.name;

        // Before the message thread has announced the controller's 2.0, something newer arrives.
        c.newerWrite(*p, *editor);
        EXPECT_NEAR(gainAfterTwoBlocks(*p), 0.5f, 1e-5f) << c.name << ": the newer 0.5 plays at once";

        pumpFor(200);
        EXPECT_FLOAT_EQ(level->getValue(), 0.25f) << c.name;
        EXPECT_FLOAT_EQ(host.last[kMasterLevel], 0.25f) << c.name << ": the host is left with 0.5";
        EXPECT_FLOAT_EQ((float) knob(*editor, "centre", "master_level").getValue(), 0.5f) << c.name;
        EXPECT_NEAR(gainAfterTwoBlocks(*p), 0.5f, 1e-5f) << c.name;
        p->removeListener(&host);
    }
}
