/*
 * Checks the JSON form of a preset record in both directions: what serializeToJson writes, and how
 * deserializeFromJson turns text back into a record. Reading works on a record that already holds
 * values, and only keys that are present and usable change it, so the tests choose the starting
 * record with care: defaults in some, a distinctive record where untouched fields must show. Key
 * order, number types and the older file layout are pinned too, because other readers of the files
 * can depend on them.
 */
#include <limits>

#include "PresetTestUtils.h"

using namespace vexiltest;
using vexildelay::EnginePresetData;
using vexildelay::PresetData;
using vexildelay::PresetManager;

namespace
{
// Gives the property names in the order the object holds them, which for parsed text is the order
// they were written in. The value must be a JSON object, since getDynamicObject() gives null for
// other kinds.
juce::StringArray keysOf(const juce::var& object)
{
    juce::StringArray keys;
    for (const auto& property : object.getDynamicObject()->getProperties())
        keys.add(property.name.toString());
    return keys;
}
} // namespace

TEST(PresetJson, DefaultRecordIsOneLineWithKeysInOrderAndTypedValues)
{
    const auto text = PresetManager::serializeToJson(PresetData {});
    EXPECT_FALSE(text.containsAnyOf("\r\n")) << text;
    EXPECT_FALSE(text.endsWithChar('\n'));

    const auto json = juce::JSON::parse(text);
    ASSERT_TRUE(json.isObject());
    // Comparing the arrays checks order as well as content, so a key that is moved, added or
    // dropped in the writer fails here.
    EXPECT_EQ(keysOf(json), juce::StringArray({ "device", "version", "name", "author", "description", "routing",
                                                "spillover", "masterLevel", "engineA", "engineB" }));
    EXPECT_EQ(json["device"].toString(), "Vexil Delay Aurix Series");
    EXPECT_EQ(json["version"].toString(), "1.0");
    EXPECT_TRUE(json["name"].isString());
    EXPECT_EQ(json["author"].toString(), "Quelt Effects");
    // The parser makes an int of a number without a decimal point or exponent and a double of one
    // with either. These type checks therefore pin the written text: 0 for routing, but 1.0 and
    // not 1 for masterLevel.
    EXPECT_TRUE(json["routing"].isInt());
    EXPECT_EQ((int) json["routing"], 0);
    EXPECT_TRUE(json["spillover"].isBool());
    EXPECT_TRUE((bool) json["spillover"]);
    EXPECT_TRUE(json["masterLevel"].isDouble());
    EXPECT_EQ((double) json["masterLevel"], 1.0);

    const auto engineA = json["engineA"];
    EXPECT_EQ(keysOf(engineA),
              juce::StringArray({ "enabled", "algo", "time", "subdiv", "feedback", "mod_rate", "mod_depth", "wet", "dry",
                                  "tone", "lowcut", "highcut", "tail", "pan", "pingpong", "reverse", "duck", "pitch",
                                  "density", "pattern", "sweep", "saturation", "subdiv_b", "feedback_b", "delay_mix",
                                  "filter", "output", "octave", "sync" }));
    // Both engines start from the same defaults, so the checks on engineA below hold for engineB
    // too.
    EXPECT_EQ(juce::JSON::toString(engineA, true), juce::JSON::toString(json["engineB"], true));
    EXPECT_TRUE(engineA["enabled"].isBool() && (bool) engineA["enabled"]);
    EXPECT_TRUE(engineA["algo"].isInt() && (int) engineA["algo"] == 0);
    EXPECT_TRUE(engineA["subdiv"].isInt() && (int) engineA["subdiv"] == 2);
    EXPECT_TRUE(engineA["subdiv_b"].isInt() && (int) engineA["subdiv_b"] == 3);
    EXPECT_TRUE(engineA["time"].isDouble());
    // The float is widened when written, so the file holds about 0.3000000119. Narrowing it back
    // to float gives exactly 0.3f, while comparing as double with 0.3 would fail.
    EXPECT_EQ((float) (double) engineA["time"], 0.3f);
    EXPECT_TRUE(engineA["pattern"].isDouble()) << "pattern is a number, not an index";
    EXPECT_TRUE(engineA["pingpong"].isBool());
    EXPECT_TRUE(engineA["sync"].isBool() && ! (bool) engineA["sync"]);

    const auto octave = engineA["octave"];
    EXPECT_EQ(keysOf(octave), juce::StringArray({ "enabled", "mode", "level", "dry", "feedback" }));
    EXPECT_TRUE(octave["enabled"].isBool() && ! (bool) octave["enabled"]);
    EXPECT_TRUE(octave["mode"].isInt() && (int) octave["mode"] == 1);
}

