/*
 * Follows preset records between memory, the processor's parameters and JSON files, then recalls
 * them by number. Applying and capturing are checked through the parameters, saving and loading
 * through the bytes and records. The file tests share the real presets folder, which the fixture
 * empties before and after each of them. A user file can be recalled only once a scan has read it,
 * so the recall tests either ask for a rescan first or keep recalling until a deadline.
 */
#include <set>

#include "PresetTestUtils.h"

using namespace vexiltest;
using vexildelay::EnginePresetData;
using vexildelay::PresetData;
using vexildelay::PresetManager;

namespace
{
// Each call gives a new instance at its parameter defaults, such as 0.35 for a_time, which several
// tests use as proof that nothing was written.
std::unique_ptr<VexilAudioProcessor> makeProcessor()
{
    return std::make_unique<VexilAudioProcessor>(); // about 54 MiB: never on the stack
}

// Collects which parameters were written with host notification, in order.
struct ParameterWriteLog : juce::AudioProcessorListener
{
    // Repeats are kept as well, so comparing the whole vector shows a missing, an extra or a
    // doubled write.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override { indices.push_back(index); }
    // Pure virtual in the listener, so it needs a body even though the log has no use for it.
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    std::vector<int> indices;
};

// Captured floats come back on the parameter's step, which can sit an ulp away from the float
// written in the record.
void expectCapturedEqual(const PresetData& expected, const PresetData& captured)
{
    // Only the numbers are compared, in the order of plain; names and other texts need their own
    // checks. The tolerance is far below the finest step the cases here show, 0.001, so a value on
    // the wrong step still fails.
    const auto e = vexildelay::toPresetValues(expected).plain;
    const auto c = vexildelay::toPresetValues(captured).plain;
    for (size_t i = 0; i < e.size(); ++i)
        EXPECT_NEAR(c[i], e[i], 1.0e-6f) << "write " << i;
}
} // namespace

// --- capture and apply -----------------------------------------------------------------------

TEST(PresetApply, CaptureAfterApplyGivesTheRecordBackWithTheCapturesTexts)
{
    auto processor = makeProcessor();
    const auto preset = distinctivePreset();
    PresetManager::applyPreset(preset, *processor);

    const auto captured = PresetManager::captureCurrent("Snapshot", *processor);
    // Texts are not parameters, so the record's own cannot come back: the name is the argument,
    // the author is a fixed text, and the description "every field moved" is gone.
    EXPECT_EQ(captured.name, "Snapshot");
    EXPECT_EQ(captured.author, "Quelt Effects");
    EXPECT_EQ(captured.description, "");
    expectCapturedEqual(preset, captured);
}

TEST(PresetApply, OutOfRangeAndBetweenStepValuesLandClampedAndOnTheStep)
{
    struct Case
    {
        const char* id;
        std::function<void(PresetData&)> set;
        float expected; // plain value of the parameter afterwards
    };
    // Each row moves one field. Numbers beyond the range stop at its end (1.7 gives 1, algo 12
    // gives 8, master level 3.5 gives 2); those inside it go to the nearest step, 0.001 for the
    // slot values (0.12345 gives 0.123, 2/3 gives 0.667) and 0.01 for the master level (1.234
    // gives 1.23).
    const Case cases[] = {
        { "a_time", [](PresetData& p) { p.engineA.time = 1.7f; }, 1.0f },
        { "a_time", [](PresetData& p) { p.engineA.time = -3.0f; }, 0.0f },
        { "a_time", [](PresetData& p) { p.engineA.time = 0.12345f; }, 0.123f },
        { "b_feedback", [](PresetData& p) { p.engineB.feedback = 0.4567f; }, 0.457f },
        { "b_output", [](PresetData& p) { p.engineB.output = 2.0f / 3.0f; }, 0.667f },
        { "a_algo", [](PresetData& p) { p.engineA.algo = 12; }, 8.0f },
        { "a_algo", [](PresetData& p) { p.engineA.algo = -1; }, 0.0f },
        { "b_subdiv", [](PresetData& p) { p.engineB.subdiv = 42; }, 9.0f },
        { "a_oct_mode", [](PresetData& p) { p.engineA.octMode = 5; }, 1.0f },
        { "routing", [](PresetData& p) { p.routing = 7; }, 1.0f },
        { "routing", [](PresetData& p) { p.routing = -7; }, 0.0f },
        { "master_level", [](PresetData& p) { p.masterLevel = 3.5f; }, 2.0f },
        { "master_level", [](PresetData& p) { p.masterLevel = 1.234f; }, 1.23f },
        { "spillover", [](PresetData& p) { p.spillover = false; }, 0.0f },
    };

    auto processor = makeProcessor(); // every apply writes all 69 parameters, so one serves all cases
    for (const auto& c : cases)
    {
        // A fresh record for each case, so an out-of-range value from an earlier row cannot carry
        // over.
        PresetData preset;
        c.set(preset);
        PresetManager::applyPreset(preset, *processor);
        // Several rows share an id, so the message adds the expected value to tell them apart.
        EXPECT_NEAR(processor->getParameterValue(c.id), c.expected, 1.0e-6f) << c.id << " " << c.expected;
    }
}

