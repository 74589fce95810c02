// A host saving its session on threads of its own while a foot controller turns a knob: every
// saved state holds at least the change MIDI made before the save began.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "MessagePump.h"
#include "ProcessorTestUtils.h"

using namespace vexiltest;

namespace
{
// The controller value block `k` sends: it climbs through 0..127 and starts again.
int controllerValueOfBlock(long k) { return (int) (k % 128); }

// The saved a_feedback as the controller value that set it.
int savedControllerValue(const juce::MemoryBlock& blob)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int) blob.getSize());
    if (xml == nullptr)
        return -1;
    for (auto* param : xml->getChildIterator())
        if (param->getStringAttribute("id") == "a_feedback")
            return (int) std::lround(param->getDoubleAttribute("value") * 127.0);
    return -1;
}
} // namespace

// A host whose parameter callback takes a while (it records automation, redraws): whoever
// announces slot A's switch is held there for a moment.
struct SlowHostCallback : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float) override { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }
    void parameterGestureChanged(int, bool) override {}
};

TEST(SaveDuringMidi, EverySavedStateHoldsTheControlChangesMadeBeforeIt)
{
    auto p = makeProcessor();
    SlowHostCallback slowHost;
    auto* slotSwitch = p->getParameters()[0];   // a_enable, announced before a_feedback
    slotSwitch->addListener(&slowHost);
    std::atomic<long> blocksDone { 0 };
    std::atomic<bool> done { false };

    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 32);
        for (long k = 0; ! done.load(); ++k)
        {
            juce::MidiBuffer midi;
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 102, k % 2 == 0 ? 127 : 0), 0);
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 15, controllerValueOfBlock(k)), 0);
            buffer.clear();
            p->processBlock(buffer, midi);
            blocksDone.store(k + 1);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });

    std::atomic<int> saves { 0 }, stale { 0 };
    const auto host = [&] {
        while (! done.load())
        {
            const long before = blocksDone.load();   // blocks 0..before-1 have set their values
            juce::MemoryBlock blob;
            p->getStateInformation(blob);
            const long after = blocksDone.load();
            ++saves;
            if (before == 0 || after - before >= 100)
                continue;   // too far apart to tell which value is the right one
            // Any value set by block before-1 or a later one that had begun by the end of the save.
            bool current = false;
            const int saved = savedControllerValue(blob);
            for (long k = before - 1; k <= after && ! current; ++k)
                current = saved == controllerValueOfBlock(k);
            if (! current)
                ++stale;
        }
    };
    std::thread host1(host), host2(host);

    pumpUntil([&] { return saves.load() >= 2000; }, 20000);   // the hand-off's timer announces, too
    done = true;
    audio.join();
    host1.join();
    host2.join();
    slotSwitch->removeListener(&slowHost);

    EXPECT_GE(saves.load(), 500);
    EXPECT_EQ(stale.load(), 0) << "of " << saves.load() << " saves";
}
