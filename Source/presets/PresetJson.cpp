// The ".vexil" text: one JSON object on one line. Writing fixes the key order; reading takes
// whatever keys are present, converts wrong types instead of failing, and keeps numbers that
// are not finite out of the record.

#include "PresetManager.h"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "JsonLimits.h"

namespace vexildelay
{
namespace
{
// JUCE's parser reads an escaped surrogate pair ("\ud83c\udfb8", which is how its own writer
// stores a character beyond U+FFFF) as two separate code points; join each pair back into the
// one character it encodes.
juce::String joinSurrogatePairs(const juce::String& text)
{
    const auto isHigh = [](juce::juce_wchar c) { return c >= 0xd800 && c < 0xdc00; };
    const auto isLow = [](juce::juce_wchar c) { return c >= 0xdc00 && c < 0xe000; };

    std::vector<juce::juce_wchar> chars;
    bool joined = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();
        if (isHigh(c) && isLow(*p))
        {
            c = 0x10000 + ((c - 0xd800) << 10) + (p.getAndAdvance() - 0xdc00);
            joined = true;
        }
        chars.push_back(c);
    }
    if (! joined)
        return text;
    chars.push_back(0);
    return juce::String(juce::CharPointer_UTF32(chars.data()));
}

// --- reading one value, converted to the field's type --------------------------------------

std::optional<juce::var> property(const juce::var& object, const char* key)
{
    const auto* dynamic = object.getDynamicObject();
    const juce::Identifier id(key);
    if (dynamic == nullptr || ! dynamic->hasProperty(id))
        return std::nullopt;
    return dynamic->getProperty(id);
}

void readString(const juce::var& object, const char* key, juce::String& field)
{
    if (const auto v = property(object, key))
        // The text of an object or array is its JSON, not JUCE's "Object 0x..." placeholder.
        field = (v->isObject() || v->isArray()) ? juce::JSON::toString(*v, true) : joinSurrogatePairs(v->toString());
}

void readBool(const juce::var& object, const char* key, bool& field)
{
    if (const auto v = property(object, key))
    {
        if (v->isString())
        {
            const auto text = v->toString().trim();
            field = text.equalsIgnoreCase("true") || text.equalsIgnoreCase("yes") || text.getDoubleValue() != 0.0;
        }
        else
        {
            field = (bool) *v;
        }
    }
}

// Non-finite numbers are skipped: a field keeps its value rather than hold NaN or infinity.
void readFloat(const juce::var& object, const char* key, float& field)
{
    if (const auto v = property(object, key))
    {
        const double d = (double) *v;
        if (std::isfinite(d))
        {
            constexpr double maxFloat = std::numeric_limits<float>::max();
            field = (float) juce::jlimit(-maxFloat, maxFloat, d);
        }
    }
}

// Truncated toward zero; numbers beyond the int range saturate instead of wrapping.
void readInt(const juce::var& object, const char* key, int& field)
{
    if (const auto v = property(object, key))
    {
        const double d = (double) *v;
        if (std::isfinite(d))
            field = (int) juce::jlimit((double) std::numeric_limits<int>::min(),
                                       (double) std::numeric_limits<int>::max(), std::trunc(d));
    }
}

// --- one engine object ---------------------------------------------------------------------

juce::var octaveObject(const EnginePresetData& e)
{
    auto* octave = new juce::DynamicObject();
    juce::var result(octave);
    octave->setProperty("enabled", e.octEnabled);
    octave->setProperty("mode", e.octMode);
    octave->setProperty("level", (double) e.octLevel);
    octave->setProperty("dry", (double) e.octDry);
    octave->setProperty("feedback", (double) e.octFeedback);
    return result;
}

void fillEnginePreset(juce::DynamicObject* o, const EnginePresetData& e)
{
    o->setProperty("enabled", e.enabled);
    o->setProperty("algo", e.algo);
    o->setProperty("time", (double) e.time);
    o->setProperty("subdiv", e.subdiv);
    o->setProperty("feedback", (double) e.feedback);
    o->setProperty("mod_rate", (double) e.mod_rate);
    o->setProperty("mod_depth", (double) e.mod_depth);
    o->setProperty("wet", (double) e.wet);
    o->setProperty("dry", (double) e.dry);
    o->setProperty("tone", (double) e.tone);
    o->setProperty("lowcut", (double) e.lowcut);
    o->setProperty("highcut", (double) e.highcut);
    o->setProperty("tail", (double) e.tail);
    o->setProperty("pan", (double) e.pan);
    o->setProperty("pingpong", e.pingpong);
    o->setProperty("reverse", e.reverse);
    o->setProperty("duck", (double) e.duck);
    o->setProperty("pitch", (double) e.pitch);
    o->setProperty("density", (double) e.density);
    o->setProperty("pattern", (double) e.pattern);
    o->setProperty("sweep", (double) e.sweep);
    o->setProperty("saturation", (double) e.saturation);
    o->setProperty("subdiv_b", e.subdiv_b);
    o->setProperty("feedback_b", (double) e.feedback_b);
    o->setProperty("delay_mix", (double) e.delay_mix);
    o->setProperty("filter", (double) e.filter);
    o->setProperty("output", (double) e.output);
    o->setProperty("octave", octaveObject(e));
    o->setProperty("sync", e.sync);
}

// A value that is not an object leaves the engine (or its octave part) as it was.
void readEnginePreset(const juce::var& o, EnginePresetData& e)
{
    if (o.getDynamicObject() == nullptr)
        return;

    readBool(o, "enabled", e.enabled);
    readInt(o, "algo", e.algo);
    readFloat(o, "time", e.time);
    readInt(o, "subdiv", e.subdiv);
    readFloat(o, "feedback", e.feedback);
    readFloat(o, "mod_rate", e.mod_rate);
    readFloat(o, "mod_depth", e.mod_depth);
    readFloat(o, "wet", e.wet);
    readFloat(o, "dry", e.dry);
    readFloat(o, "tone", e.tone);
    readFloat(o, "lowcut", e.lowcut);
    readFloat(o, "highcut", e.highcut);
    readFloat(o, "tail", e.tail);
    readFloat(o, "pan", e.pan);
    readBool(o, "pingpong", e.pingpong);
    readBool(o, "reverse", e.reverse);
    readFloat(o, "duck", e.duck);
    readFloat(o, "pitch", e.pitch);
    readFloat(o, "density", e.density);
    readFloat(o, "pattern", e.pattern);
    readFloat(o, "sweep", e.sweep);
    readFloat(o, "saturation", e.saturation);
    readInt(o, "subdiv_b", e.subdiv_b);
    readFloat(o, "feedback_b", e.feedback_b);
    readFloat(o, "delay_mix", e.delay_mix);
    readFloat(o, "filter", e.filter);
    readFloat(o, "output", e.output);

    if (const auto octave = property(o, "octave"); octave && octave->getDynamicObject() != nullptr)
    {
        readBool(*octave, "enabled", e.octEnabled);
        readInt(*octave, "mode", e.octMode);
        readFloat(*octave, "level", e.octLevel);
        readFloat(*octave, "dry", e.octDry);
        readFloat(*octave, "feedback", e.octFeedback);
    }
    readBool(o, "sync", e.sync);
}
} // namespace

