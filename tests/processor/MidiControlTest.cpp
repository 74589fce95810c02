/*
 * Feeds MIDI through processBlock and reads the parameters back, to pin down which controllers set
 * what, which channels are heard and which preset a program number recalls. Most tests send events
 * in a silent block and compare parameter values, as the events have acted by the time the block
 * returns. The last one renders audio instead, since only the sound shows from which sample a
 * value took effect.
 */
#include <gtest/gtest.h>

#include "ParameterProbes.h"
#include "ProcessorTestUtils.h"
#include "presets/PresetManager.h"

using namespace vexiltest;

namespace
{
struct TimedMessage
{
    // Offset from the start of the block, so it must stay below the block size: at most 511 for
    // the default 512.
    int sample;
    juce::MidiMessage message;
};

// One block of silence carrying the given events.
void playBlock(VexilAudioProcessor& p, const std::vector<TimedMessage>& events, int blockSize = 512)
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    for (const auto& e : events)
        midi.addEvent(e.message, e.sample);
    p.processBlock(buffer, midi);
}

// Channels count from 1 to 16 here, as JUCE has them, not from 0.
juce::MidiMessage cc(int channel, int controller, int value)
{
    return juce::MidiMessage::controllerEvent(channel, controller, value);
}

} // namespace

TEST(MidiControl, ControllerTableSetsItsParameters)
{
    struct Case { int controller, value; const char* id; float expectedPlain; };
    // A knob gets value / 127 of its range, rounded to the parameter's step: 64 / 127 = 0.5039
    // gives 0.504 for a_feedback, but 2 x 0.5039 = 1.0079 gives 1.01 for master_level. For
    // a_enable and master_bypass the switch point lies between 63 and 64.
    const Case cases[] = {
        { 7, 127, "master_level", 2.0f }, { 7, 0, "master_level", 0.0f }, { 7, 64, "master_level", 1.01f },
        { 14, 127, "a_time", 1.0f }, { 14, 0, "a_time", 0.0f }, { 15, 64, "a_feedback", 0.504f },
        { 16, 32, "a_tone", 0.252f }, { 17, 127, "a_wet", 1.0f }, { 18, 1, "b_time", 0.008f },
        { 19, 127, "b_feedback", 1.0f }, { 20, 0, "b_tone", 0.0f }, { 21, 100, "b_wet", 0.787f },
        { 22, 0, "a_dry", 0.0f }, { 23, 50, "b_dry", 0.394f },
        { 102, 63, "a_enable", 0.0f }, { 102, 64, "a_enable", 1.0f },
        { 103, 0, "b_enable", 0.0f }, { 103, 127, "b_enable", 1.0f },
        { 104, 64, "master_bypass", 1.0f }, { 104, 63, "master_bypass", 0.0f },
        { 105, 127, "routing", 1.0f }, { 105, 0, "routing", 0.0f },
        { 106, 10, "spillover", 0.0f }, { 106, 90, "spillover", 1.0f },
    };
    auto p = makeProcessor();
    for (const auto& c : cases)
    {
        // Start each parameter from the opposite side so every case shows a change.
        auto* param = p->apvts.getParameter(c.id);
        // The side is judged on the normalised value, because the plain range of master_level runs
        // to 2 and 0.5 is not its middle.
        param->setValueNotifyingHost(param->convertTo0to1(c.expectedPlain) > 0.5f ? 0.0f : 1.0f);
        playBlock(*p, { { 0, cc(1, c.controller, c.value) } });
        EXPECT_NEAR(p->getParameterValue(c.id), c.expectedPlain, 1.0e-6f) << "CC " << c.controller << " = " << c.value;
    }
}

TEST(MidiControl, UnmappedControllersAndOtherMessagesChangeNothing)
{
    auto p = makeProcessor();
    const auto before = allNormalised(*p);
    // The body only: createSysExMessage adds the start and end bytes itself.
    const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x06, 0x01 };
    // 8, 24 and 101 lie directly beside mapped controllers (7, 23 and 102), so a range that is one
    // too wide would show.
    playBlock(*p, {
                      { 0, cc(1, 8, 127) }, { 1, cc(1, 24, 127) }, { 2, cc(1, 101, 0) }, { 3, cc(1, 0, 5) },
                      { 4, cc(1, 127, 127) }, { 5, juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100) },
                      { 6, juce::MidiMessage::pitchWheel(1, 0) }, { 7, juce::MidiMessage::channelPressureChange(1, 90) },
                      { 8, juce::MidiMessage::aftertouchChange(1, 60, 90) }, { 9, juce::MidiMessage::createSysExMessage(sysex, 4) },
                      { 10, juce::MidiMessage::midiClock() }, { 11, juce::MidiMessage::allNotesOff(1) },
                  });
    EXPECT_EQ(allNormalised(*p), before);
}

TEST(MidiControl, ChannelFilterPassesOnlyTheSelectedChannelOrEveryChannelInOmni)
{
    auto p = makeProcessor();
    p->setParameterValue("midi_channel", 3.0f); // "Channel 3"
    // Either message would switch something off if it got through: the controller slot A, program
    // 0 slot B. Both slots must therefore still be on.
    playBlock(*p, { { 0, cc(4, 102, 0) }, { 1, juce::MidiMessage::programChange(4, 0) } });
    EXPECT_EQ(p->getParameterValue("a_enable"), 1.0f);
    EXPECT_EQ(p->getParameterValue("b_enable"), 1.0f) << "program change filtered too";

    playBlock(*p, { { 0, cc(3, 102, 0) } });
    EXPECT_EQ(p->getParameterValue("a_enable"), 0.0f);

    p->setParameterValue("midi_channel", 0.0f); // omni
    // Off and on alternate with the channel, so from channel 2 on a dropped message leaves the
    // previous channel's value and fails.
    for (int channel = 1; channel <= 16; ++channel)
    {
        playBlock(*p, { { 0, cc(channel, 102, channel % 2 == 0 ? 127 : 0) } });
        EXPECT_EQ(p->getParameterValue("a_enable"), channel % 2 == 0 ? 1.0f : 0.0f) << channel;
    }
}

