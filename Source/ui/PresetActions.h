#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "presets/PresetLibrary.h"

class VexilAudioProcessor;

// What the preset bar's buttons do: recall a factory preset, save, save as, import and export,
// with the file dialogs, the question before a file is replaced and the notice when a write
// fails. Each action that changes where the sound comes from records it in the processor.
// Everything here runs on the message thread.
class PresetActions
{
public:
    struct FileRequest
    {
        juce::String title;
        juce::File startFolder;   // or, to suggest a name, a file in the folder to start in
        juce::String pattern;
        int flags = 0;   // juce::FileBrowserComponent flags: the dialog's mode
    };

    // Asks the user for a file and hands it over later; an empty file means cancelled.
    using FileDialog = std::function<void(const FileRequest&, std::function<void(const juce::File&)>)>;
    // Shows a message box and hands over the result: 1 for its first button, 0 for the last.
    using MessageBox = std::function<void(const juce::MessageBoxOptions&, std::function<void(int)>)>;

    // Dialogs are centred on `dialogOwner`.
    PresetActions(VexilAudioProcessor& processor, juce::Component& dialogOwner);
    ~PresetActions();

    // 1-based, as the preset box numbers them; recalling the current preset again reverts it.
    void recallFactoryPreset(int presetId);

    // The user preset of this file name in the presets folder, exactly as the program change that
    // reaches it recalls it. Nothing happens when the folder no longer has it.
    void recallUserPreset(const juce::String& fileName);

    // Writes the sound back to the user file it came from; a factory preset, or a sound from no
    // file, goes to "Save as..." instead.
    void save();

    void chooseSaveAs();
    void chooseImport();
    void chooseExport();

    // The chosen file's name with the extension ".vexil" is the file written, and the question
    // before replacing is asked about that file. An empty file is a cancel.
    void saveAs(const juce::File& chosen);
    void exportTo(const juce::File& chosen);

    // Applies a readable preset file and adds it to the user presets: a file from elsewhere is
    // copied into the presets folder under its name (asking before it replaces a different preset
    // there), and the copy is where the sound comes from. A file that is not a preset changes
    // nothing and says so in a message box.
    void importFrom(const juce::File& chosen);

    // Called after the preset identity changed (a recall, a save to a new file, an import).
    std::function<void()> onSourceChanged;

    // JUCE's file chooser and alert window unless replaced.
    FileDialog showFileDialog;
    MessageBox showMessageBox;

private:
    juce::File suggestedFileIn(const juce::File& folder) const;
    void writeChosen(const juce::File& chosen, bool becomesTheSource);
    bool write(const juce::File& target, bool becomesTheSource);
    void importInto(const vexildelay::PresetData& record, const juce::File& target, bool writeTarget);
    // Asks whether `target` may be replaced, then calls `replace` on "Replace".
    void confirmReplacing(const juce::File& target, std::function<void()> replace);
    void reportFailedWrite(const juce::File& target, const juce::String& title, const juce::Result& result);
    void sourceChanged();

    VexilAudioProcessor& processor;
    juce::Component& dialogOwner;
    juce::SharedResourcePointer<vexildelay::PresetLibrary> presetLibrary;
    std::unique_ptr<juce::FileChooser> fileChooser;   // keeps a running dialog alive

    JUCE_DECLARE_WEAK_REFERENCEABLE(PresetActions)
    JUCE_DECLARE_NON_COPYABLE(PresetActions)
};
