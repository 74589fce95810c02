/*
 * Compares the processor's parameter list with two tables written out by hand, then checks the
 * choice texts, the knob captions and access to values by id. A parameter is looked up by its
 * position and its id is compared afterwards, so inserting or moving one fails even when its id
 * survives. The slot table is walked twice, with the prefix a_ and then b_, so one row covers two
 * parameters. The global rows follow the slots, and the two tempo sync switches come last. Tests
 * that need a processor build their own, so no value carries over between them.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ProcessorTestUtils.h"

using namespace vexiltest;

namespace
{
// Names the JUCE parameter class a row must have and so which checks the switch below runs: a
// float has its range compared, a choice its number of entries, a bool only its class.
enum class Kind { Float, Bool, Choice };

// One parameter that both slots own. The slot's prefix and suffix make the id, and the slot's name
// and nameSuffix make the host name, which is why the name suffixes begin with a space: "Delay A"
// + " Time".
struct SlotRow
{
    const char* suffix;
    Kind kind;
    const char* nameSuffix;
    // For a choice this is the index of the entry, for a switch 0 or 1.
    float defaultA; // plain value; for slot B only `algo` differs
    // Read for Kind::Choice only; the other rows leave it at 0.
    int numChoices;
};

// Host order of one slot's parameters.
const SlotRow kSlotRows[] = {
    { "enable", Kind::Bool, " Enable", 1.0f, 0 },
    { "algo", Kind::Choice, " Algorithm", 0.0f, 9 },
    { "time", Kind::Float, " Time", 0.35f, 0 },
    { "subdiv", Kind::Choice, " Subdivision", 2.0f, 10 },
    { "feedback", Kind::Float, " Feedback", 0.45f, 0 },
    { "mod_rate", Kind::Float, " Mod Rate", 0.25f, 0 },
    { "mod_depth", Kind::Float, " Mod Depth", 0.2f, 0 },
    { "wet", Kind::Float, " Wet", 0.5f, 0 },
    { "dry", Kind::Float, " Dry", 1.0f, 0 },
    { "tone", Kind::Float, " Tone", 0.5f, 0 },
    { "lowcut", Kind::Float, " Low Cut", 0.0f, 0 },
    { "highcut", Kind::Float, " High Cut", 0.0f, 0 },
    { "tail", Kind::Float, " Tail", 0.5f, 0 },
    { "pan", Kind::Float, " Pan", 0.5f, 0 },
    { "pingpong", Kind::Bool, " Ping-Pong", 0.0f, 0 },
    { "reverse", Kind::Bool, " Reverse", 0.0f, 0 },
    { "duck", Kind::Float, " Ducking", 0.0f, 0 },
    { "pitch", Kind::Float, " Pitch", 0.5f, 0 },
    { "density", Kind::Float, " Density", 0.25f, 0 },
    { "pattern", Kind::Float, " Pattern", 0.0f, 0 },
    { "sweep", Kind::Float, " Sweep", 0.5f, 0 },
    { "saturation", Kind::Float, " Saturation", 0.3f, 0 },
    { "subdiv_b", Kind::Choice, " Subdiv B", 3.0f, 10 },
    { "feedback_b", Kind::Float, " Feedback B", 0.35f, 0 },
    { "delay_mix", Kind::Float, " Delay Mix", 0.5f, 0 },
    { "filter", Kind::Float, " Filter", 0.5f, 0 },
    { "output", Kind::Float, " Output Trim", 0.667f, 0 },
    { "oct_enable", Kind::Bool, " Octave Enable", 0.0f, 0 },
    { "oct_mode", Kind::Choice, " Octave Mode", 1.0f, 2 },
    { "oct_level", Kind::Float, " Octave Level", 0.5f, 0 },
    { "oct_dry", Kind::Float, " Octave Dry", 1.0f, 0 },
    { "oct_feedback", Kind::Float, " Octave Feedback", 0.0f, 0 },
};

// One parameter outside the slots, with range, step and default in plain units rather than
// normalised ones.
struct GlobalRow
{
    const char* id;
    const char* name;
    float min, max, interval, defaultValue;
};

// Row g is expected at host index 64 + g, so the order here counts. Switches and choices are given
// as ranges with step 1: midi_channel runs from 0 to 16 for its 17 names.
const GlobalRow kGlobalRows[] = {
    { "routing", "Routing", 0.0f, 1.0f, 1.0f, 0.0f },
    { "spillover", "Spillover", 0.0f, 1.0f, 1.0f, 1.0f },
    { "spill_fade_in", "Spillover Fade-In", 5.0f, 1000.0f, 1.0f, 80.0f },
    { "spill_tail_ms", "Spillover Tail Drain", 500.0f, 10000.0f, 10.0f, 800.0f },
    { "midi_channel", "MIDI Channel", 0.0f, 16.0f, 1.0f, 0.0f },
    { "master_bypass", "Master Bypass", 0.0f, 1.0f, 1.0f, 0.0f },
    { "master_level", "Master Level", 0.0f, 2.0f, 0.01f, 1.0f },
};

// Reaches the id, the range and the conversions, which the base class does not offer. The
// parameter passed in must be a RangedAudioParameter, because the result of the cast is
// dereferenced directly.
const juce::RangedAudioParameter& ranged(const juce::AudioProcessorParameter* p)
{
    return *dynamic_cast<const juce::RangedAudioParameter*>(p);
}
} // namespace

// The positions add up as 2 x 32 slot parameters (0 to 63), 7 global ones (64 to 70) and 2 sync
// switches (71 and 72). A new parameter has to go behind these to leave the existing positions
// alone.
TEST(ParameterLayout, SeventyThreeParametersInHostOrderWithTheirIdsNamesAndDefaults)
{
    auto processor = makeProcessor();
    const auto& params = processor->getParameters();
    // Fatal, because the loops below index the list up to 72.
    ASSERT_EQ(params.size(), 73);

    for (int slot = 0; slot < 2; ++slot)
    {
        const juce::String prefix = slot == 0 ? "a_" : "b_";
        const juce::String slotName = slot == 0 ? "Delay A" : "Delay B";
        // Must equal the number of rows in kSlotRows, as must the factor 32 in the index below.
        for (int i = 0; i < 32; ++i)
        {
            const auto& row = kSlotRows[i];
            // Slot A fills 0 to 31 and slot B 32 to 63, so b_time, which is row 2, sits at 34.
            const auto& p = ranged(params[slot * 32 + i]);
            const auto where = (prefix + row.suffix).toStdString();
            EXPECT_EQ(p.getParameterID(), prefix + row.suffix) << where;
            EXPECT_EQ(p.getName(100), slotName + row.nameSuffix) << where;
            EXPECT_TRUE(p.getLabel().isEmpty()) << where;

            float expectedDefault = row.defaultA;
            if (slot == 1 && juce::String(row.suffix) == "algo")
                expectedDefault = 2.0f; // slot B starts on "Reelio"
            // The default is stored normalised and converted back to a plain value first: index 2
            // of 9 algorithms is 2 / 8 = 0.25 and comes back as 2.
            EXPECT_NEAR(p.convertFrom0to1(p.getDefaultValue()), expectedDefault, 1e-6f) << where;
            // A new processor must also start on the default, not just declare it.
            EXPECT_NEAR(processor->getParameterValue(prefix + row.suffix), expectedDefault, 1e-6f) << where;

            const auto& range = p.getNormalisableRange();
            switch (row.kind)
            {
                case Kind::Float:
                    EXPECT_NE(dynamic_cast<const juce::AudioParameterFloat*>(&p), nullptr) << where;
                    EXPECT_EQ(range.start, 0.0f);
                    EXPECT_EQ(range.end, 1.0f);
                    EXPECT_FLOAT_EQ(range.interval, 0.001f) << where;
                    EXPECT_EQ(range.skew, 1.0f);
                    break;
                case Kind::Bool:
                    EXPECT_NE(dynamic_cast<const juce::AudioParameterBool*>(&p), nullptr) << where;
                    break;
                case Kind::Choice:
                {
                    const auto* choice = dynamic_cast<const juce::AudioParameterChoice*>(&p);
                    // Fatal, since the next check reads through the pointer.
                    ASSERT_NE(choice, nullptr) << where;
                    EXPECT_EQ(choice->choices.size(), row.numChoices) << where;
                    break;
                }
            }
        }
    }

    for (int g = 0; g < 7; ++g)
    {
        const auto& row = kGlobalRows[g];
        const auto& p = ranged(params[64 + g]);
        EXPECT_EQ(p.getParameterID(), juce::String(row.id));
        EXPECT_EQ(p.getName(100), juce::String(row.name));
        const auto& range = p.getNormalisableRange();
        EXPECT_EQ(range.start, row.min) << row.id;
        EXPECT_EQ(range.end, row.max) << row.id;
        EXPECT_FLOAT_EQ(range.interval, row.interval) << row.id;
        EXPECT_FLOAT_EQ(p.convertFrom0to1(p.getDefaultValue()), row.defaultValue) << row.id;
    }

    // Tempo sync came later: after every parameter a session made before it may automate.
    const char* syncRows[][2] = { { "a_sync", "Delay A Tempo Sync" }, { "b_sync", "Delay B Tempo Sync" } };
    for (int s = 0; s < 2; ++s)
    {
        const auto& p = ranged(params[71 + s]);
        EXPECT_EQ(p.getParameterID(), juce::String(syncRows[s][0]));
        EXPECT_EQ(p.getName(100), juce::String(syncRows[s][1]));
        EXPECT_NE(dynamic_cast<const juce::AudioParameterBool*>(&p), nullptr) << syncRows[s][0];
        EXPECT_EQ(p.getDefaultValue(), 0.0f) << syncRows[s][0] << " starts off";
    }
}

// The order of the entries matters as much as their wording: a choice's plain value is its index,
// so swapping two names would give existing values another meaning.
TEST(ParameterLayout, NameTablesHoldTheChoiceTexts)
{
    EXPECT_EQ(VexilAudioProcessor::algorithmNames,
              juce::StringArray({ "Digital", "BBD", "Reelio", "Dual Reelio", "Granular", "Multitap", "Band", "Lo-Fi", "Swell" }));
    EXPECT_EQ(VexilAudioProcessor::subdivNames,
              juce::StringArray({ "1/2", "1/4.", "1/4", "1/8.", "1/4T", "1/8", "1/8T", "1/16", "1/16.", "1/16T" }));
    EXPECT_EQ(VexilAudioProcessor::octaveModes, juce::StringArray({ "Down (-1)", "Up (+1)" }));
    EXPECT_EQ(VexilAudioProcessor::routingModes, juce::StringArray({ "Parallel (A || B)", "Series (A -> B)" }));
    // Omni comes first, so for the 16 entries after it the index is the channel number itself.
    ASSERT_EQ(VexilAudioProcessor::midiChannelNames.size(), 17);
    EXPECT_EQ(VexilAudioProcessor::midiChannelNames[0], "Omni (All Channels)");
    EXPECT_EQ(VexilAudioProcessor::midiChannelNames[1], "Channel 1");
    EXPECT_EQ(VexilAudioProcessor::midiChannelNames[16], "Channel 16");

    auto processor = makeProcessor();
    const auto* algo = dynamic_cast<juce::AudioParameterChoice*>(processor->apvts.getParameter("b_algo"));
    ASSERT_NE(algo, nullptr);
    // Ties the name table to the parameter: the default index 2 of b_algo has to show the third
    // name.
    EXPECT_EQ(algo->getCurrentChoiceName(), "Reelio");
}

// The indices -1 and 9 lie just outside the nine algorithms and must get the general captions, the
// same ones as algorithms 0 and 1.
TEST(ParameterLayout, CharacterKnobCaptionsFollowTheAlgorithm)
{
    struct Case { int algo; const char* pot1; const char* pot2; };
    const Case cases[] = {
        { -1, "MOD RATE", "MOD DEPTH" }, { 0, "MOD RATE", "MOD DEPTH" }, { 1, "MOD RATE", "MOD DEPTH" },
        { 2, "WOW", "FLUTTER" }, { 3, "WOW", "FLUTTER" }, { 4, "SIZE", "SPRAY" }, { 5, "TAPS", "SPREAD" },
        { 6, "FREQ", "RESO" }, { 7, "BITS", "RATE" }, { 8, "ATTACK", "DEPTH" }, { 9, "MOD RATE", "MOD DEPTH" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(VexilAudioProcessor::getPot1Label(c.algo), c.pot1) << c.algo;
        EXPECT_EQ(VexilAudioProcessor::getPot2Label(c.algo), c.pot2) << c.algo;
    }
}

// Values go in and come out in plain units. On the way in they are clamped to the range and moved
// to the nearest step; an unknown id reads as 0 and setting it does nothing.
TEST(ParameterAccess, PlainValuesByIdWithUnknownIdsHarmless)
{
    auto processor = makeProcessor();
    EXPECT_EQ(processor->getParameterValue("no_such_param"), 0.0f);
    processor->setParameterValue("no_such_param", 1.0f);

    // The range is 0 to 2, so 2 is the normalised value 1, and the 7 below is clamped to the same
    // end.
    processor->setParameterValue("master_level", 2.0f);
    EXPECT_EQ(processor->apvts.getParameter("master_level")->getValue(), 1.0f);
    processor->setParameterValue("master_level", 7.0f);
    EXPECT_FLOAT_EQ(processor->getParameterValue("master_level"), 2.0f);
    processor->setParameterValue("a_time", 0.12345f);
    EXPECT_FLOAT_EQ(processor->getParameterValue("a_time"), 0.123f); // on the 0.001 step
    processor->setParameterValue("b_algo", 6.0f);
    EXPECT_EQ(processor->getParameterValue("b_algo"), 6.0f);

    // Not a number at all: ignored rather than clamped to an end or stored as NaN.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        processor->setParameterValue("a_time", bad);
        processor->setParameterValue("b_algo", bad);
        // The values set above have to survive: a clamp would have left a_time at 0 or 1 instead
        // of 0.123.
        EXPECT_FLOAT_EQ(processor->getParameterValue("a_time"), 0.123f);
        EXPECT_EQ(processor->getParameterValue("b_algo"), 6.0f);
    }
}
