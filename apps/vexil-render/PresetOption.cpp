/*
 * Resolves the --preset text in a fixed order: factory number, factory name, then file path. The
 * first form that matches decides, and `out` is written only on success.
 */
#include "PresetOption.h"

#include "NumberParsing.h"
#include "presets/PresetManager.h"

namespace vexilrender
{

juce::String findPreset(const juce::String& nameOrFile, vexildelay::PresetData& out)
{
    using vexildelay::PresetManager;
    const auto& factory = PresetManager::getFactoryPresets();
    const auto wanted = nameOrFile.trim();

    // A whole number is final: out of range it is an error and is not tried as a name or file. A
    // file called "3" can still be reached as "./3", which does not parse as a number.
    if (const auto number = parseInteger(wanted))
    {
        if (*number < 0 || *number >= (int) factory.size())
            return "there is no factory preset number " + wanted + " (they are 0 to "
                 + juce::String((int) factory.size() - 1) + ")";
        out = factory[(size_t) *number];
        return {};
    }

    juce::StringArray names;
    for (const auto& preset : factory)
    {
        if (preset.name.equalsIgnoreCase(wanted))
        {
            out = preset;
            return {};
        }
        names.add(preset.name.quoted());
    }

    // Reached only when no factory name matched, so a factory preset hides a file of the same
    // name.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(nameOrFile);
    if (file.existsAsFile())
    {
        vexildelay::PresetData preset;
        if (! PresetManager::loadFromFile(file, preset))
            return "cannot read " + file.getFullPathName().quoted() + " as a preset (it must hold one JSON object)";
        out = preset;
        return {};
    }

    return "preset " + nameOrFile.quoted() + " not found: it is neither a factory preset ("
         + names.joinIntoString(", ") + ") nor an existing file";
}

} // namespace vexilrender
