/*
 * Turns the text of one --midi option into a timed MIDI message. The fields are checked from left
 * to right, and the first bad one returns an error that quotes the whole option. `out` is assigned
 * only once the fields have passed, so a failed call leaves it as it was.
 */
#include "MidiEventParsing.h"

#include <limits>

#include "NumberParsing.h"

namespace vexilrender
{

juce::String parseMidiEvent(const juce::String& text, TimedMidiEvent& out)
{
    const auto prefix = "--midi " + text.quoted() + ": ";
    const auto fields = juce::StringArray::fromTokens(text, ":", "");
    const auto kind = fields.size() > 1 ? fields[1].trim().toLowerCase() : juce::String();
    // The kind fixes the exact field count: "700:pc:1:5" has four fields and passes, while a
    // missing or extra colon is refused. The indexes used below therefore exist.
    if (! ((kind == "cc" && fields.size() == 5) || (kind == "pc" && fields.size() == 4)))
        return prefix + "expected SAMPLE:cc:CHANNEL:CONTROLLER:VALUE or SAMPLE:pc:CHANNEL:PROGRAM";

    // Yields nothing both for text that is no integer and for one outside low..high, so each
    // caller needs a single test.
    const auto number = [&fields](int index, int low, int high) -> std::optional<int> {
        const auto n = parseInteger(fields[index]);
        if (! n || *n < low || *n > high)
            return std::nullopt;
        return n;
    };

    const auto sample = number(0, 0, std::numeric_limits<int>::max());
    if (! sample)
        return prefix + "SAMPLE must be a whole number from 0";
    const auto channel = number(2, 1, 16);
    if (! channel)
        return prefix + "CHANNEL must be a whole number from 1 to 16";

    if (kind == "pc")
    {
        const auto program = number(3, 0, 127);
        if (! program)
            return prefix + "PROGRAM must be a whole number from 0 to 127";
        out = { *sample, juce::MidiMessage::programChange(*channel, *program) };
        return {};
    }

    const auto controller = number(3, 0, 127);
    if (! controller)
        return prefix + "CONTROLLER must be a whole number from 0 to 127";
    const auto value = number(4, 0, 127);
    if (! value)
        return prefix + "VALUE must be a whole number from 0 to 127";
    out = { *sample, juce::MidiMessage::controllerEvent(*channel, *controller, *value) };
    return {};
}

} // namespace vexilrender
