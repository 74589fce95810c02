/*
 * Turns the command line into RenderOptions and holds the help text that describes it.
 * parseArguments walks the arguments once, checks each option's value as it meets it and stops at
 * the first error. Once the loop is done it decides between help, writing only a preset, and a
 * full render. Nothing is opened here: whether a preset, parameter or input file exists is found
 * out later by the renderer.
 */
#include "RenderOptions.h"

#include "NumberParsing.h"

namespace vexilrender
{

juce::String usageText()
{
    // The ranges and defaults are written out by hand, so a change to the checks in parseArguments
    // or to the defaults in RenderOptions has to be repeated here.
    return "Usage: vexil-render [options] INPUT OUTPUT\n"
           "       vexil-render [--preset NAME_OR_FILE] [--set ID=VALUE ...] --save-preset FILE\n"
           "\n"
           "Runs an audio file through Vexil Delay offline and writes a 32-bit float WAV file\n"
           "at the input's sample rate. INPUT may be WAV, AIFF or FLAC, mono or stereo.\n"
           "\n"
           "Options:\n"
           "  --preset NAME_OR_FILE\n"
           "                   start from a factory preset, by name (\"Granular Cloud\") or\n"
           "                   number (0 to 4), or from a .vexil preset file\n"
           "  --set ID=VALUE   set a parameter in its plain units, e.g. --set a_time=0.5,\n"
           "                   --set a_algo=2, --set master_level=1.5 (repeatable; applied\n"
           "                   after --preset)\n"
           "  --midi \"SAMPLE:cc:CHANNEL:CONTROLLER:VALUE\"\n"
           "  --midi \"SAMPLE:pc:CHANNEL:PROGRAM\"\n"
           "                   a control change or program change arriving at that sample of\n"
           "                   the input; it acts from the start of the block it falls in,\n"
           "                   while a tap (cc 64, values 64 to 127) is timed at its sample\n"
           "                   (repeatable; channels 1 to 16, numbers 0 to 127)\n"
           "  --bpm BPM        play as a host at this tempo would: a slot with tempo sync on\n"
           "                   (--set a_sync=1) takes its time from it; without --bpm no\n"
           "                   tempo is reported and every slot keeps its time knob\n"
           "  --save-preset FILE\n"
           "                   write the settings (after --preset and --set, before any MIDI)\n"
           "                   as a .vexil preset; without INPUT and OUTPUT nothing is rendered\n"
           "  --block N        block size handed to the processor (default 512)\n"
           "  --tail SECONDS   silence appended to the input so the echoes ring out (default 0)\n"
           "  --help           show this text\n";
}

ParsedArguments parseArguments(const juce::StringArray& args)
{
    ParsedArguments result;
    auto& o = result.options;
    juce::StringArray positional;

    // Returns a copy that still holds the options read so far; callers must look at the error
    // before using them.
    const auto fail = [&result](const juce::String& message) {
        result.error = message;
        return result;
    };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Steps i onto the next argument and returns it, or null at the end of the list. It takes
        // whatever stands there, even another option: "--preset --set" asks for a preset named
        // "--set". That also lets "--tail -1" reach the range check. The pointer refers into args,
        // which stays unchanged during the loop.
        const auto needsValue = [&]() -> const juce::String* {
            if (i + 1 >= args.size())
                return nullptr;
            return &args.getReference(++i);
        };

        // Parsing goes on after --help, so a bad option later on the line is still reported as an
        // error instead of showing the text.
        if (arg == "--help" || arg == "-h")
        {
            o.showHelp = true;
        }
        else if (arg == "--set")
        {
            const auto* value = needsValue();
            // Just the "=" is checked here; the ID and the number are judged by applyAssignment,
            // once a processor exists.
            if (value == nullptr || ! value->contains("="))
                return fail("--set needs ID=VALUE");
            o.assignments.add(*value);
        }
        else if (arg == "--preset")
        {
            const auto* value = needsValue();
            if (value == nullptr || value->trim().isEmpty())
                return fail("--preset needs a factory preset name or number, or a .vexil file");
            // A repeated --preset replaces the earlier one, as with the other single-value
            // options, whereas --set and --midi add to a list.
            o.preset = *value;
        }
        else if (arg == "--midi")
        {
            const auto* value = needsValue();
            if (value == nullptr)
                return fail("--midi needs SAMPLE:cc:CHANNEL:CONTROLLER:VALUE or SAMPLE:pc:CHANNEL:PROGRAM");
            TimedMidiEvent event;
            // Parsed right away, so a malformed event stops the program before any file is opened.
            if (const auto error = parseMidiEvent(*value, event); error.isNotEmpty())
                return fail(error);
            o.midiEvents.push_back(event);
        }
        else if (arg == "--save-preset")
        {
            const auto* value = needsValue();
            if (value == nullptr || value->trim().isEmpty())
                return fail("--save-preset needs a file name");
            o.savePresetPath = *value;
        }
        else if (arg == "--block")
        {
            const auto* value = needsValue();
            // A missing value and one that is no integer both become an empty optional and share
            // one message. The lower limit of 1 also matters to the render loop, which would not
            // advance with blocks of 0.
            const auto n = value != nullptr ? parseInteger(*value) : std::nullopt;
            if (! n || *n < 1 || *n > 65536)
                return fail("--block needs a whole number from 1 to 65536");
            o.blockSize = *n;
        }
        else if (arg == "--bpm")
        {
            const auto* value = needsValue();
            const auto bpm = value != nullptr ? parseNumber(*value) : std::nullopt;
            // The lower limit keeps a given tempo apart from the default of 0, which stands for no
            // tempo at all.
            if (! bpm || *bpm < 1.0 || *bpm > 999.0)
                return fail("--bpm needs a tempo from 1 to 999 beats per minute");
            o.bpm = *bpm;
        }
        else if (arg == "--tail")
        {
            const auto* value = needsValue();
            const auto seconds = value != nullptr ? parseNumber(*value) : std::nullopt;
            if (! seconds || *seconds < 0.0 || *seconds > 3600.0)
                return fail("--tail needs a number of seconds from 0 to 3600");
            o.tailSeconds = *seconds;
        }
        else if (arg.startsWith("--"))
        {
            return fail("unknown option " + arg.quoted() + " (see --help)");
        }
        else
        {
            positional.add(arg);
        }
    }

    // Comes before the file checks, so --help works without an input and output.
    if (o.showHelp)
        return result;
    // With --save-preset and no files, inputPath stays empty, which tells main to skip the render.
    // MIDI events are refused here because there would be no audio for them to act in.
    if (positional.isEmpty() && o.savePresetPath.isNotEmpty())
    {
        if (! o.midiEvents.empty())
            return fail("--midi events need an input and an output file to play into");
        return result;
    }
    // A single file is refused even with --save-preset, since a render needs both.
    if (positional.size() != 2)
        return fail("expected an input and an output file (see --help)");

    o.inputPath = positional[0];
    o.outputPath = positional[1];
    return result;
}

} // namespace vexilrender
