/*
 * Tests presets, MIDI events and tempo, first as parsed arguments and then by their effect on
 * rendered audio. Some tests pass options straight to renderFile or writePresetOnly, and a
 * configure hook lets one of them look at the processor after the preset is applied. Timing is
 * read from the samples: steady input shows when the level changes, a single impulse shows the
 * echo time. Most expected positions follow from the 48000 Hz rate and the block size, so a change
 * to either means working them out again. The last test also uses the user preset folder, which
 * lies outside the fixture's scratch folder.
 */
#include "OfflineRenderer.h"
#include "PluginProcessor.h"
#include "RenderFixture.h"
#include "presets/PresetFifo.h"
#include "presets/PresetManager.h"

using namespace vexilrender;
using vexildelay::PresetData;
using vexildelay::PresetManager;
using vexiltest::RenderFixture;

TEST(RenderArguments, ParsesPresetMidiEventsAndSavePreset)
{
    const auto parsed = parseArguments({ "--preset", "Granular Cloud", "--midi", "0:cc:1:7:64", "--midi", "48000:pc:16:5",
                                         "--save-preset", "mine.vexil", "in.wav", "out.wav" });
    ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error;
    const auto& o = parsed.options;
    EXPECT_EQ(o.preset, "Granular Cloud");
    EXPECT_EQ(o.savePresetPath, "mine.vexil");
    // An ASSERT, because the lines below index both events.
    ASSERT_EQ(o.midiEvents.size(), 2u);
    EXPECT_EQ(o.midiEvents[0].sample, 0);
    EXPECT_TRUE(o.midiEvents[0].message.isController());
    EXPECT_EQ(o.midiEvents[0].message.getChannel(), 1);
    EXPECT_EQ(o.midiEvents[0].message.getControllerNumber(), 7);
    EXPECT_EQ(o.midiEvents[0].message.getControllerValue(), 64);
    EXPECT_EQ(o.midiEvents[1].sample, 48000);
    EXPECT_TRUE(o.midiEvents[1].message.isProgramChange());
    // Channels count from 1 to 16 both on the command line and in the JUCE message, so no offset
    // is applied.
    EXPECT_EQ(o.midiEvents[1].message.getChannel(), 16);
    EXPECT_EQ(o.midiEvents[1].message.getProgramChangeNumber(), 5);

    EXPECT_EQ(o.bpm, 0.0) << "no tempo unless asked for";
    EXPECT_EQ(parseArguments({ "--bpm", "97.5", "in.wav", "out.wav" }).options.bpm, 97.5);
    // 0 is rejected as an argument because a stored bpm of 0 means that no tempo was given.
    for (const char* bad : { "0", "1000", "fast", "-120" })
        EXPECT_TRUE(parseArguments({ "--bpm", bad, "in.wav", "out.wav" }).error.startsWith("--bpm needs")) << bad;

    // With --save-preset both audio paths may be left out; without it they are required.
    const auto presetOnly = parseArguments({ "--preset", "2", "--set", "a_wet=0.7", "--save-preset", "x.vexil" });
    EXPECT_TRUE(presetOnly.error.isEmpty()) << presetOnly.error;
    EXPECT_TRUE(presetOnly.options.inputPath.isEmpty());
}