TEST(PresetApply, WritesTheSixtyNineSoundParametersWithHostNotificationAndNothingElse)
{
    auto processor = makeProcessor();
    // These four are not part of a preset. They are set before the listener is attached, so the
    // log holds only what applyPreset sends, and they are read again at the end to show they kept
    // their values.
    processor->setParameterValue("spill_fade_in", 300.0f);
    processor->setParameterValue("spill_tail_ms", 4000.0f);
    processor->setParameterValue("midi_channel", 9.0f);
    processor->setParameterValue("master_bypass", 1.0f);

    ParameterWriteLog log;
    processor->addListener(&log);
    PresetManager::applyPreset(distinctivePreset(), *processor);
    // The log is destroyed before the processor, being declared after it, so it must be detached
    // or the processor would keep a dangling pointer.
    processor->removeListener(&log);

    std::vector<int> expected;
    for (int i = 0; i < 64; ++i)
        expected.push_back(i);
    // These are the processor's parameter indices, not positions in plain: 66 to 69 are skipped,
    // which leaves 64 + 5 = 69 writes.
    expected.insert(expected.end(), { 64, 65, 70, 71, 72 }); // routing, spillover, master_level, a_sync, b_sync
    EXPECT_EQ(log.indices, expected);

    EXPECT_EQ(processor->getParameterValue("spill_fade_in"), 300.0f);
    EXPECT_EQ(processor->getParameterValue("spill_tail_ms"), 4000.0f);
    EXPECT_EQ(processor->getParameterValue("midi_channel"), 9.0f);
    EXPECT_EQ(processor->getParameterValue("master_bypass"), 1.0f);
}

TEST(PresetApply, NonFiniteValuesInARecordNeverReachAParameter)
{
    auto processor = makeProcessor();
    auto preset = distinctivePreset();
    // NaN compares false with everything, so a plain range check by comparison does not catch it.
    preset.engineA.time = std::numeric_limits<float>::quiet_NaN();
    preset.masterLevel = std::numeric_limits<float>::infinity();
    PresetManager::applyPreset(preset, *processor);
    EXPECT_FLOAT_EQ(processor->getParameterValue("a_time"), 0.35f) << "left as it was";
    // Clamping alone would turn infinity into the maximum, 2.0, as it does with 3.5 above. Reading
    // 1.0 shows that the write was left out altogether.
    EXPECT_FLOAT_EQ(processor->getParameterValue("master_level"), 1.0f);
    EXPECT_FLOAT_EQ(processor->getParameterValue("a_feedback"), 0.777f) << "the rest applied";
}

// --- files --------------------------------------------------------------------------------------

