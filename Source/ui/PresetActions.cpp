/*
 * Carries out the preset commands and calls onSourceChanged once another preset has become the
 * current one. File and message dialogs are asynchronous: a choose method returns at once, and the
 * answer arrives later in saveAs, exportTo or importFrom. Saving and exporting end in write,
 * importing in importInto. As this object may be gone when an answer comes, the callbacks that act
 * on it hold a weak reference and test it first.
 */
#include "PresetActions.h"

#include "PluginProcessor.h"
#include "presets/PresetManager.h"
#include "presets/PresetValues.h"

using vexildelay::PresetManager;
using vexildelay::PresetSource;

namespace
{
const char* const kPresetPattern = "*.vexil";

// The chooser's own overwrite warning is not requested; confirmReplacing asks instead, about the
// final file name.
constexpr int kSaveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
constexpr int kOpenFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
} // namespace

PresetActions::PresetActions(VexilAudioProcessor& p, juce::Component& owner) : processor(p), dialogOwner(owner)
{
    showFileDialog = [this](const FileRequest& request, std::function<void(const juce::File&)> done) {
        // A new dialog replaces any earlier one; owning it means its callback never outlives us.
        fileChooser = std::make_unique<juce::FileChooser>(request.title, request.startFolder, request.pattern, true);
        // A cancelled dialog gives an empty File, which the receiving methods must take as no
        // choice.
        fileChooser->launchAsync(request.flags, [done](const juce::FileChooser& chooser) { done(chooser.getResult()); });
    };
    showMessageBox = [](const juce::MessageBoxOptions& options, std::function<void(int)> done) {
        juce::AlertWindow::showAsync(options, std::move(done));
    };
}

PresetActions::~PresetActions()
{
    // The chooser goes first, while the object is still whole. Clearing the master reference then
    // makes the weak references in waiting callbacks read null.
    fileChooser.reset();
    masterReference.clear();
}

void PresetActions::recallFactoryPreset(int presetId)
{
    // Preset ids count from 1 and programs from 0, so id 1 recalls program 0. An id outside the
    // factory list is ignored.
    if (presetId < 1 || presetId > (int) PresetManager::getFactoryPresets().size())
        return;

    processor.recallProgram(presetId - 1);
    sourceChanged();
}

void PresetActions::recallUserPreset(const juce::String& fileName)
{
    // By its number as of now: the folder's listing order can change as files come and go.
    for (const auto& preset : presetLibrary->getUserPresets())
    {
        // A file that is gone or unreadable matches nothing, and the current sound stays.
        if (preset.fileName == fileName && preset.readable)
        {
            processor.recallProgram(preset.program);
            sourceChanged();
            return;
        }
    }
}

void PresetActions::save()
{
    const auto source = processor.getPresetSource();
    // Only a user preset is written back to its own file, and without a question. Any other source
    // goes through the dialog.
    if (source.kind == PresetSource::Kind::userFile)
        write(source.file, true);
    else
        chooseSaveAs();
}

juce::File PresetActions::suggestedFileIn(const juce::File& folder) const
{
    // The dialog opens with the current preset's name filled in, when the sound has one.
    const auto source = processor.getPresetSource();
    if (source.kind == PresetSource::Kind::none)
        return folder;
    // Characters a file name cannot hold are removed, so "Dub/Hall" becomes "DubHall". If nothing
    // remains, the dialog opens on the folder alone.
    const auto name = juce::File::createLegalFileName(source.name().trim());
    return name.isEmpty() ? folder : folder.getChildFile(name + PresetManager::fileExtension);
}

void PresetActions::chooseSaveAs()
{
    showFileDialog({ "Save Preset As...", suggestedFileIn(PresetManager::getPresetsDirectory()), kPresetPattern,
                     kSaveFlags },
                   [self = juce::WeakReference<PresetActions>(this)](const juce::File& chosen) {
                       if (self != nullptr)
                           self->saveAs(chosen);
                   });
}

void PresetActions::chooseImport()
{
    showFileDialog({ "Import Preset...", PresetManager::getPresetsDirectory(), kPresetPattern, kOpenFlags },
                   [self = juce::WeakReference<PresetActions>(this)](const juce::File& chosen) {
                       if (self != nullptr)
                           self->importFrom(chosen);
                   });
}

void PresetActions::chooseExport()
{
    // The desktop, or the home folder on systems without one.
    auto folder = juce::File::getSpecialLocation(juce::File::userDesktopDirectory);
    if (! folder.isDirectory())
        folder = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    showFileDialog({ "Export Preset...", suggestedFileIn(folder), kPresetPattern, kSaveFlags },
                   [self = juce::WeakReference<PresetActions>(this)](const juce::File& chosen) {
                       if (self != nullptr)
                           self->exportTo(chosen);
                   });
}

void PresetActions::saveAs(const juce::File& chosen)
{
    writeChosen(chosen, true);
}

void PresetActions::exportTo(const juce::File& chosen)
{
    // An export is only a copy: the current preset stays the source and no change is announced.
    writeChosen(chosen, false);
}

