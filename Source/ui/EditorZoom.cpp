/*
 * Keeps the editor's zoom as one entry in an XML settings file. Both directions pass isChoice(),
 * so a value such as 90 is neither written nor returned. Reading and writing each open the file
 * afresh; no zoom is held in memory between calls.
 */
#include "EditorZoom.h"

#include <algorithm>

#include <juce_data_structures/juce_data_structures.h>

namespace
{
const char* const kZoomKey = "zoomPercent";

bool isChoice(int percent)
{
    return std::find(EditorZoom::choices.begin(), EditorZoom::choices.end(), percent) != EditorZoom::choices.end();
}

juce::PropertiesFile::Options fileOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;   // written at once, by remember()
    return options;
}
} // namespace

namespace EditorZoom
{
juce::File settingsFile()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Quelt Effects")
        .getChildFile("Vexil Delay")
        .getChildFile("Editor.settings");
}

int remembered()
{
    const auto file = settingsFile();
    if (! file.existsAsFile())
        return 100;
    const juce::PropertiesFile settings(file, fileOptions());
    const int percent = settings.getIntValue(kZoomKey, 100);
    return isChoice(percent) ? percent : 100;
}

void remember(int percent)
{
    if (! isChoice(percent))
        return;
    juce::PropertiesFile settings(settingsFile(), fileOptions());
    settings.setValue(kZoomKey, percent);
    settings.saveIfNeeded();
}

int percentForWidth(int width)
{
    // The 100.0 makes the division floating point: a 1475 px window gives 125, while 1000 px gives
    // 84.7, rounded to 85, so the result need not be a choice.
    return juce::roundToInt(100.0 * width / designWidth);
}
} // namespace EditorZoom
