#include "PresetManager.h"

#include <filesystem>

#include "PluginProcessor.h"
#include "PresetFolder.h"
#include "PresetLibrary.h"
#include "RegularFile.h"
#include "PresetValues.h"

namespace vexildelay
{
namespace
{
// Far beyond any preset (about 1.5 KB); keeps a stray multi-gigabyte file out of memory.
constexpr juce::int64 kMaxPresetFileBytes = 8 * 1024 * 1024;

EnginePresetData captureEngine(const juce::String& prefix, VexilAudioProcessor& processor)
{
    SlotValues values {};
    for (int p = 0; p < ParamIds::kNumSlotParams; ++p)
        values[(size_t) p] = processor.getParameterValue(prefix + ParamIds::kSlotSuffixes[p]);
    return fromSlotValues(values);
}
} // namespace

PresetData PresetManager::captureCurrent(const juce::String& name, VexilAudioProcessor& processor)
{
    PresetData preset;
    preset.name = name;
    preset.routing = (int) processor.getParameterValue("routing");
    preset.spillover = processor.getParameterValue("spillover") > 0.5f;
    preset.masterLevel = processor.getParameterValue("master_level");
    preset.engineA = captureEngine(ParamIds::kSlotPrefixes[0], processor);
    preset.engineB = captureEngine(ParamIds::kSlotPrefixes[1], processor);
    preset.engineA.sync = processor.getParameterValue(ParamIds::kSyncIds[0]) > 0.5f;
    preset.engineB.sync = processor.getParameterValue(ParamIds::kSyncIds[1]) > 0.5f;
    return preset;
}

void PresetManager::applyPreset(const PresetData& preset, VexilAudioProcessor& processor)
{
    // As one recall: never half of it beside half of another one.
    processor.recallPreset(toPresetValues(preset));
}

bool PresetManager::saveToFile(const PresetData& preset, const juce::File& file)
{
    return writeToFile(preset, file).wasOk();
}

juce::Result PresetManager::writeToFile(const PresetData& preset, const juce::File& file)
{
    const auto text = serializeToJson(preset);
    const auto folder = file.getParentDirectory();
    if (! folder.isDirectory())
        return juce::Result::fail("the folder " + folder.getFullPathName().quoted() + " does not exist");

    // A name the preset listing never matches, so a half-written file is never recalled.
    const auto temp = folder.getNonexistentChildFile("." + file.getFileNameWithoutExtension() + "-saving", ".tmp", false);
    auto status = juce::Result::ok();
    {
        juce::FileOutputStream out(temp);
        status = out.getStatus();
        if (status.wasOk() && ! out.writeText(text, false, false, "\r\n"))
            status = out.getStatus().failed() ? out.getStatus() : juce::Result::fail("the text could not be written");
        if (status.wasOk())
        {
            out.flush();
            status = out.getStatus();
        }
    }

    // Renaming over the target replaces it in one step.
    if (status.wasOk())
    {
        std::error_code error;
        std::filesystem::rename(temp.getFullPathName().toStdString(), file.getFullPathName().toStdString(), error);
        if (error)
            status = juce::Result::fail(error.message());
    }

    if (status.failed())
    {
        temp.deleteFile();
        return status;
    }

    PresetLibrary::requestRescanOfLiveLibrary();
    return status;
}

bool PresetManager::loadFromFile(const juce::File& file, PresetData& out)
{
    juce::MemoryBlock bytes;
    if (! RegularFile::read(file, kMaxPresetFileBytes, bytes))
        return false;
    // Decodes UTF-8, or UTF-16 when the file starts with its byte-order mark.
    return deserializeFromJson(juce::String::createStringFromData(bytes.getData(), (int) bytes.getSize()), out);
}

juce::File PresetManager::getPresetsDirectory()
{
    const auto folder = PresetFolder::location();
    if (! folder.exists())
        folder.createDirectory(); // a failure shows later: no files listed, saving fails
    return folder;
}

} // namespace vexildelay