juce::String PresetManager::serializeToJson(const PresetData& preset)
{
    auto* root = new juce::DynamicObject();
    juce::var json(root);
    root->setProperty("device", "Vexil Delay Aurix Series");
    root->setProperty("version", "1.0");
    root->setProperty("name", preset.name);
    root->setProperty("author", preset.author);
    root->setProperty("description", preset.description);
    root->setProperty("routing", preset.routing);
    root->setProperty("spillover", preset.spillover);
    root->setProperty("masterLevel", (double) preset.masterLevel);

    const auto engineObject = [](const EnginePresetData& engine) {
        auto* object = new juce::DynamicObject();
        juce::var result(object);
        fillEnginePreset(object, engine);
        return result;
    };
    root->setProperty("engineA", engineObject(preset.engineA));
    root->setProperty("engineB", engineObject(preset.engineB));

    return juce::JSON::toString(json, true, 15);
}

bool PresetManager::deserializeFromJson(const juce::String& json, PresetData& out)
{
    try
    {
        if (JsonLimits::nestsDeeperThan(json))
            return false;

        juce::var parsed;
        if (juce::JSON::parse(json, parsed).failed() || parsed.isArray() || parsed.getDynamicObject() == nullptr)
            return false;

        // Filled in a copy, so nothing reaches `out` unless the whole read succeeds.
        PresetData read = out;
        readString(parsed, "name", read.name);
        readString(parsed, "author", read.author);
        readString(parsed, "description", read.description);
        readInt(parsed, "routing", read.routing);
        readBool(parsed, "spillover", read.spillover);
        readFloat(parsed, "masterLevel", read.masterLevel);
        if (const auto engine = property(parsed, "engineA"))
            readEnginePreset(*engine, read.engineA);
        if (const auto engine = property(parsed, "engineB"))
            readEnginePreset(*engine, read.engineB);

        out = std::move(read);
        return true;
    }
    catch (...) // out of memory on an enormous text: report it as unreadable
    {
        return false;
    }
}

} // namespace vexildelay