void PresetActions::writeChosen(const juce::File& chosen, bool becomesTheSource)
{
    if (chosen == juce::File())
        return;

    // The dialog can only ask about the name as typed; the file written always ends in ".vexil".
    const auto target = chosen.withFileExtension("vexil");
    // If "Pad" is typed and "Pad.vexil" exists, the dialog saw no clash, so the question has to be
    // asked here, on the final name.
    if (! target.existsAsFile())
    {
        write(target, becomesTheSource);
        return;
    }

    // The target and the flag are captured by value, because this method has returned by the time
    // the user answers.
    confirmReplacing(target, [self = juce::WeakReference<PresetActions>(this), target, becomesTheSource] {
        if (self != nullptr)
            self->write(target, becomesTheSource);
    });
}

void PresetActions::confirmReplacing(const juce::File& target, std::function<void()> replace)
{
    const auto question = juce::MessageBoxOptions()
                              .withIconType(juce::MessageBoxIconType::QuestionIcon)
                              .withTitle("Replace preset file?")
                              .withMessage(target.getFileName().quoted() + " already exists in "
                                           + target.getParentDirectory().getFullPathName().quoted()
                                           + ". Do you want to replace it?")
                              .withButton("Replace")
                              .withButton("Cancel")
                              .withAssociatedComponent(&dialogOwner);
    showMessageBox(question, [replace = std::move(replace)](int result) {
        // The first button, "Replace", answers 1. Any other result leaves the file alone.
        if (result == 1)
            replace();
    });
}

bool PresetActions::write(const juce::File& target, bool becomesTheSource)
{
    // The preset is named after its file: writing to "Pad.vexil" stores it as "Pad", whatever it
    // was called before.
    const auto record = PresetManager::captureCurrent(target.getFileNameWithoutExtension(), processor);
    const auto result = PresetManager::writeToFile(record, target);
    if (result.failed())
    {
        // Whatever was on disk stays as it was (the write goes through a temporary file), and so
        // does the modified state: nothing was saved.
        reportFailedWrite(target, becomesTheSource ? "Preset not saved" : "Preset not exported", result);
        return false;
    }

    if (becomesTheSource)
    {
        // Reached only after a successful write. The source is set before the announcement, so a
        // listener that asks for it gets the new one.
        processor.setPresetSource(PresetSource::userFile(target));
        sourceChanged();
    }
    return true;
}

void PresetActions::reportFailedWrite(const juce::File& target, const juce::String& title, const juce::Result& result)
{
    showMessageBox(juce::MessageBoxOptions()
                       .withIconType(juce::MessageBoxIconType::WarningIcon)
                       .withTitle(title)
                       .withMessage("Could not write " + target.getFullPathName().quoted() + ":\n" + result.getErrorMessage())
                       .withButton("OK")
                       .withAssociatedComponent(&dialogOwner),
                   [](int) {});
}

void PresetActions::importFrom(const juce::File& chosen)
{
    vexildelay::PresetData record;
    // The file is read into a local record, so one that cannot be loaded leaves the current sound
    // untouched.
    if (! PresetManager::loadFromFile(chosen, record))
    {
        // An empty File comes from a cancelled dialog and needs no message.
        if (chosen != juce::File())
            showMessageBox(juce::MessageBoxOptions()
                               .withIconType(juce::MessageBoxIconType::WarningIcon)
                               .withTitle("Preset not imported")
                               .withMessage(chosen.getFileName().quoted() + " is not a Vexil Delay preset.")
                               .withButton("OK")
                               .withAssociatedComponent(&dialogOwner),
                           [](int) {});
        return;
    }

    const auto folder = PresetManager::getPresetsDirectory();
    if (chosen.getParentDirectory() == folder)
    {
        importInto(record, chosen, false);   // a user preset already
        return;
    }

    const auto target = folder.getChildFile(chosen.getFileNameWithoutExtension() + PresetManager::fileExtension);
    if (! target.exists())
    {
        importInto(record, target, true);
        return;
    }

    // A preset of that name already there is kept when it holds the same sound, and otherwise
    // replaced only if the user says so.
    vexildelay::PresetData existing;
    // Only the plain values are compared, so two presets that differ in name alone count as the
    // same sound. If the existing file cannot be read, the comparison is skipped and the user is
    // asked.
    if (PresetManager::loadFromFile(target, existing)
        && vexildelay::toPresetValues(existing).plain == vexildelay::toPresetValues(record).plain)
    {
        importInto(record, target, false);
        return;
    }
    // The record is copied into the callback, since the local one is gone when the answer comes.
    confirmReplacing(target, [self = juce::WeakReference<PresetActions>(this), record, target] {
        if (self != nullptr)
            self->importInto(record, target, true);
    });
}

void PresetActions::importInto(const vexildelay::PresetData& record, const juce::File& target, bool writeTarget)
{
    if (writeTarget)
    {
        // Writing comes before applying, so a failed write leaves both the current sound and its
        // source as they were.
        if (const auto result = PresetManager::writeToFile(record, target); result.failed())
        {
            reportFailedWrite(target, "Preset not imported", result);
            return;
        }
    }

    // The sound is applied first, then its source is set, and the announcement comes last, so
    // listeners find both in place.
    PresetManager::applyPreset(record, processor);
    processor.setPresetSource(PresetSource::userFile(target));
    sourceChanged();
}

void PresetActions::sourceChanged()
{
    // The callback is optional, and calling an empty std::function would throw.
    if (onSourceChanged)
        onSourceChanged();
}