TEST(RenderArguments, MalformedMidiEventsSayWhatIsWrong)
{
    struct Case { const char* event; const char* expect; };
    // A cc event has five fields and a pc event four; a wrong count or an unknown type brings the
    // general format message. Once the shape is right, the message names the field at fault.
    // "0:cc:1::64" still counts as five fields, so its empty one is reported as CONTROLLER. The
    // pairs 0 and 17, and -1 and 128, lie just outside their ranges.
    const Case cases[] = {
        { "", "expected SAMPLE:cc:CHANNEL:CONTROLLER:VALUE or SAMPLE:pc:CHANNEL:PROGRAM" },
        { "100:cc:1:7", "expected SAMPLE:cc" },
        { "100:pc:1:5:6", "expected SAMPLE:cc" },
        { "100:nrpn:1:5", "expected SAMPLE:cc" },
        { "-1:cc:1:7:64", "SAMPLE must be" },
        { "1.5:cc:1:7:64", "SAMPLE must be" },
        { "x:pc:1:5", "SAMPLE must be" },
        { "0:cc:0:7:64", "CHANNEL must be a whole number from 1 to 16" },
        { "0:cc:17:7:64", "CHANNEL must be" },
        { "0:cc:1:128:64", "CONTROLLER must be a whole number from 0 to 127" },
        { "0:cc:1::64", "CONTROLLER must be" },
        { "0:cc:1:7:128", "VALUE must be a whole number from 0 to 127" },
        { "0:pc:1:-1", "PROGRAM must be a whole number from 0 to 127" },
        { "0:pc:1:128", "PROGRAM must be" },
    };
    for (const auto& c : cases)
    {
        const auto parsed = parseArguments({ "--midi", c.event, "in.wav", "out.wav" });
        EXPECT_TRUE(parsed.error.contains(c.expect)) << c.event << ": " << parsed.error;
        // The event is quoted back, so that among several --midi options the user can tell which
        // one failed.
        EXPECT_TRUE(parsed.error.contains(juce::String(c.event).quoted())) << "names the event: " << parsed.error;
    }

    EXPECT_TRUE(parseArguments({ "--midi" }).error.isNotEmpty());
    EXPECT_TRUE(parseArguments({ "--preset", "", "a.wav", "b.wav" }).error.isNotEmpty());
    // The event itself is valid; what fails is combining it with a run that has no audio paths.
    EXPECT_TRUE(parseArguments({ "--midi", "0:pc:1:0", "--save-preset", "x.vexil" }).error.contains("--midi"))
        << "no audio to play MIDI into";
}

TEST_F(RenderFixture, PresetOptionFindsFactoryPresetsByNameOrNumberAndFilesAndExplainsFailures)
{
    const auto in = writeImpulse("in.wav", 2, 48000.0, 4800);
    PresetData fromFile;
    fromFile.engineA.algo = 6;
    fromFile.engineB.time = 0.9f;
    const auto presetFile = dir.getChildFile("band.vexil");
    ASSERT_TRUE(PresetManager::saveToFile(fromFile, presetFile));
    const auto notAPreset = dir.getChildFile("list.vexil");
    // Well-formed JSON, but an array and not a preset, so parsing alone is not enough to accept
    // the file.
    notAPreset.replaceWithText("[1, 2]");

    struct Case { juce::String preset; juce::String error; float aAlgo; };
    // Names match regardless of case and surrounding spaces. Numbers count from 0, so "1" is the
    // second factory preset and gives the same algo 3 as "Warm Vintage Tape". The factory presets
    // end at 4, which makes 5 the first number to fail. The last field is not used in the error
    // cases.
    const Case cases[] = {
        { "Warm Vintage Tape", {}, 3.0f },
        { "  granular CLOUD ", {}, 4.0f },
        { "1", {}, 3.0f },
        { presetFile.getFullPathName(), {}, 6.0f },
        { "5", "there is no factory preset number 5", 0.0f },
        { "Nonexistent Sound", "not found", 0.0f },
        { notAPreset.getFullPathName(), "cannot read", 0.0f },
    };
    for (const auto& c : cases)
    {
        RenderOptions options;
        options.inputPath = in.getFullPathName();
        options.outputPath = dir.getChildFile("out.wav").getFullPathName();
        options.preset = c.preset;
        // No algorithm has the number -1, so a hook that was never called fails the comparison in
        // the successful cases.
        float aAlgo = -1.0f;
        RenderHooks hooks;
        // Runs once the preset is in the processor, which makes the loaded value visible without
        // analysing audio. Returning an empty string reports no error, so the render goes on.
        hooks.configure = [&aAlgo](VexilAudioProcessor& p, juce::StringArray&) {
            aAlgo = p.getParameterValue("a_algo");
            return juce::String();
        };
        const auto report = renderFile(options, hooks);
        if (c.error.isEmpty())
        {
            EXPECT_TRUE(report.error.isEmpty()) << c.preset << ": " << report.error;
            EXPECT_EQ(aAlgo, c.aAlgo) << c.preset;
        }
        else
        {
            EXPECT_TRUE(report.error.contains(c.error)) << c.preset << ": " << report.error;
        }
        // Removes the result so that each case starts without an output file.
        dir.getChildFile("out.wav").deleteFile();
    }
}