TEST(MidiControl, ProgramChangesRecallPresetsByNumber)
{
    auto p = makeProcessor();
    playBlock(*p, { { 0, juce::MidiMessage::programChange(1, 0) } });
    EXPECT_EQ(p->getParameterValue("a_algo"), 0.0f);
    // Compared as nearly equal floats, since the plain value is converted to the parameter's range
    // and back.
    EXPECT_FLOAT_EQ(p->getParameterValue("a_time"), 0.35f);
    EXPECT_EQ(p->getParameterValue("b_enable"), 0.0f) << "factory preset 0 switches slot B off";

    // Sent after program 0 has switched slot B off, so finding it on again shows that this recall
    // acted.
    playBlock(*p, { { 0, juce::MidiMessage::programChange(1, 4) } });
    EXPECT_EQ(p->getParameterValue("b_enable"), 1.0f);
    EXPECT_FLOAT_EQ(p->getParameterValue("b_pan"), 0.85f);

    const auto folder = vexildelay::PresetManager::getPresetsDirectory();
    vexildelay::PresetData user;
    user.engineA.time = 0.777f;
    ASSERT_TRUE(vexildelay::PresetManager::saveToFile(user, folder.getChildFile("User.vexil")));
    ASSERT_TRUE(p->rescanUserPresets());
    // 5 is the first number after the factory presets 0 to 4, and belongs to this file only while
    // no other user preset is listed before it.
    playBlock(*p, { { 0, juce::MidiMessage::programChange(1, 5) } });
    EXPECT_FLOAT_EQ(p->getParameterValue("a_time"), 0.777f);

    const auto before = allNormalised(*p);
    // 6 is free only while User.vexil is the sole user preset; a second file in the folder would
    // take that number.
    playBlock(*p, { { 0, juce::MidiMessage::programChange(1, 6) }, { 1, juce::MidiMessage::programChange(1, 127) } });
    EXPECT_EQ(allNormalised(*p), before) << "no preset has these numbers";
    folder.getChildFile("User.vexil").deleteFile();
}

TEST(MidiControl, EventsActFromTheFirstSampleOfTheirBlockAndTheLastValueWins)
{
    // Slot A alone, wet only: the first echo of an impulse shows the delay time the engine used.
    const auto isolate = [](VexilAudioProcessor& p) {
        p.setParameterValue("routing", 1.0f);
        p.setParameterValue("b_enable", 0.0f);
        p.setParameterValue("a_dry", 0.0f);
        p.setParameterValue("a_mod_depth", 0.0f);
    };
    const auto render = [](VexilAudioProcessor& p, const std::vector<TimedMessage>& firstBlockEvents) {
        std::vector<float> out;
        // 40 blocks of 512 are 20480 samples, about twice the delay expected below, so the first
        // echo falls well inside the recording.
        for (int block = 0; block < 40; ++block)
        {
            juce::AudioBuffer<float> buffer(2, 512);
            buffer.clear();
            juce::MidiBuffer midi;
            if (block == 0)
            {
                buffer.setSample(0, 0, 1.0f);
                buffer.setSample(1, 0, 1.0f);
                for (const auto& e : firstBlockEvents)
                    midi.addEvent(e.message, e.sample);
            }
            p.processBlock(buffer, midi);
            // The left channel alone, block after block, so an index in the result is the number
            // of samples since the impulse.
            out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + 512);
        }
        return out;
    };

    // The events are listed out of order on purpose or not, it makes no difference: MidiBuffer
    // sorts them by sample position, so the 64 at sample 511 is the last value of controller 14.
    auto viaMidi = makeProcessor();
    isolate(*viaMidi);
    // The impulse is at sample 0; every event comes later in the same block.
    const auto midiOut = render(*viaMidi, { { 10, cc(1, 14, 0) }, { 200, cc(1, 14, 127) }, { 511, cc(1, 14, 64) },
                                            { 300, cc(1, 7, 127) } });

    // The twin has the final values before its first block and gets no MIDI, so equal output means
    // the events acted on the whole block, the impulse at sample 0 included.
    auto preset = makeProcessor();
    isolate(*preset);
    preset->setParameterValue("a_time", 0.504f);     // CC 14 = 64
    preset->setParameterValue("master_level", 2.0f); // CC 7 = 127
    const auto presetOut = render(*preset, {});

    // Exact equality, sample by sample: a value taken over partway through the block, or a glide
    // begun from an earlier one, would differ.
    EXPECT_EQ(midiOut, presetOut);
    // Near 20 x 100^0.504 ms = 203.7 ms (9779 samples; the heads glide there from the prepared
    // time), nowhere near the 20 ms or 2 s of the earlier values in the block.
    const auto peak = std::max_element(midiOut.begin(), midiOut.end(),
                                       [](float a, float b) { return std::abs(a) < std::abs(b); });
    // The margin of 50 samples is about 1 ms at 48 kHz, while 20 ms would put the echo near sample
    // 960.
    EXPECT_NEAR(std::distance(midiOut.begin(), peak), 9779, 50);
}
