#include "PresetFolder.h"

#include "RegularFile.h"

namespace vexildelay::PresetFolder
{

juce::File location()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Quelt Effects")
        .getChildFile("Vexil Delay")
        .getChildFile("Presets");
}

juce::Array<juce::File> listPresetFiles(const juce::File& folder)
{
    auto files = folder.findChildFiles(juce::File::findFiles, false, "*.vexil", juce::File::FollowSymlinks::yes);
    files.removeIf([](const juce::File& file) { return ! RegularFile::is(file); });
    return files;
}

} // namespace vexildelay::PresetFolder