TEST_F(PresetFolderTest, PresetsDirectoryIsCreatedUnderTheUserApplicationDataFolder)
{
    const auto appData = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
    // Has to stay an ASSERT and come before the recursive delete: if the data folder lies outside
    // the home folder, the test stops with nothing removed.
    ASSERT_TRUE(appData.isAChildOf(juce::File("~"))) << "the tests run in a private home";
    appData.getChildFile("Quelt Effects").deleteRecursively();

    // SetUp had already created the folder, hence the delete above: this call must build the whole
    // path again. It is the same path as the fixture's folder, so TearDown still finds it.
    const auto dir = PresetManager::getPresetsDirectory();
    EXPECT_TRUE(dir.isDirectory());
    EXPECT_EQ(dir, appData.getChildFile("Quelt Effects").getChildFile("Vexil Delay").getChildFile("Presets"));
}

TEST_F(PresetFolderTest, SavedFileIsExactlyTheJsonInUtf8WithoutAByteOrderMarkAndLoadsBack)
{
    auto preset = distinctivePreset();
    // The accented letter takes two bytes in UTF-8, so a save in a one-byte encoding would not
    // match. The file name stays plain ASCII to keep the file system out of the question.
    preset.name = juce::String::fromUTF8("Caf\xc3\xa9 Echo");
    const auto file = folder.getChildFile("Cafe Echo.vexil");
    ASSERT_TRUE(PresetManager::saveToFile(preset, file));

    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    EXPECT_EQ(bytes.toString(), PresetManager::serializeToJson(preset));
    // A byte-order mark in UTF-8 starts with 0xef. The cast matters where char is signed: there
    // the byte would read as -17 and never equal 239, and the check would pass whatever the file
    // held.
    EXPECT_NE((unsigned char) bytes[0], 0xef) << "no byte-order mark";

    PresetData loaded;
    ASSERT_TRUE(PresetManager::loadFromFile(file, loaded));
    expectSameRecord(preset, loaded);
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1) << "no temporary file left";
}

TEST_F(PresetFolderTest, SavingReplacesTheWholeFile)
{
    const auto file = folder.getChildFile("Reused.vexil");
    PresetData longer;
    // 19 characters 200 times make 3800, so a save that wrote over the old file without cutting it
    // would leave a long tail behind the short record.
    longer.description = juce::String::repeatedString("a long description ", 200);
    ASSERT_TRUE(PresetManager::saveToFile(longer, file));

    PresetData shorter;
    shorter.name = "short";
    ASSERT_TRUE(PresetManager::saveToFile(shorter, file));
    EXPECT_EQ(file.loadFileAsString(), PresetManager::serializeToJson(shorter));
}

TEST_F(PresetFolderTest, FailedSavesReportFalseAndLeaveWhatWasThere)
{
    // A folder where the file should go cannot be replaced by it.
    const auto occupied = folder.getChildFile("Occupied.vexil");
    ASSERT_TRUE(occupied.createDirectory());
    // The folder is given content so that the test can tell a refused save from one that removed
    // the folder first.
    occupied.getChildFile("inside.txt").replaceWithText("keep me");
    EXPECT_FALSE(PresetManager::saveToFile(distinctivePreset(), occupied));
    EXPECT_EQ(occupied.getChildFile("inside.txt").loadFileAsString(), "keep me");

    // Saving does not create missing parent folders.
    EXPECT_FALSE(PresetManager::saveToFile(distinctivePreset(), folder.getChildFile("no/such/folder/x.vexil")));

    // The only entry left is the folder that was there before.
    EXPECT_EQ(folder.findChildFiles(juce::File::findFilesAndDirectories, false), juce::Array<juce::File>({ occupied }));
}

