#include <limits>

#include "PresetTestUtils.h"

using namespace vexiltest;
using vexildelay::EnginePresetData;
using vexildelay::PresetData;
using vexildelay::PresetManager;

namespace
{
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
    EXPECT_EQ(keysOf(json), juce::StringArray({ "device", "version", "name", "author", "description", "routing",
                                                "spillover", "masterLevel", "engineA", "engineB" }));
    EXPECT_EQ(json["device"].toString(), "Vexil Delay Aurix Series");
    EXPECT_EQ(json["version"].toString(), "1.0");
    EXPECT_TRUE(json["name"].isString());
    EXPECT_EQ(json["author"].toString(), "Quelt Effects");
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
                                  "filter", "output", "octave" }));
    EXPECT_EQ(juce::JSON::toString(engineA, true), juce::JSON::toString(json["engineB"], true));
    EXPECT_TRUE(engineA["enabled"].isBool() && (bool) engineA["enabled"]);
    EXPECT_TRUE(engineA["algo"].isInt() && (int) engineA["algo"] == 0);
    EXPECT_TRUE(engineA["subdiv"].isInt() && (int) engineA["subdiv"] == 2);
    EXPECT_TRUE(engineA["subdiv_b"].isInt() && (int) engineA["subdiv_b"] == 3);
    EXPECT_TRUE(engineA["time"].isDouble());
    EXPECT_EQ((float) (double) engineA["time"], 0.3f);
    EXPECT_TRUE(engineA["pattern"].isDouble()) << "pattern is a number, not an index";
    EXPECT_TRUE(engineA["pingpong"].isBool());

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
    original.engineB.time = 1.0f / 3.0f;
    original.engineB.feedback = 0.1f;
    original.engineB.pattern = 1.0e-7f;
    original.engineA.tone = -0.25f;       // out of range values are kept as they are
    original.masterLevel = 123456.789f;
    original.engineB.algo = -3;

    const auto text = PresetManager::serializeToJson(original);
    EXPECT_FALSE(text.containsAnyOf("\r\n")) << "line breaks inside texts are escaped";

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
        const char* name;
        juce::String text;
        bool accepted;
        std::function<void(PresetData&)> expectedChange; // applied to `before`; empty: no change
    };

    const auto deep = [](int levels) {
        return "{\"unknown\": " + juce::String::repeatedString("[", levels) + juce::String::repeatedString("]", levels)
             + ", \"name\": \"deep\"}";
    };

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
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto record = before;
        EXPECT_EQ(PresetManager::deserializeFromJson(c.text, record), c.accepted);
        auto expected = before;
        if (c.expectedChange)
            c.expectedChange(expected);
        expectSameRecord(expected, record);
    }
}

TEST(PresetJson, HugeTextsAreRead)
{
    const auto longName = juce::String::repeatedString("x", 4 * 1024 * 1024);
    PresetData record;
    ASSERT_TRUE(PresetManager::deserializeFromJson("{\"name\": \"" + longName + "\"}", record));
    EXPECT_EQ(record.name.length(), longName.length());
}