TEST_F(RenderFixture, SetAssignmentsApplyOnTopOfThePresetAndSavePresetWritesThem)
{
    const auto saved = dir.getChildFile("My Sound.vexil");
    RenderOptions options;
    options.preset = "Analog BBD Warmth";
    // One assignment overrides a value of the preset and the other switches on slot B; the
    // algorithm is left alone to show that the preset was applied first.
    options.assignments = { "a_feedback=0.2", "b_enable=1" };
    options.savePresetPath = saved.getFullPathName();

    const auto report = writePresetOnly(options);
    ASSERT_TRUE(report.error.isEmpty()) << report.error;

    PresetData loaded;
    ASSERT_TRUE(PresetManager::loadFromFile(saved, loaded));
    // The saved preset is named after its file, not after the factory preset it started from.
    EXPECT_EQ(loaded.name, "My Sound");
    EXPECT_EQ(loaded.engineA.algo, 1) << "from the preset";
    EXPECT_FLOAT_EQ(loaded.engineA.feedback, 0.2f) << "--set wins over the preset";
    EXPECT_TRUE(loaded.engineB.enabled);

    // A missing parent folder is reported as an error, not created.
    options.savePresetPath = dir.getChildFile("no/such/folder/x.vexil").getFullPathName();
    EXPECT_TRUE(writePresetOnly(options).error.contains("cannot write the preset"));
}

TEST_F(RenderFixture, MidiEventsActFromTheStartOfTheirBlock)
{
    // Steady input, so silence shows where the master level was zero.
    juce::AudioBuffer<float> steady(1, 4096);
    for (int i = 0; i < steady.getNumSamples(); ++i)
        steady.setSample(0, i, 0.25f);
    const auto in = write("steady.wav", steady, 48000.0);

    RenderOptions options;
    options.inputPath = in.getFullPathName();
    options.outputPath = dir.getChildFile("out.wav").getFullPathName();
    // The positions checked below depend on this size. Sample 1500 lies in the block from 1024 to
    // 1535, sample 3000 in the one from 2560 to 3071.
    options.blockSize = 512;
    options.assignments = { "master_level=0" };
    TimedMidiEvent louder { 1500, juce::MidiMessage::programChange(1, 0) }; // preset 0 has master level 1
    TimedMidiEvent silent { 3000, juce::MidiMessage::controllerEvent(1, 7, 0) };
    TimedMidiEvent late { 99999, juce::MidiMessage::controllerEvent(1, 7, 127) };
    // Were they played in list order, the level would end up raised; the checks below need the
    // program change first and CC 7 after it.
    options.midiEvents = { silent, late, louder }; // any order

    const auto report = renderFile(options, {});
    ASSERT_TRUE(report.error.isEmpty()) << report.error;
    // The event at 99999 lies beyond the 4096 samples of input. It costs a warning but does not
    // fail the render.
    ASSERT_EQ(report.warnings.size(), 1);
    EXPECT_TRUE(report.warnings[0].contains("sample 99999 is past the end")) << report.warnings[0];

    const auto out = read(juce::File(options.outputPath));
    // The range is half-open: from is included, to is not.
    const auto peakIn = [&out](int from, int to) {
        return out.audio.getMagnitude(0, from, to - from);
    };
    // Each level change starts at the first sample of its block and takes 20 ms (960 samples).
    EXPECT_EQ(peakIn(0, 1024), 0.0f) << "before the block holding sample 1500";
    EXPECT_GT(peakIn(1024, 1025), 0.0f) << "preset 0 from the first sample of that block";
    // 1024 + 960 = 1984, where the rise has ended; the fall begins at 2560 and is over at 3520.
    EXPECT_GT(peakIn(1984, 2560), 0.1f);
    EXPECT_LT(out.audio.getSample(0, 2560), out.audio.getSample(0, 2559)) << "CC 7 = 0 from the start of the block holding sample 3000";
    EXPECT_EQ(peakIn(3520, 4096), 0.0f);
}