TEST_F(PresetFolderTest, LoadingRefusesWhatIsNotAPresetFileAndLeavesTheRecordAlone)
{
    // Valid JSON, but its top level is an array and not an object.
    writeFile("array.vexil", "[1, 2, 3]");
    writeFile("garbage.vexil", "not json at all");
    writeFile("empty.vexil", "");
    folder.getChildFile("folder.vexil").createDirectory();
    const auto huge = folder.getChildFile("huge.vexil");
    {
        // Well-formed JSON with a name of 9 MiB, so its size is what sets it apart from a file
        // that loads. The inner scope closes the stream, which puts everything on disk before the
        // load.
        juce::FileOutputStream out(huge);
        out << "{\"name\": \"";
        out.writeRepeatedByte('x', 9 * 1024 * 1024);
        out << "\"}";
    }

    const auto before = distinctivePreset();
    for (const char* name : { "missing.vexil", "array.vexil", "garbage.vexil", "empty.vexil", "folder.vexil", "huge.vexil" })
    {
        // A new copy for each file, so a record changed by one failed load is reported for that
        // file alone.
        auto record = before;
        EXPECT_FALSE(PresetManager::loadFromFile(folder.getChildFile(name), record)) << name;
        expectSameRecord(before, record);
    }
}

TEST_F(PresetFolderTest, LoadingAcceptsATextEditorsByteOrderMark)
{
    const auto file = folder.getChildFile("bom.vexil");
    // 23 is the 3 bytes of the mark plus the 20 of the JSON text. The stream is a temporary, so it
    // is flushed and closed at the end of this statement, before the load opens the file.
    juce::FileOutputStream(file).write("\xef\xbb\xbf{\"name\": \"With BOM\"}", 23);
    PresetData record;
    ASSERT_TRUE(PresetManager::loadFromFile(file, record));
    EXPECT_EQ(record.name, "With BOM");
}

TEST_F(PresetFolderTest, AFileLackingEngineBGivesSlotBTheRecordDefaults)
{
    auto processor = makeProcessor();
    PresetManager::applyPreset(distinctivePreset(), *processor); // slot B far from the defaults

    const auto file = writeFile("No B.vexil", "{\"name\": \"No B\", \"engineA\": {\"algo\": 4}}");
    PresetData loaded; // callers always start from a fresh record
    ASSERT_TRUE(PresetManager::loadFromFile(file, loaded));
    PresetManager::applyPreset(loaded, *processor);

    const auto defaults = vexildelay::toSlotValues(EnginePresetData {});
    // toSlotValues and kSlotSuffixes share one order, so p picks a value and the parameter it
    // belongs to. Tempo sync is not among these and is checked separately below.
    for (int p = 0; p < vexildelay::ParamIds::kNumSlotParams; ++p)
    {
        const auto id = juce::String("b_") + vexildelay::ParamIds::kSlotSuffixes[p];
        EXPECT_NEAR(processor->getParameterValue(id), defaults[(size_t) p], 1.0e-6f) << id;
    }
    EXPECT_EQ(processor->getParameterValue("a_algo"), 4.0f);
    EXPECT_FLOAT_EQ(processor->getParameterValue("b_time"), 0.3f) << "the record default, not the parameter's 0.35";
    // distinctivePreset had switched sync on for slot A, so 0 means that the load and apply turned
    // it off.
    EXPECT_EQ(processor->getParameterValue("a_sync"), 0.0f) << "no sync key: a file from before tempo sync, unsynced";
}

// --- factory presets and recall by number ----------------------------------------------------

TEST(FactoryPresets, FiveNamedSoundsInOrder)
{
    const auto& factory = PresetManager::getFactoryPresets();
    // An ASSERT, because the loop below indexes names by the factory list's size.
    ASSERT_EQ(factory.size(), 5u);
    const char* names[] = { "Clean Digital Echo", "Warm Vintage Tape", "Analog BBD Warmth", "Granular Cloud",
                            "Parallel Stereo Dual" };
    for (size_t i = 0; i < factory.size(); ++i)
    {
        EXPECT_EQ(factory[i].name, names[i]);
        EXPECT_EQ(factory[i].author, "Quelt Effects");
        EXPECT_TRUE(factory[i].description.isNotEmpty());
    }
    EXPECT_EQ(factory[1].description, "Dual-head Space Echo emulation with wow and flutter");
    for (const auto& preset : factory)
        EXPECT_FALSE(preset.engineA.sync || preset.engineB.sync) << preset.name << " plays at its own time";
    // Compares addresses: a second call must return the same vector, not an equal copy.
    EXPECT_EQ(&factory, &PresetManager::getFactoryPresets()) << "built once";
}

