#include "PresetFolder.h"

#include "RegularFile.h"

#include <algorithm>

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

    // By name as people read it, so saving a preset renumbers only the presets named after it:
    // case aside and numbers by value ("Echo 2" before "Echo 10"), as file dialogs list them; a
    // name before any longer one it starts ("Echo" before "Echo Wash"). Names equal but for case
    // follow in a fixed order.
    std::sort(files.begin(), files.end(), [](const juce::File& a, const juce::File& b) {
        const auto nameA = a.getFileNameWithoutExtension(), nameB = b.getFileNameWithoutExtension();
        if (const int natural = nameA.compareNatural(nameB); natural != 0)
            return natural < 0;
        return a.getFileName().compare(b.getFileName()) < 0;
    });
    return files;
}

} // namespace vexildelay::PresetFolder
