#include "PresetSourceState.h"

#include <cmath>
#include <cstring>

#include "PresetManager.h"

namespace vexildelay::PresetSourceState
{
namespace
{
const char* kindName(PresetSource::Kind kind)
{
    switch (kind)
    {
        case PresetSource::Kind::factory:  return "factory";
        case PresetSource::Kind::userFile: return "file";
        case PresetSource::Kind::none:     break;
    }
    return "none";
}

// Each float as the eight hex digits of its bits: exact, and independent of any locale.
juce::String encode(const PresetValues& values)
{
    juce::StringArray words;
    for (float v : values.plain)
    {
        juce::uint32 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        words.add(juce::String::toHexString((int) bits).paddedLeft('0', 8));
    }
    return words.joinIntoString(" ");
}

std::optional<PresetValues> decode(const juce::String& text)
{
    const auto words = juce::StringArray::fromTokens(text, " ", "");
    PresetValues values;
    if (words.size() != (int) values.plain.size())
        return std::nullopt;

    for (int i = 0; i < words.size(); ++i)
    {
        const auto& word = words[i];
        if (word.length() != 8 || ! word.containsOnly("0123456789abcdefABCDEF"))
            return std::nullopt;
        const auto bits = (juce::uint32) word.getHexValue32();
        float v = 0.0f;
        std::memcpy(&v, &bits, sizeof v);
        if (! std::isfinite(v))
            return std::nullopt;
        values.plain[(size_t) i] = v;
    }
    return values;
}
} // namespace

std::unique_ptr<juce::XmlElement> toXml(const PresetSource& source, const PresetValues& values)
{
    auto element = std::make_unique<juce::XmlElement>(tag);
    element->setAttribute("kind", kindName(source.kind));
    if (source.kind == PresetSource::Kind::factory)
        element->setAttribute("index", source.factoryIndex);
    if (source.kind == PresetSource::Kind::userFile)
        element->setAttribute("file", source.file.getFullPathName());
    element->setAttribute("modified", source.modified ? 1 : 0);
    element->setAttribute("values", encode(values));
    return element;
}

Restored fromXml(const juce::XmlElement& element)
{
    Restored restored;
    const auto kind = element.getStringAttribute("kind");
    if (kind == "factory")
    {
        restored.source = PresetSource::factory(element.getIntAttribute("index", -1));
    }
    else if (kind == "file")
    {
        const auto path = element.getStringAttribute("file");
        if (juce::File::isAbsolutePath(path) && ! path.startsWithChar('~'))
            restored.source = PresetSource::userFile(juce::File(path));
    }
    restored.source.modified = element.getIntAttribute("modified", 0) != 0;
    restored.values = decode(element.getStringAttribute("values"));
    return restored;
}

} // namespace vexildelay::PresetSourceState