TEST_F(PresetFolderTest, RecallByNumberGoesThroughFactoryPresetsThenUserFilesByName)
{
    auto processor = makeProcessor();

    struct Expect { const char* id; float value; };
    // Recalls one preset and checks only the parameters named. The processor is shared by all the
    // calls, so each recall also has to overwrite what the one before it left.
    const auto check = [&processor](int index, std::initializer_list<Expect> expected) {
        processor->loadPresetByIndex(index);
        for (const auto& e : expected)
            EXPECT_NEAR(processor->getParameterValue(e.id), e.value, 1.0e-6f) << "preset " << index << " " << e.id;
    };

    check(0, { { "a_algo", 0 }, { "a_time", 0.35f }, { "a_feedback", 0.45f }, { "b_enable", 0 } });
    check(1, { { "a_algo", 3 }, { "a_time", 0.4f }, { "a_subdiv_b", 3 }, { "a_wet", 0.55f }, { "b_enable", 0 } });
    check(2, { { "a_algo", 1 }, { "a_feedback", 0.55f }, { "b_enable", 0 } });
    check(3, { { "a_algo", 4 }, { "a_density", 0.75f }, { "a_wet", 0.6f }, { "b_enable", 0 } });
    check(4, { { "routing", 0 }, { "a_algo", 2 }, { "a_pan", 0.15f }, { "b_enable", 1 }, { "b_algo", 1 },
               { "b_subdiv", 3 }, { "b_pan", 0.85f }, { "b_feedback", 0.5f } });

    // Two user files, numbered by their names, whichever was written first.
    PresetData first, second;
    first.engineA.time = 0.111f;
    second.engineA.time = 0.222f;
    // Written in reverse order: numbering by time of writing would put 0.222 at 5, while numbering
    // by name puts First.vexil there.
    ASSERT_TRUE(PresetManager::saveToFile(second, folder.getChildFile("Second.vexil")));
    ASSERT_TRUE(PresetManager::saveToFile(first, folder.getChildFile("First.vexil")));
    ASSERT_TRUE(processor->rescanUserPresets());
    // The record left engine B alone, so b_time 0.3 is the record default; a user preset writes
    // slot B too, and does not leave it as preset 4 set it.
    check(5, { { "a_time", 0.111f }, { "b_time", 0.3f }, { "b_enable", 1 } });
    check(6, { { "a_time", 0.222f } });

    // With two user files the numbers end at 6, so 7 is the first one past the end. The smallest
    // int is included because taking the five factory presets off it would overflow.
    for (int index : { 7, -1, 127, 128, 100000, std::numeric_limits<int>::min() })
    {
        const auto before = allNormalised(*processor);
        processor->loadPresetByIndex(index);
        EXPECT_EQ(allNormalised(*processor), before) << index;
    }
}

