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
juce::String encode(const float* values, int count)
{
    juce::StringArray words;
    for (int i = 0; i < count; ++i)
    {
        juce::uint32 bits = 0;
        std::memcpy(&bits, values + i, sizeof bits);
        words.add(juce::String::toHexString((int) bits).paddedLeft('0', 8));
    }
    return words.joinIntoString(" ");
}

bool decode(const juce::String& text, float* values, int count)
{
    const auto words = juce::StringArray::fromTokens(text, " ", "");
    if (words.size() != count)
        return false;

    for (int i = 0; i < count; ++i)
    {
        const auto& word = words[i];
        if (word.length() != 8 || ! word.containsOnly("0123456789abcdefABCDEF"))
            return false;
        const auto bits = (juce::uint32) word.getHexValue32();
        std::memcpy(values + i, &bits, sizeof bits);
        if (! std::isfinite(values[i]))
            return false;
    }
    return true;
}

// The values a preset held before tempo sync go where they always went, so that a build from
// before it still reads them; the two sync switches follow in an attribute of their own, and
// read as off where a build from before them saved the state.
constexpr int kSyncCount = kNumPresetParams - kNumPresetParamsBeforeSync;

std::optional<PresetValues> decodeValues(const juce::XmlElement& element)
{
    PresetValues values;
    if (! decode(element.getStringAttribute("values"), values.plain.data(), kNumPresetParamsBeforeSync))
        return std::nullopt;
    if (element.hasAttribute("sync")
        && ! decode(element.getStringAttribute("sync"), values.plain.data() + kNumPresetParamsBeforeSync, kSyncCount))
        return std::nullopt;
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
    element->setAttribute("values", encode(values.plain.data(), kNumPresetParamsBeforeSync));
    element->setAttribute("sync", encode(values.plain.data() + kNumPresetParamsBeforeSync, kSyncCount));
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
    restored.values = decodeValues(element);
    return restored;
}

} // namespace vexildelay::PresetSourceState