TEST(PresetJson, EveryFieldIncludingNonRoundFloatsAndAwkwardTextSurvivesTheRoundTrip)
{
    auto original = distinctivePreset();
    original.name = juce::String::fromUTF8("Tape \"Echo\" \\ 1/8. \xc3\xbc \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb8");
    original.description = "line one\nline two\ttabbed";
    original.author = "";
    original.engineA.output = 0.667f;
    // One third has no exact decimal or binary form, so too few written digits would come back as
    // a different float.
    original.engineB.time = 1.0f / 3.0f;
    original.engineB.feedback = 0.1f;
    // Small enough that a writer with a fixed number of decimals could round it to zero.
    original.engineB.pattern = 1.0e-7f;
    original.engineA.tone = -0.25f;       // out of range values are kept as they are
    original.masterLevel = 123456.789f;
    original.engineB.algo = -3;

    const auto text = PresetManager::serializeToJson(original);
    EXPECT_FALSE(text.containsAnyOf("\r\n")) << "line breaks inside texts are escaped";

    // Starts from the defaults rather than from a copy of the original, so a field that is not
    // written or not read back shows as a difference.
    PresetData restored;
    ASSERT_TRUE(PresetManager::deserializeFromJson(text, restored));
    expectSameRecord(original, restored);
}

