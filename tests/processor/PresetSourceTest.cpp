/*
 * Follows the record of which preset the settings came from, and whether they still match it,
 * through edits, recalls, program changes and saved state. The state is a parameter tree as XML in
 * JUCE's binary wrapping, with the record in a child element named PresetSource. Helpers remove
 * that child, or load the XML straight into the tree, to act as blobs and builds that do not know
 * it. Where the preset's values are known, the modified flag follows a comparison with them, so
 * putting a setting back clears it again.
 */
#include <gtest/gtest.h>

#include "OlderBlobs.h"
#include "ParameterProbes.h"
#include "ProcessorTestUtils.h"
#include "StateBlobCheck.h"
#include "presets/PresetManager.h"

using namespace vexiltest;
using vexildelay::PresetManager;
using vexildelay::PresetSource;
using Kind = vexildelay::PresetSource::Kind;

namespace
{
// The bytes a host would keep in its session; restore() hands such bytes to a processor.
juce::MemoryBlock stateOf(VexilAudioProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation(blob);
    return blob;
}

void restore(VexilAudioProcessor& p, const juce::MemoryBlock& blob)
{
    p.setStateInformation(blob.getData(), (int) blob.getSize());
}


// The blob without the preset source, as builds before it wrote them.
juce::MemoryBlock withoutPresetSource(const juce::MemoryBlock& blob)
{
    // This yields null for data that is not in JUCE's wrapping, so the blob has to come from
    // stateOf() or the like.
    auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int) blob.getSize());
    xml->deleteAllChildElementsWithTagName("PresetSource");
    juce::MemoryBlock old;
    juce::AudioProcessor::copyXmlToBinary(*xml, old);
    return old;
}

// What a build from before the preset source does with a blob: the parameter tree takes the XML
// as it is.
void restoreLikeAnOlderBuild(VexilAudioProcessor& p, const juce::MemoryBlock& blob)
{
    // The fatal assertions need this helper to return void, and they leave only the helper: the
    // calling test carries on.
    ASSERT_TRUE(couldBeOurState(blob.getData(), (int) blob.getSize()));
    const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int) blob.getSize());
    ASSERT_NE(xml, nullptr);
    ASSERT_TRUE(xml->hasTagName(p.apvts.state.getType()));
    // The whole tree is replaced, unknown children included, so the PresetSource element stays in
    // it and is written out again when this tree is saved.
    p.apvts.replaceState(juce::ValueTree::fromXml(*xml));
}


// The values go in before the source is set, because the settings at that moment count as the
// preset's own and later changes are measured against them. The index must be a valid one, as it
// is used directly.
void applyFactory(VexilAudioProcessor& p, int index)
{
    PresetManager::applyPreset(PresetManager::getFactoryPresets()[(size_t) index], p);
    p.setPresetSource(PresetSource::factory(index));
}
} // namespace

// Without a preset there is still something to compare with: the values the processor started on.
TEST(PresetSource, AFreshProcessorHasNoPresetAndAnyChangeAndItsUndoShow)
{
    auto p = makeProcessor();
    auto source = p->getPresetSource();
    EXPECT_EQ(source.kind, Kind::none);
    EXPECT_EQ(source.name(), "No preset");
    EXPECT_FALSE(source.modified);

    // Knobs count as much as selectors and switches; settings outside a preset do not.
    const float time = p->getParameterValue("b_time");
    p->setParameterValue("b_time", 0.9f);
    EXPECT_TRUE(p->getPresetSource().modified);
    p->setParameterValue("b_time", time);
    EXPECT_FALSE(p->getPresetSource().modified) << "back where it was";
    // All three really change here: the first two go from 0 to 1, and spill_tail_ms is clamped
    // from 1 to its minimum of 500, away from its default of 800. The changes pile up, and the
    // flag still has to stay false.
    for (const char* installation : { "master_bypass", "midi_channel", "spill_tail_ms" })
    {
        p->setParameterValue(installation, 1.0f);
        EXPECT_FALSE(p->getPresetSource().modified) << installation;
    }
}

TEST(PresetSource, AppliedPresetsAreUnmodifiedUntilASettingDiffers)
{
    auto p = makeProcessor();
    applyFactory(*p, 2);
    auto source = p->getPresetSource();
    EXPECT_EQ(source.kind, Kind::factory);
    EXPECT_EQ(source.factoryIndex, 2);
    EXPECT_EQ(source.name(), "Analog BBD Warmth");
    EXPECT_FALSE(source.modified);

    p->setParameterValue("a_algo", 5.0f);
    EXPECT_TRUE(p->getPresetSource().modified);
    applyFactory(*p, 2);
    EXPECT_FALSE(p->getPresetSource().modified) << "recalling it again reverts it";

    // The test creates no such file, so the name has to come from the path alone, without the
    // extension.
    const juce::File file("/somewhere/My Echo.vexil");
    p->setPresetSource(PresetSource::userFile(file));
    source = p->getPresetSource();
    EXPECT_EQ(source.kind, Kind::userFile);
    EXPECT_EQ(source.file, file);
    EXPECT_EQ(source.name(), "My Echo");
}

