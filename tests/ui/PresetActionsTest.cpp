/*
 * Drives the editor's preset actions, by button clicks or direct calls, and checks the resulting
 * files, processor values and LCD state. The fixture swaps the file dialog and message box for
 * recorders that keep the request and its callback; nothing goes on until chooseFile or answer
 * runs that callback, just as a real dialog waits for the user. A test therefore clicks, looks at
 * what was asked, answers, and then checks the outcome. Both folders are emptied before each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestUtils.h"
#include "presets/PresetManager.h"
#include "ui/CenterPanel.h"
#include "ui/VexilAudioProcessorEditor.h"

using namespace uitest;
using vexildelay::PresetManager;

namespace
{
// The editor's preset actions against an empty presets folder in the test program's private
// home, with the file dialogs and message boxes answered by the test.
class PresetActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both location checks come before the recursive deletes: a failed ASSERT leaves SetUp, so
        // a real user's presets folder is not wiped.
        ASSERT_TRUE(folder.getFullPathName().startsWith(juce::File::getSpecialLocation(
            juce::File::userHomeDirectory).getFullPathName()));
        ASSERT_TRUE(folder.getFullPathName().contains("vexil-ui-home-")) << "not the test program's own home";
        folder.deleteRecursively();
        folder.createDirectory();
        elsewhere.deleteRecursively();
        elsewhere.createDirectory();

        // Records the request and returns at once without calling back. The request is copied,
        // since the reference need not outlive the call.
        actions().showFileDialog = [this](const PresetActions::FileRequest& request,
                                          std::function<void(const juce::File&)> done) {
            fileRequests.push_back(request);
            answerFile = std::move(done);
        };
        actions().showMessageBox = [this](const juce::MessageBoxOptions& options, std::function<void(int)> done) {
            messages.push_back(options);
            answerMessage = std::move(done);
        };
    }
    // The editor goes first, while the processor it refers to and the recorders its callbacks
    // write to still exist. Left to the destructor, the recorders would go before it, as they are
    // declared after it.
    void TearDown() override { editor.reset(); }

    PresetActions& actions() { return editor->getPresetActions(); }
    CenterPanel& centre() { return child<CenterPanel>(*editor, "centre"); }
    bool modified() { return centre().lcdState.presetModified; }
    bool saveLit() { return child<juce::Button>(centre(), "save").getToggleState(); }
    juce::String lcdName() { return centre().lcdState.presetName; }
    void click(const char* id)
    {
        // triggerClick only posts a message, so the click takes effect when the queue is
        // dispatched.
        child<juce::Button>(centre(), id).triggerClick();
        dispatchPendingMessages();
    }
    // A new algorithm for slot A each time, so a second call never lands back on the preset.
    void markModified()
    {
        // Steps through 0 to 8 and wraps: 8 + 1 = 9 becomes 0. An algorithm change shows as
        // modified at once, whereas a knob change has to wait for a timer tick.
        setPlain(*processor, "a_algo", std::fmod(plain(*processor, "a_algo") + 1.0f, 9.0f));
        ASSERT_TRUE(modified());
    }

    // Answers the dialog or message box the editor opened last.
    void chooseFile(const juce::File& file)
    {
        ASSERT_TRUE(answerFile != nullptr) << "no file dialog is open";
        // The callback is taken out and the member cleared before it runs, because it may open
        // another dialog that stores a new callback. Clearing also makes a second answer to the
        // same dialog fail the ASSERT.
        auto done = std::move(answerFile);
        answerFile = nullptr;
        done(file);
    }
    // For the replace question, 1 is "Replace" and 0 is "Cancel". A box that only reports
    // something is closed with 0.
    void answer(int result)
    {
        ASSERT_TRUE(answerMessage != nullptr) << "no message box is open";
        auto done = std::move(answerMessage);
        answerMessage = nullptr;
        done(result);
    }

    static juce::String nameIn(const juce::File& file)
    {
        vexildelay::PresetData record;
        // The placeholder makes a missing or damaged file fail a name comparison with a readable
        // message.
        return PresetManager::loadFromFile(file, record) ? record.name : juce::String("(unreadable)");
    }
    static float feedbackIn(const juce::File& file)
    {
        vexildelay::PresetData record;
        // -1 lies outside the feedback range of 0 to 1, so an unreadable file cannot match an
        // expected value.
        return PresetManager::loadFromFile(file, record) ? record.engineA.feedback : -1.0f;
    }
    static juce::Array<juce::File> filesIn(const juce::File& dir)
    {
        // Lists subfolders too but does not look inside them, so counts include any stray item
        // left in the folder.
        return dir.findChildFiles(juce::File::findFilesAndDirectories, false, "*");
    }

    juce::File folder = PresetManager::getPresetsDirectory();
    juce::File elsewhere = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("Chosen");
    // The processor has to be declared before the editor, whose constructor takes it and its
    // parameter tree.
    std::unique_ptr<VexilAudioProcessor> processor = makeProcessor();
    std::unique_ptr<VexilAudioProcessorEditor> editor =
        std::make_unique<VexilAudioProcessorEditor>(*processor, processor->apvts);

    std::vector<PresetActions::FileRequest> fileRequests;
    std::function<void(const juce::File&)> answerFile;
    std::vector<juce::MessageBoxOptions> messages;
    std::function<void(int)> answerMessage;
};
} // namespace

TEST_F(PresetActionsTest, ChoosersOpenWithTheirTitleModePatternAndStartFolder)
{
    using Flags = juce::FileBrowserComponent;
    struct Case
    {
        const char* button;
        const char* title;
        bool saveMode;
        juce::File startFolder;
    };
    // A new sound from no preset, so no name to suggest; this home has no desktop folder.
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    // Export prefers the desktop folder if there is one, so the expected start at home holds only
    // without it. The test that creates a desktop removes it again at its end.
    ASSERT_FALSE(juce::File::getSpecialLocation(juce::File::userDesktopDirectory).isDirectory());
    const Case cases[] = {
        { "saveAs", "Save Preset As...", true, folder },
        { "import", "Import Preset...", false, folder },
        { "export", "Export Preset...", true, home },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        click(c.button);
        ASSERT_FALSE(fileRequests.empty());
        const auto& request = fileRequests.back();
        EXPECT_EQ(request.title, c.title);
        EXPECT_EQ(request.pattern, "*.vexil");
        EXPECT_EQ(request.startFolder, c.startFolder) << request.startFolder.getFullPathName();
        // Save and open mode are separate bits; checking both shows that exactly one is set.
        EXPECT_EQ((request.flags & Flags::saveMode) != 0, c.saveMode);
        EXPECT_EQ((request.flags & Flags::openMode) != 0, ! c.saveMode);
        EXPECT_NE(request.flags & Flags::canSelectFiles, 0);
        EXPECT_EQ(request.flags & Flags::canSelectDirectories, 0);
        // The question about replacing a file is the editor's own, about the file it writes.
        EXPECT_EQ(request.flags & Flags::warnAboutOverwriting, 0);

        // Cancelling hands over no file and changes nothing.
        chooseFile(juce::File());
        EXPECT_TRUE(filesIn(elsewhere).isEmpty());
        EXPECT_TRUE(filesIn(folder).isEmpty());
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(PresetActionsTest, SaveAsWritesTheChosenNameAsAVexilFileThatBecomesTheSource)
{
    markModified();
    click("saveAs");
    // The typed extension is replaced, not added to: "My Echo.txt" is written as "My Echo.vexil",
    // and the part before the extension becomes the preset's name.
    chooseFile(elsewhere.getChildFile("My Echo.txt"));

    EXPECT_EQ(nameIn(elsewhere.getChildFile("My Echo.vexil")), "My Echo");
    EXPECT_FALSE(elsewhere.getChildFile("My Echo.txt").exists());
    EXPECT_FALSE(modified());
    EXPECT_FALSE(saveLit());
    EXPECT_EQ(lcdName(), "My Echo");
    // The file lies outside the presets folder and shows as P00, unlike the imported preset
    // further down, which is listed and gets P06.
    EXPECT_EQ(centre().lcdState.presetNumber, "P00");
    EXPECT_TRUE(messages.empty());
}

TEST_F(PresetActionsTest, SaveWritesBackToTheUserFileTheSoundCameFrom)
{
    // Saved as a user preset, changed, saved: that file gets the change, nothing else is written
    // and no dialog opens.
    actions().recallFactoryPreset(3);
    actions().saveAs(folder.getChildFile("Mine"));
    const auto mine = folder.getChildFile("Mine.vexil");
    ASSERT_TRUE(mine.existsAsFile());
    setPlain(*processor, "a_feedback", 0.8f);
    // The click has to wait until the editor has noticed the change, since the modified state is
    // checked from here on.
    ASSERT_TRUE(pumpUntil([this] { return modified(); }, 5000)) << "a knob change shows within a timer tick";

    click("save");
    EXPECT_TRUE(fileRequests.empty());
    EXPECT_FLOAT_EQ(feedbackIn(mine), 0.8f);
    EXPECT_EQ(nameIn(mine), "Mine");
    EXPECT_FALSE(modified());
    EXPECT_FALSE(saveLit());
    // One file in the folder shows that the save went over "Mine.vexil" and made no second file.
    EXPECT_EQ(filesIn(folder).size(), 1);
    EXPECT_TRUE(filesIn(elsewhere).isEmpty());
}

TEST_F(PresetActionsTest, SaveOnAFactoryPresetOrNoPresetActsAsSaveAs)
{
    struct Case
    {
        const char* what;
        int factoryId;   // 0: no preset
    };
    for (const Case c : { Case { "factory preset", 3 }, Case { "no preset", 0 } })
    {
        SCOPED_TRACE(c.what);
        if (c.factoryId != 0)
            actions().recallFactoryPreset(c.factoryId);
        markModified();
        // Drops the requests of the previous round, so the count below is for this click alone.
        fileRequests.clear();

        click("save");
        ASSERT_EQ(fileRequests.size(), 1u);
        EXPECT_EQ(fileRequests[0].title, "Save Preset As...");
        EXPECT_TRUE(filesIn(folder).isEmpty()) << "nothing written before a file is chosen";
        EXPECT_TRUE(modified());

        const auto chosen = folder.getChildFile(juce::String("Take ") + c.what);
        chooseFile(chosen);
        // The chosen name has no extension, so its whole file name, such as "Take factory preset",
        // is the preset name expected in the file.
        EXPECT_EQ(nameIn(chosen.withFileExtension("vexil")), chosen.getFileName());
        EXPECT_FALSE(modified());
        EXPECT_EQ(lcdName(), chosen.getFileName());
        // Undoes this round for the next one: the folder must be empty again, and the second case
        // needs a sound that comes from no preset.
        chosen.withFileExtension("vexil").deleteFile();
        processor->setPresetSource({});
    }
}

TEST_F(PresetActionsTest, TheReplaceQuestionIsAboutTheFileActuallyWritten)
{
    const auto existing = elsewhere.getChildFile("My Echo.vexil");
    // The file holds 0.2 while the live sound is at 0.9, so the feedback read back tells whether
    // the file was replaced.
    setPlain(*processor, "a_feedback", 0.2f);
    ASSERT_TRUE(PresetManager::saveToFile(PresetManager::captureCurrent("My Echo", *processor), existing));
    setPlain(*processor, "a_feedback", 0.9f);

    struct Case
    {
        const char* button;
        const char* typed;
    };
    // All four end up at "My Echo.vexil", whether the extension is absent, different or already
    // right. The question must therefore be asked about the final name, not the typed one.
    for (const Case c : { Case { "saveAs", "My Echo" }, Case { "saveAs", "My Echo.txt" }, Case { "export", "My Echo" },
                          Case { "saveAs", "My Echo.vexil" } })
    {
        SCOPED_TRACE(juce::String(c.button) + " " + c.typed);
        click(c.button);
        chooseFile(elsewhere.getChildFile(c.typed));
        ASSERT_EQ(messages.size(), 1u) << "asked before replacing";
        EXPECT_TRUE(messages[0].getMessage().contains("\"My Echo.vexil\"")) << messages[0].getMessage();
        EXPECT_EQ(messages[0].getButtonText(0), "Replace");
        EXPECT_EQ(messages[0].getButtonText(1), "Cancel");
        answer(0);
        EXPECT_FLOAT_EQ(feedbackIn(existing), 0.2f) << "cancel keeps the file";
        // Each round expects exactly one message, so the recorded ones are dropped.
        messages.clear();
    }

    click("saveAs");
    chooseFile(elsewhere.getChildFile("My Echo"));
    answer(1);
    EXPECT_FLOAT_EQ(feedbackIn(existing), 0.9f);
    // Still a single item: replacing leaves neither a second copy nor a temporary file.
    EXPECT_EQ(filesIn(elsewhere).size(), 1);

    // A name nobody uses yet is written without a question.
    messages.clear();
    click("export");
    chooseFile(elsewhere.getChildFile("Fresh"));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(nameIn(elsewhere.getChildFile("Fresh.vexil")), "Fresh");
}

TEST_F(PresetActionsTest, AFailedWriteIsReportedWithTheFileAndReasonAndSavesNothing)
{
    // A "folder" that is a file, and a target that is a folder: both refuse the write.
    const auto notAFolder = elsewhere.getChildFile("blocker");
    // A plain file used as the parent folder makes the path below it impossible to create.
    ASSERT_TRUE(notAFolder.replaceWithText("x"));
    const auto aFolder = elsewhere.getChildFile("Taken.vexil");
    ASSERT_TRUE(aFolder.createDirectory());

    struct Case
    {
        const char* button;
        juce::File chosen;
        const char* title;
        bool answerReplace;
    };
    // The third target is an existing folder. It gets no replace question, only the failure
    // report, so one message is expected in each case.
    const Case cases[] = {
        { "saveAs", notAFolder.getChildFile("My Echo"), "Preset not saved", false },
        { "export", notAFolder.getChildFile("My Echo"), "Preset not exported", false },
        { "saveAs", aFolder, "Preset not saved", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chosen.getFullPathName());
        markModified();
        messages.clear();
        click(c.button);
        chooseFile(c.chosen);

        ASSERT_EQ(messages.size(), 1u) << "the failure is reported";
        // The report names the file that would have been written, with its final extension;
        // "Taken.vexil" stays the same.
        const auto target = c.chosen.withFileExtension("vexil");
        EXPECT_EQ(messages[0].getTitle(), c.title);
        EXPECT_TRUE(messages[0].getMessage().contains(target.getFullPathName())) << messages[0].getMessage();
        // The reason comes after a colon and a line break. Its wording may vary, so only a length
        // of more than 3 characters is required.
        EXPECT_GT(messages[0].getMessage().fromFirstOccurrenceOf(":\n", false, false).trim().length(), 3)
            << "a reason follows: " << messages[0].getMessage();
        EXPECT_EQ(messages[0].getIconType(), juce::MessageBoxIconType::WarningIcon);
        answer(0);
        EXPECT_TRUE(modified()) << "still unsaved";
        EXPECT_TRUE(saveLit());
    }
    // The two items are the ones set up above, "blocker" and "Taken.vexil".
    EXPECT_EQ(filesIn(elsewhere).size(), 2) << "no temporary file left behind";
    EXPECT_TRUE(aFolder.isDirectory());

    // "Save" to a user file whose folder has gone since.
    const auto gone = elsewhere.getChildFile("Gone");
    ASSERT_TRUE(gone.createDirectory());
    // This makes "Lost.vexil" the source of the sound, so the later click on "save" goes straight
    // to that path. With the folder deleted in between, the write must fail rather than create the
    // folder again.
    actions().saveAs(gone.getChildFile("Lost"));
    ASSERT_TRUE(gone.deleteRecursively());
    markModified();
    messages.clear();
    click("save");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].getMessage().contains("does not exist")) << messages[0].getMessage();
    EXPECT_TRUE(modified());
}

TEST_F(PresetActionsTest, ExportWritesTheFileButLeavesTheSourceAndModifiedState)
{
    actions().recallFactoryPreset(2);
    markModified();
    // Unlike saveAs, exporting does not make the file the source, so the LCD keeps the factory
    // preset's name and the change still counts as unsaved.
    actions().exportTo(elsewhere.getChildFile("Live Set"));
    EXPECT_EQ(nameIn(elsewhere.getChildFile("Live Set.vexil")), "Live Set");
    EXPECT_TRUE(modified());
    EXPECT_TRUE(saveLit());
    EXPECT_EQ(lcdName(), "Warm Vintage Tape");
    EXPECT_TRUE(filesIn(folder).isEmpty());
}

TEST_F(PresetActionsTest, ImportAppliesAReadablePresetAndAddsItToTheUserPresets)
{
    setPlain(*processor, "a_feedback", 0.8f);
    setPlain(*processor, "b_algo", 6.0f);
    const auto saved = elsewhere.getChildFile("Bright.vexil");
    actions().exportTo(saved);
    // Kept to show at the end that importing leaves the chosen file's text untouched.
    const auto exported = saved.loadFileAsString();

    // Moves the sound away from the exported one, so the values checked after the import can only
    // come from the file.
    actions().recallFactoryPreset(1);
    markModified();
    const auto a_algo = plain(*processor, "a_algo");

    const auto garbage = elsewhere.getChildFile("Broken.vexil");
    ASSERT_TRUE(garbage.replaceWithText("this is not a preset"));
    // Three ways to be unreadable: wrong content, no such file, and a folder. Each must leave the
    // sound, its name and its modified state alone.
    for (const auto& unreadable : { garbage, elsewhere.getChildFile("Missing.vexil"), elsewhere })
    {
        actions().importFrom(unreadable);
        EXPECT_FLOAT_EQ(plain(*processor, "a_algo"), a_algo) << unreadable.getFullPathName();
        EXPECT_TRUE(modified()) << unreadable.getFullPathName();
        EXPECT_EQ(lcdName(), "Clean Digital Echo") << unreadable.getFullPathName();
        // One line that says what went wrong.
        ASSERT_EQ(messages.size(), 1u) << unreadable.getFullPathName();
        EXPECT_EQ(messages.back().getTitle(), "Preset not imported");
        EXPECT_EQ(messages.back().getMessage(), unreadable.getFileName().quoted() + " is not a Vexil Delay preset.");
        EXPECT_EQ(messages.back().getIconType(), juce::MessageBoxIconType::WarningIcon);
        answer(0);
        messages.clear();
    }
    actions().importFrom(juce::File());   // a cancelled dialog says nothing
    EXPECT_TRUE(messages.empty());
    // A failed import must not leave a copy among the user presets either.
    EXPECT_TRUE(filesIn(folder).isEmpty());

    // From elsewhere, it is copied into the presets folder, and the copy is the user preset the
    // sound comes from; the file chosen stays as it was.
    click("import");
    chooseFile(saved);
    EXPECT_FLOAT_EQ(plain(*processor, "a_feedback"), 0.8f);
    EXPECT_EQ(plain(*processor, "b_algo"), 6.0f);
    EXPECT_FALSE(modified());
    EXPECT_FALSE(saveLit());
    EXPECT_EQ(lcdName(), "Bright");
    const auto copy = folder.getChildFile("Bright.vexil");
    // The source is the copy, not the chosen file, so a later save would write to the presets
    // folder.
    EXPECT_EQ(processor->getPresetSource().file, copy);
    EXPECT_FLOAT_EQ(feedbackIn(copy), 0.8f);
    EXPECT_EQ(saved.loadFileAsString(), exported);
    EXPECT_TRUE(messages.empty());

    // It appears in the list at once, numbered by the program change that reaches it.
    auto& presets = child<juce::ComboBox>(centre(), "presets");
    // The messages are pumped because the list may catch up after the import returns. The same
    // number then appears as item id 6, "06" in the list and P06 on the LCD.
    ASSERT_TRUE(pumpUntil([&] { return presets.getSelectedId() == 6; }, 5000)) << presets.getText();
    EXPECT_EQ(presets.getText(), "06  Bright");
    EXPECT_EQ(centre().lcdState.presetNumber, "P06");
    EXPECT_EQ(lcdName(), "Bright");
}

TEST_F(PresetActionsTest, ImportAsksBeforeReplacingADifferentUserPresetOfTheSameName)
{
    const auto theirs = elsewhere.getChildFile("Wash.vexil");
    const auto ours = folder.getChildFile("Wash.vexil");
    // Two files named "Wash.vexil" with different sounds, 0.3 outside and 0.7 in the presets
    // folder. Exporting leaves the source alone, so neither becomes the current preset yet.
    setPlain(*processor, "a_feedback", 0.3f);
    actions().exportTo(theirs);
    setPlain(*processor, "a_feedback", 0.7f);
    actions().exportTo(ours);
    const auto oursBefore = ours.loadFileAsString();

    // The same sound under that name: nothing to ask, nothing written.
    const auto sameAgain = elsewhere.getChildFile("Sub").getChildFile("Wash.vexil");
    ASSERT_TRUE(sameAgain.getParentDirectory().createDirectory());
    ASSERT_TRUE(ours.copyFileTo(sameAgain));
    messages.clear();
    actions().importFrom(sameAgain);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ours.loadFileAsString(), oursBefore);
    // Nothing is written, yet the user preset already in the folder becomes the source, not the
    // file picked.
    EXPECT_EQ(processor->getPresetSource().file, ours);

    // A different sound: asked, and "Cancel" imports nothing.
    actions().recallFactoryPreset(2);
    actions().importFrom(theirs);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].getMessage().contains("\"Wash.vexil\"")) << messages[0].getMessage();
    answer(0);
    EXPECT_EQ(ours.loadFileAsString(), oursBefore);
    // Recall takes a number from 1 while the source holds an index from 0, so preset 2 is index 1.
    EXPECT_EQ(processor->getPresetSource().factoryIndex, 1);
    EXPECT_FLOAT_EQ(plain(*processor, "a_feedback"), 0.5f) << "still Warm Vintage Tape";

    // "Replace" imports it over ours.
    actions().importFrom(theirs);
    answer(1);
    EXPECT_FLOAT_EQ(feedbackIn(ours), 0.3f);
    EXPECT_FLOAT_EQ(plain(*processor, "a_feedback"), 0.3f);
    EXPECT_EQ(processor->getPresetSource().file, ours);
}

TEST_F(PresetActionsTest, TheSaveDialogsSuggestTheCurrentPresetsNameAndExportStartsOnAnExistingDesktop)
{
    const auto desktop = juce::File::getSpecialLocation(juce::File::userDesktopDirectory);
    // Export starts on the desktop only if that folder exists, so it is created here and removed
    // at the end for the tests that expect none.
    ASSERT_TRUE(desktop.createDirectory());

    // A factory preset, then a user preset: the name of each.
    actions().recallFactoryPreset(2);
    click("saveAs");
    // The start folder carries the suggested file name as its last part, extension included, so
    // the dialog opens in the folder with the name filled in.
    EXPECT_EQ(fileRequests.back().startFolder, folder.getChildFile("Warm Vintage Tape.vexil"));
    // An empty file stands for a cancelled dialog, which leaves the current preset as it is for
    // the next step.
    chooseFile(juce::File());
    const auto mine = folder.getChildFile("My Echo 2.vexil");
    actions().saveAs(mine);
    click("saveAs");
    EXPECT_EQ(fileRequests.back().startFolder, mine);
    chooseFile(juce::File());
    click("export");
    EXPECT_EQ(fileRequests.back().startFolder, desktop.getChildFile("My Echo 2.vexil"));
    chooseFile(juce::File());

    // A sound from no preset: the folder alone.
    processor->setPresetSource({});
    click("saveAs");
    EXPECT_EQ(fileRequests.back().startFolder, folder);
    chooseFile(juce::File());
    desktop.deleteRecursively();
}