TEST(PresetJson, ReadingRules)
{
    // A starting record unlike the defaults, so "left untouched" is visible.
    const auto before = distinctivePreset();
    constexpr int intMax = std::numeric_limits<int>::max();

    struct Case
    {
        // Names the case in the failure trace, since all cases run through the same loop.
        const char* name;
        juce::String text;
        bool accepted;
        std::function<void(PresetData&)> expectedChange; // applied to `before`; empty: no change
    };

    // Puts an unknown key with nested arrays ahead of the name: deep(2) gives {"unknown": [[]],
    // "name": "deep"}. The name can only be read once the parser has got through the nesting, so
    // the change to "deep" proves that the unknown value was skipped and reading went on.
    const auto deep = [](int levels) {
        return "{\"unknown\": " + juce::String::repeatedString("[", levels) + juce::String::repeatedString("]", levels)
             + ", \"name\": \"deep\"}";
    };

    // Conversion to int cuts towards zero, so 2.7 gives 2 and -2.7 gives -2, and 1e300 stops at
    // the largest int. For floats the line runs between finite and not: 1e300 is a finite double
    // and saturates at the largest float, while 1e999 overflows to infinity already as a double
    // and leaves the prior value. Null counts as a value, so it sets the time to 0 where an absent
    // key would keep it. Nesting of 200 levels has to be read and 100000 refused, which leaves the
    // exact limit to the parser.
    const std::vector<Case> cases = {
        // Not an object: refused, nothing touched.
        { "empty text", "", false, {} },
        { "blank text", "  \n\t ", false, {} },
        { "array", "[1, 2, {\"name\": \"x\"}]", false, {} },
        { "empty array", "[]", false, {} },
        { "bare number", "42", false, {} },
        { "bare string", "\"Clean\"", false, {} },
        { "null", "null", false, {} },
        { "malformed", "{\"name\": \"half\", \"routing\": ", false, {} },
        { "unclosed string", "{\"name\": \"never ends", false, {} },
        { "missing colon", "{\"name\" \"x\"}", false, {} },
        { "nesting too deep", deep(100000), false, {} },

        // An object: accepted; present keys overwrite, absent keys keep the prior value.
        { "empty object", "{}", true, {} },
        { "some keys", "{\"name\": \"Only\", \"routing\": 0}", true, [](PresetData& p) { p.name = "Only"; p.routing = 0; } },
        { "unknown keys and nesting", deep(200), true, [](PresetData& p) { p.name = "deep"; } },
        { "other device and version", "{\"device\": \"Another Box\", \"version\": \"7.3beta\", \"author\": \"Me\"}", true,
          [](PresetData& p) { p.author = "Me"; } },

        // Wrong types convert.
        { "number as name", "{\"name\": 42}", true, [](PresetData& p) { p.name = "42"; } },
        { "object as name", "{\"name\": {\"a\": 1}}", true, [](PresetData& p) { p.name = "{\"a\": 1}"; } },
        { "fraction as int", "{\"engineB\": {\"algo\": 2.7}}", true, [](PresetData& p) { p.engineB.algo = 2; } },
        { "negative fraction as int", "{\"engineB\": {\"subdiv\": -2.7}}", true, [](PresetData& p) { p.engineB.subdiv = -2; } },
        { "huge number as int", "{\"routing\": 1e300}", true, [intMax](PresetData& p) { p.routing = intMax; } },
        { "zero as bool", "{\"spillover\": 0}", true, [](PresetData& p) { p.spillover = false; } },
        { "non-zero as bool", "{\"engineA\": {\"enabled\": 0.5}}", true, [](PresetData& p) { p.engineA.enabled = true; } },
        { "text as bool", "{\"engineB\": {\"pingpong\": \"false\", \"reverse\": \"true\"}}", true,
          [](PresetData& p) { p.engineB.pingpong = false; p.engineB.reverse = true; } },
        { "text as float", "{\"masterLevel\": \"0.25\"}", true, [](PresetData& p) { p.masterLevel = 0.25f; } },
        { "bool as float", "{\"engineA\": {\"wet\": true}}", true, [](PresetData& p) { p.engineA.wet = 1.0f; } },
        { "null as float", "{\"engineA\": {\"time\": null}}", true, [](PresetData& p) { p.engineA.time = 0.0f; } },
        { "out of range kept", "{\"engineA\": {\"time\": 7.5, \"algo\": 99}}", true,
          [](PresetData& p) { p.engineA.time = 7.5f; p.engineA.algo = 99; } },

        // Numbers that are not finite never enter the record.
        { "infinite float", "{\"masterLevel\": 1e999, \"engineA\": {\"time\": -1e999}}", true, {} },
        { "NaN text", "{\"engineA\": {\"feedback\": \"nan\", \"algo\": \"NaN\"}, \"masterLevel\": \"inf\"}", true, {} },
        { "beyond float range saturates", "{\"engineB\": {\"tone\": 1e300}}", true,
          [](PresetData& p) { p.engineB.tone = std::numeric_limits<float>::max(); } },

        // Engine and octave values that are not objects are skipped.
        { "engine as number", "{\"engineA\": 5}", true, {} },
        { "engine as array", "{\"engineB\": [1, 2]}", true, {} },
        { "octave as number", "{\"engineA\": {\"octave\": 1}}", true, {} },
        { "octave fields", "{\"engineA\": {\"octave\": {\"mode\": 1, \"level\": 0.9}}}", true,
          [](PresetData& p) { p.engineA.octMode = 1; p.engineA.octLevel = 0.9f; } },

        // Tempo sync: read where present, converted like any switch.
        { "sync", "{\"engineA\": {\"sync\": false}, \"engineB\": {\"sync\": 1}}", true,
          [](PresetData& p) { p.engineA.sync = false; p.engineB.sync = true; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own copy, so no change carries over into the next.
        auto record = before;
        EXPECT_EQ(PresetManager::deserializeFromJson(c.text, record), c.accepted);
        auto expected = before;
        if (c.expectedChange)
            c.expectedChange(expected);
        // Compared for refused texts too: a reader that filled in some fields before it gave up
        // would fail here even though it returned false.
        expectSameRecord(expected, record);
    }
}

// A file as the build before tempo sync wrote it: the default record.
const char* const kFileFromBeforeSync =
    "{\"device\": \"Vexil Delay Aurix Series\", \"version\": \"1.0\", \"name\": \"Old\", \"author\": \"Quelt Effects\", "
    "\"description\": \"\", \"routing\": 0, \"spillover\": true, \"masterLevel\": 1.0, \"engineA\": {\"enabled\": true, "
    "\"algo\": 0, \"time\": 0.300000011920929, \"subdiv\": 2, \"feedback\": 0.4000000059604645, \"mod_rate\": 0.25, "
    "\"mod_depth\": 0.2000000029802322, \"wet\": 0.5, \"dry\": 1.0, \"tone\": 0.5, \"lowcut\": 0.0, \"highcut\": 0.0, "
    "\"tail\": 0.5, \"pan\": 0.5, \"pingpong\": false, \"reverse\": false, \"duck\": 0.0, \"pitch\": 0.5, "
    "\"density\": 0.25, \"pattern\": 0.0, \"sweep\": 0.5, \"saturation\": 0.300000011920929, \"subdiv_b\": 3, "
    "\"feedback_b\": 0.3499999940395355, \"delay_mix\": 0.5, \"filter\": 0.5, \"output\": 0.6669999957084656, "
    "\"octave\": {\"enabled\": false, \"mode\": 1, \"level\": 0.5, \"dry\": 1.0, \"feedback\": 0.0}}}";

TEST(PresetJson, FilesFromBeforeTempoSyncReadAsUnsyncedAndNewFilesKeepEveryOlderKey)
{
    // Left at the defaults because the old file lacks both the sync keys and engineB, and whatever
    // is absent keeps the value the record had before reading.
    PresetData old;
    ASSERT_TRUE(PresetManager::deserializeFromJson(kFileFromBeforeSync, old));
    EXPECT_FALSE(old.engineA.sync);
    EXPECT_FALSE(old.engineB.sync) << "no engineB at all: the record default";
    PresetData expected;
    // Apart from its name the old file holds default values, so a default record with that one
    // change is what reading must give.
    expected.name = "Old";
    expectSameRecord(expected, old);

    // A reader that knows only the older keys finds each of them, with the value it had, in a
    // file this build writes: the new key only adds to each engine object.
    const auto written = juce::JSON::parse(PresetManager::serializeToJson(expected));
    // Both texts are parsed and each value is written out again by the same function, so spacing
    // and number formatting in the old file cannot cause a difference. The nested octave object is
    // compared whole in this way.
    const auto before = juce::JSON::parse(kFileFromBeforeSync);
    for (const auto& key : keysOf(before["engineA"]))
        EXPECT_EQ(juce::JSON::toString(written["engineA"][juce::Identifier(key)]),
                  juce::JSON::toString(before["engineA"][juce::Identifier(key)])) << key;
    // The old engine object has 28 keys, so an index of 28 means that all of them come before the
    // new one. An index of -1 would mean that sync was not written at all.
    EXPECT_EQ(keysOf(written["engineA"]).indexOf("sync"), keysOf(before["engineA"]).size()) << "added last";
}

TEST(PresetJson, HugeTextsAreRead)
{
    // About 4.2 million characters in a single value, so a fixed-size buffer or a length limit in
    // the reader would show.
    const auto longName = juce::String::repeatedString("x", 4 * 1024 * 1024);
    PresetData record;
    ASSERT_TRUE(PresetManager::deserializeFromJson("{\"name\": \"" + longName + "\"}", record));
    // Compares lengths instead of the texts, so a failure prints two numbers and not megabytes of
    // x.
    EXPECT_EQ(record.name.length(), longName.length());
}
