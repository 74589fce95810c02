/*
 * Builds the record of where a sound came from and turns it into display text. An unusable index
 * or an empty file gives the default record, whose kind is none.
 */
#include "PresetSource.h"

#include "PresetManager.h"

namespace vexildelay
{

PresetSource PresetSource::factory(int index)
{
    PresetSource source;
    // An index of -1, which fromXml passes when the attribute is missing, fails here. name()
    // indexes the list without checking again.
    if (index >= 0 && index < (int) PresetManager::getFactoryPresets().size())
    {
        source.kind = Kind::factory;
        source.factoryIndex = index;
    }
    return source;
}

PresetSource PresetSource::userFile(const juce::File& file)
{
    PresetSource source;
    if (file != juce::File())
    {
        source.kind = Kind::userFile;
        source.file = file;
    }
    return source;
}

juce::String PresetSource::name() const
{
    switch (kind)
    {
        case Kind::factory:  return PresetManager::getFactoryPresets()[(size_t) factoryIndex].name;
        case Kind::userFile: return file.getFileNameWithoutExtension();
        case Kind::none:     break;
    }
    return "No preset";
}

// Leaves `modified` out; operator== adds it.
bool PresetSource::sameOrigin(const PresetSource& other) const
{
    return kind == other.kind && factoryIndex == other.factoryIndex && file == other.file;
}

} // namespace vexildelay