// Saves from one processor and loads into a second, new one, so whatever the second knows about
// the preset came through the blob.
TEST(PresetSource, TheSavedStateKeepsTheSourceAndWhetherItWasChanged)
{
    struct Case
    {
        const char* what;
        PresetSource source;
        bool modify;
    };
    // The user files named here are never created, so their preset values cannot be read back from
    // disk and have to be in the blob. The last case shows that a change is also remembered when
    // there is no preset.
    const Case cases[] = {
        { "factory preset", PresetSource::factory(3), false },
        { "changed factory preset", PresetSource::factory(1), true },
        { "user file", PresetSource::userFile(juce::File("/home/me/Presets/Tape Wash.vexil")), false },
        { "changed user file", PresetSource::userFile(juce::File("/home/me/Presets/Tape Wash.vexil")), true },
        { "no preset", PresetSource(), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto saved = makeProcessor();
        // Only factory cases have values to load; the others keep the defaults as their preset's
        // values.
        if (c.source.kind == Kind::factory)
            PresetManager::applyPreset(PresetManager::getFactoryPresets()[(size_t) c.source.factoryIndex], *saved);
        saved->setPresetSource(c.source);
        // Kept so that the change can be undone after the reload.
        const float feedback = saved->getParameterValue("a_feedback");
        if (c.modify)
            saved->setParameterValue("a_feedback", 0.123f);

        auto reloaded = makeProcessor();
        restore(*reloaded, stateOf(*saved));
        auto source = reloaded->getPresetSource();
        // sameOrigin() leaves the modified flag out: in the changed cases c.source is itself
        // unmodified and must still match. The flag is therefore compared separately.
        EXPECT_TRUE(source.sameOrigin(c.source)) << source.name();
        EXPECT_EQ(source.modified, c.modify);
        EXPECT_EQ(allNormalised(*reloaded), allNormalised(*saved));

        // The preset's own values travel too: undoing the change makes it unmodified again.
        reloaded->setParameterValue("a_feedback", feedback);
        EXPECT_FALSE(reloaded->getPresetSource().modified);
    }
}

// Three directions in turn: a blob without the record into this build, a blob with it into an
// older build, and what the older build saves back into this one.
TEST(PresetSource, OlderBlobsLoadAsBeforeAndOlderBuildsReadNewBlobs)
{
    auto source = makeProcessor();
    applyFactory(*source, 4);
    source->setParameterValue("b_feedback", 0.9f);
    const auto blob = stateOf(*source);

    // A blob from before the identity: the same parameters, from no known preset.
    auto fromOld = makeProcessor();
    // Gives the processor a preset first, so that Kind::none below shows the restore cleared it,
    // not that it was never set.
    applyFactory(*fromOld, 1);
    restore(*fromOld, withoutPresetSource(blob));
    EXPECT_EQ(allNormalised(*fromOld), allNormalised(*source));
    EXPECT_EQ(fromOld->getPresetSource().kind, Kind::none);
    // The restored settings become the new reference, so the b_feedback change made before saving
    // no longer shows.
    EXPECT_FALSE(fromOld->getPresetSource().modified);

    // An older build reading a new blob restores every parameter and ignores the rest.
    auto older = makeProcessor();
    restoreLikeAnOlderBuild(*older, blob);
    EXPECT_EQ(allNormalised(*older), allNormalised(*source));

    // What that older build saves again still restores in this one, the change it made included.
    older->setParameterValue("a_wet", 0.2f);
    juce::MemoryBlock resaved;
    // Saves the tree just as the older build holds it, with the PresetSource child it took in but
    // never looked at.
    if (auto xml = older->apvts.copyState().createXml())
        juce::AudioProcessor::copyXmlToBinary(*xml, resaved);
    auto again = makeProcessor();
    restore(*again, resaved);
    EXPECT_EQ(again->getPresetSource().factoryIndex, 4);
    EXPECT_TRUE(again->getPresetSource().modified);
    EXPECT_FLOAT_EQ(again->getParameterValue("a_wet"), 0.2f);
}

TEST(PresetSource, BlobsFromBeforeTempoSyncKeepTheirPresetAndWhetherItWasChanged)
{
    // The text is in MemoryBlock's own encoding, which starts with the size and is not standard
    // Base64.
    struct Case { const char* what; const char* base64; bool modified; };
    const Case cases[] = {
        { "recalled and saved", olderblobs::kRecalled, false },
        { "recalled, changed and saved", olderblobs::kRecalledThenChanged, true },
    };
    for (const auto& c : cases)
    {
        juce::MemoryBlock blob;
        ASSERT_TRUE(blob.fromBase64Encoding(c.base64)) << c.what;
        auto p = makeProcessor();
        // Switched on beforehand, so that the 0 below proves the restore turned it off; a new
        // processor starts with it off anyway.
        p->setParameterValue("a_sync", 1.0f);
        restore(*p, blob);
        EXPECT_EQ(p->getParameterValue("a_sync"), 0.0f) << c.what << ": unsynced, as everything was then";
        EXPECT_EQ(p->getParameterValue("b_sync"), 0.0f) << c.what;

        const auto source = p->getPresetSource();
        EXPECT_TRUE(source.sameOrigin(PresetSource::factory(3))) << c.what << ": " << source.name();
        EXPECT_EQ(source.modified, c.modified) << c.what;

        // The preset's values came along: undoing the change, or making one, shows.
        p->setParameterValue("a_feedback", PresetManager::getFactoryPresets()[3].engineA.feedback);
        // In the first case the feedback already had this value and the flag stays false; in the
        // second this takes back the change and the flag goes from true to false.
        EXPECT_FALSE(p->getPresetSource().modified) << c.what;
        // The stored preset values know nothing of sync and count as sync off, so switching it on
        // is a difference.
        p->setParameterValue("a_sync", 1.0f);
        EXPECT_TRUE(p->getPresetSource().modified) << c.what << ": sync is part of the sound";
    }
}

// Puts damaged records into an otherwise good blob, so a_time must come back as 0.7 whatever the
// record holds.
TEST(PresetSource, AnUnreadablePresetSourceFallsBackWithoutTouchingTheParameters)
{
    auto source = makeProcessor();
    source->setParameterValue("a_time", 0.7f);
    const auto good = stateOf(*source);

    struct Case
    {
        const char* what;
        const char* attributes;
        Kind kind;
        bool modified;
    };
    // The source is dropped when it cannot be identified, and the flag with it, as the unknown
    // kind shows. When only the preset's values are missing or too short, the factory number is
    // kept and the flag is taken from the saved attribute.
    const Case cases[] = {
        { "factory number out of range", R"(kind="factory" index="99" modified="0")", Kind::none, false },
        { "relative file path", R"(kind="file" file="x.vexil" modified="0")", Kind::none, false },
        { "modified without the preset's values", R"(kind="factory" index="0" modified="1")", Kind::factory, true },
        { "values cut short", R"(kind="factory" index="0" modified="0" values="3f800000")", Kind::factory, false },
        { "unknown kind", R"(kind="cloud" modified="1")", Kind::none, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto xml = juce::AudioProcessor::getXmlFromBinary(good.getData(), (int) good.getSize());
        xml->deleteAllChildElementsWithTagName("PresetSource");
        // The parent element takes ownership of the child, hence release() on the pointer parseXML
        // returns.
        xml->addChildElement(juce::parseXML(juce::String("<PresetSource ") + c.attributes + "/>").release());
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary(*xml, blob);

        auto p = makeProcessor();
        restore(*p, blob);
        EXPECT_FLOAT_EQ(p->getParameterValue("a_time"), 0.7f);
        EXPECT_EQ(p->getPresetSource().kind, c.kind);
        EXPECT_EQ(p->getPresetSource().modified, c.modified);
    }
}

TEST(PresetSource, AProgramChangeRecordsWhatItRecalled)
{
    const auto folder = PresetManager::getPresetsDirectory();
    vexildelay::PresetData user;
    user.engineA.time = 0.777f;
    ASSERT_TRUE(PresetManager::saveToFile(user, folder.getChildFile("Stage Echo.vexil")));

    auto p = makeProcessor();
    // The new file gets a program number only through a scan. It takes 5, the first number after
    // the factory presets, as long as no other preset in the folder comes before it.
    ASSERT_TRUE(p->rescanUserPresets());
    // A source for the first recall to replace.
    p->setPresetSource(PresetSource::userFile(juce::File("/elsewhere/Imported.vexil")));

    playProgramChange(*p, 3);
    auto source = p->getPresetSource();
    EXPECT_EQ(source.kind, Kind::factory);
    EXPECT_EQ(source.factoryIndex, 3);
    EXPECT_FALSE(source.modified);

    playProgramChange(*p, 5);
    source = p->getPresetSource();
    EXPECT_EQ(source.kind, Kind::userFile);
    EXPECT_EQ(source.file, folder.getChildFile("Stage Echo.vexil"));
    EXPECT_FALSE(source.modified);

    // Only the newest of several recalls counts, and one that finds no preset changes nothing.
    playProgramChange(*p, 0);
    playProgramChange(*p, 2);
    playProgramChange(*p, 99);
    EXPECT_EQ(p->getPresetSource().factoryIndex, 2);

    // The host saves the session right after a recall it has not shown yet.
    playProgramChange(*p, 1);
    auto reloaded = makeProcessor();
    // Nothing asks for the preset source between the program change and this save, so saving has
    // to take in the pending recall by itself.
    restore(*reloaded, stateOf(*p));
    EXPECT_EQ(reloaded->getPresetSource().factoryIndex, 1);
    EXPECT_FALSE(reloaded->getPresetSource().modified);
    // If it stayed, later scans of the folder would give it a program number again.
    folder.getChildFile("Stage Echo.vexil").deleteFile();
}