TEST_F(RenderFixture, ATempoSyncedSlotFollowsTheTempoGivenAndTapsAreTimedAtTheirSample)
{
    // Slot A alone, wet only, unmodulated, one echo: where it lands shows the time that played.
    juce::AudioBuffer<float> impulse(1, 48000);
    impulse.clear();
    // Late enough for both taps to come first, and early enough for the longest echo, 18000
    // samples later, to fit in the 48000.
    impulse.setSample(0, 20000, 1.0f);
    const auto in = write("impulse.wav", impulse, 48000.0);
    // Renders once with the given tempo, events and extra assignments, and returns the distance in
    // samples from the impulse to the loudest output sample. With feedback at 0 there is a single
    // echo to find.
    const auto echoOf = [&](double bpm, std::vector<TimedMidiEvent> events, juce::StringArray extra) {
        RenderOptions options;
        options.inputPath = in.getFullPathName();
        options.outputPath = dir.getChildFile("out.wav").getFullPathName();
        options.bpm = bpm;
        options.assignments = { "routing=1", "b_enable=0", "a_dry=0", "a_feedback=0", "a_mod_depth=0", "a_subdiv=3" };
        options.assignments.addArray(extra);
        options.midiEvents = std::move(events);
        const auto report = renderFile(options, {});
        EXPECT_TRUE(report.error.isEmpty()) << report.error;
        return peakIndex(read(juce::File(options.outputPath)).audio, 0) - 20000;
    };

    // A quarter note at 120 BPM lasts 500 ms, an eighth 250 ms and a dotted eighth 375 ms, which
    // is 18000 samples at 48000 Hz.
    EXPECT_EQ(echoOf(120.0, {}, { "a_sync=1" }), 18000) << "a dotted eighth at 120 BPM";
    // 100.2 ms times 0.75 is 75.15 ms, or about 3607 samples before the knob's time is rounded;
    // the subdivision applies even without a tempo. The next case has a tempo but no a_sync, and
    // must give the same result.
    EXPECT_EQ(echoOf(0.0, {}, { "a_sync=1" }), 3609) << "no tempo: the knob's 100.2 ms as a dotted eighth";
    EXPECT_EQ(echoOf(120.0, {}, {}), 3609) << "unsynced: the knob";

    // Two taps 12000 samples apart, each inside its block: 250 ms (on the knob's 0.001 step,
    // 249.4 ms), as a dotted eighth.
    const auto tap = [](int sample) { return TimedMidiEvent { sample, juce::MidiMessage::controllerEvent(1, 64, 127) }; };
    // The taps fall at different offsets in their 512-sample blocks: 100 in the first, 324 in the
    // block starting at 11776. Timed from the block starts they would be 11776 samples apart,
    // about 245 ms, and the echo would miss the expected 8978 by far more than the tolerance of 3.
    EXPECT_NEAR(echoOf(0.0, { tap(100), tap(12100) }, {}), 0.75 * 249.4 * 48.0, 3.0);
}

TEST_F(RenderFixture, ProgramChangesRecallTheUserPresetsInTheFolderAndAFifoThereHangsNothing)
{
    // A user preset that mutes the output, and a FIFO named like a preset that nothing may open.
    const auto folder = PresetManager::getPresetsDirectory();
    PresetData mute;
    mute.masterLevel = 0.0f;
    // This folder is not the fixture's, so TearDown does not empty it; the test deletes the preset
    // itself at the end.
    ASSERT_TRUE(PresetManager::saveToFile(mute, folder.getChildFile("Mute.vexil")));
    const vexiltest::PresetFifo fifo(folder.getChildFile("Pipe.vexil"));
    ASSERT_TRUE(fifo.exists());

    juce::AudioBuffer<float> steady(1, 4096);
    for (int i = 0; i < steady.getNumSamples(); ++i)
        steady.setSample(0, i, 0.25f);
    RenderOptions options;
    options.inputPath = write("steady.wav", steady, 48000.0).getFullPathName();
    options.outputPath = dir.getChildFile("out.wav").getFullPathName();
    options.blockSize = 512;
    // The factory presets take programs 0 to 4, so the first user preset is 5. Sample 2048 is the
    // start of a block, so the change takes effect exactly there.
    options.midiEvents = { { 2048, juce::MidiMessage::programChange(1, 5) } };

    // Has to be running before the render starts, since a render that opened the FIFO could block
    // and never reach the checks.
    vexiltest::FifoWatchdog watchdog(fifo, 10000);
    const auto report = renderFile(options, {});
    // Stopped before the ASSERT below, which would leave the test early if the render failed.
    EXPECT_FALSE(watchdog.stop()) << "the render waited on the FIFO";
    ASSERT_TRUE(report.error.isEmpty()) << report.error;
    EXPECT_TRUE(report.warnings.isEmpty()) << report.warnings.joinIntoString("; ");

    const auto out = read(juce::File(options.outputPath));
    // Shows that the input was audible before the program change, so the silence checked next
    // comes from the preset.
    EXPECT_GT(out.audio.getMagnitude(0, 0, 2048), 0.1f);
    // The master level recalled by program 5 ramps over 20 ms (960 samples).
    EXPECT_EQ(out.audio.getMagnitude(0, 3008, 1088), 0.0f) << "program 5 is the only user preset";
    folder.getChildFile("Mute.vexil").deleteFile();
}
