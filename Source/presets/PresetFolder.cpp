#include "PresetFolder.h"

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
    return folder.findChildFiles(juce::File::findFiles, false, "*.vexil", juce::File::FollowSymlinks::yes);
}

} // namespace vexildelay::PresetFolder