TEST_F(PresetFolderTest, UnreadableUserFilesKeepTheirNumberAndRecallNothing)
{
    writeFile("broken.vexil", "{\"engineA\": ");
    writeFile("good.vexil", "{\"engineA\": {\"time\": 0.9}}");
    writeFile("ignored.txt", "{\"engineA\": {\"time\": 0.1}}");
    folder.getChildFile("sub.vexil").createDirectory();
    auto processor = makeProcessor();
    ASSERT_TRUE(processor->rescanUserPresets());

    // The expected order is taken from the folder's own listing, so the test need not assume which
    // of the two files comes first.
    const auto listed = folder.findChildFiles(juce::File::findFiles, false, "*.vexil");
    ASSERT_EQ(listed.size(), 2);
    for (int k = 0; k < 2; ++k)
    {
        // Set again before each recall: 0.5 means nothing was recalled, and a 0.9 left from the
        // earlier round cannot pass for a new one.
        processor->setParameterValue("a_time", 0.5f);
        processor->loadPresetByIndex(5 + k);
        const float expected = listed[k].getFileName() == "good.vexil" ? 0.9f : 0.5f;
        EXPECT_FLOAT_EQ(processor->getParameterValue("a_time"), expected) << listed[k].getFileName();
    }
    processor->setParameterValue("a_time", 0.5f);
    processor->loadPresetByIndex(7);
    EXPECT_FLOAT_EQ(processor->getParameterValue("a_time"), 0.5f) << "neither the .txt file nor the folder counts";
}

TEST_F(PresetFolderTest, APresetSavedThroughTheManagerBecomesRecallableWithoutBeingAskedEvenWhenRewritten)
{
    auto processor = makeProcessor();
    const auto file = folder.getChildFile("Mine.vexil");

    // Same length of text each time, written within the same second: the save itself asks the
    // library's thread for a scan, which the listing alone might not call for.
    for (float time : { 0.411f, 0.522f, 0.633f })
    {
        PresetData preset;
        preset.engineB.time = time;
        ASSERT_TRUE(PresetManager::saveToFile(preset, file));
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        // Until the scan is through, number 5 gives nothing in the first round and the previous
        // round's time in the later ones, so the recall is repeated. The short sleep leaves the
        // library's thread time to work.
        while (processor->getParameterValue("b_time") != time && juce::Time::getMillisecondCounter() < deadline)
        {
            juce::Thread::sleep(2);
            processor->loadPresetByIndex(5);
        }
        EXPECT_FLOAT_EQ(processor->getParameterValue("b_time"), time);
    }
}

TEST_F(PresetFolderTest, FilesCopiedInByHandArePickedUpByARescan)
{
    auto processor = makeProcessor();
    processor->loadPresetByIndex(5);
    EXPECT_FLOAT_EQ(processor->getParameterValue("a_time"), 0.35f) << "empty folder: nothing to recall";

    // Written straight to the folder and not through saveToFile, so no save asks for a scan and
    // the test calls for one itself.
    writeFile("Copied.vexil", "{\"engineA\": {\"time\": 0.8}}");
    processor->rescanUserPresets();
    processor->loadPresetByIndex(5);
    EXPECT_FLOAT_EQ(processor->getParameterValue("a_time"), 0.8f);

    ASSERT_TRUE(folder.getChildFile("Copied.vexil").deleteFile());
    processor->rescanUserPresets();
    // Moves the parameter off the 0.8 already recalled; otherwise a library still holding the
    // deleted preset would look the same as one that forgot it.
    processor->setParameterValue("a_time", 0.5f);
    processor->loadPresetByIndex(5);
    EXPECT_FLOAT_EQ(processor->getParameterValue("a_time"), 0.5f) << "a removed file is forgotten";
}

TEST_F(PresetFolderTest, TheBackgroundScanFindsNewFilesWithoutBeingAsked)
{
    auto processor = makeProcessor();
    // Neither saveToFile nor rescanUserPresets is called in this test, which leaves the library's
    // own scanning as the way in.
    writeFile("Dropped.vexil", "{\"engineA\": {\"time\": 0.8}}");

    // The scan runs every two seconds; allow plenty of slack on a loaded machine.
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    // Ends at the first recall that brings 0.8, so the full 30 seconds, some fifteen scan periods,
    // pass only when the file is never found; the check after the loop then fails.
    while (processor->getParameterValue("a_time") != 0.8f && juce::Time::getMillisecondCounter() < deadline)
    {
        juce::Thread::sleep(50);
        processor->loadPresetByIndex(5);
    }
    EXPECT_FLOAT_EQ(processor->getParameterValue("a_time"), 0.8f);
}
