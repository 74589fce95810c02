/*
 * Turns the command line into a ScreenshotOptions, or into an error text that main prints. The
 * parser walks the arguments once from left to right: an option that needs a value takes the next
 * argument with it, and whatever is no option is kept as positional. Only after the walk are the
 * positionals sorted into output path and scale, so options may stand before or after them.
 * Callers test error first, then showHelp, because a help request returns without an output path.
 */
#include "ScreenshotOptions.h"

#include <cmath>

namespace vexilscreenshot
{

// The sizes and the scale limit in this text are typed by hand, so a change to kDesignWidth,
// kDesignHeight or the checks below has to be repeated here.
juce::String screenshotUsageText()
{
    return "usage: vexil-screenshot [options] OUTPUT.png [SCALE]\n"
           "Paints the editor as a host opens it into a PNG, without a window on screen and without\n"
           "the update check an editor makes on opening.\n"
           "\n"
           "  --size WxH        the editor's size in pixels (default 1180x760), within the sizes the\n"
           "                    editor takes (944x608 to 1770x1140, in its proportions)\n"
           "  --zoom PERCENT    the editor at PERCENT of 1180 x 760, e.g. 80, 100, 125, 150\n"
           "  --scale S         PNG pixels per editor pixel (default 1; above 0, at most 4); the same\n"
           "                    as the SCALE after OUTPUT.png\n"
           "  --preset NAME_OR_FILE\n"
           "                    start from a factory preset (name or number 0 to 4) or a .vexil file\n"
           "  --set ID=VALUE    set a parameter in its plain units, as vexil-render takes it, e.g.\n"
           "                    --set a_algo=4 --set b_enable=0 (repeatable; after --preset)\n"
           "  --overlay         with the setup overlay (\"Setup / MIDI\") open\n"
           "  --part ID         only one part of the editor: panelA, panelB or centre\n"
           "  --help            show this text\n";
}

namespace
{
// Starts from a fresh result, so options read before the error never leave with it.
ParsedScreenshotArguments fail(const juce::String& error)
{
    ParsedScreenshotArguments parsed;
    parsed.error = error;
    return parsed;
}

// "1180x760" as two whole numbers, or false.
bool parseSize(const juce::String& text, int& width, int& height)
{
    // The split ignores case, so 1180X760 works too. Without an x the height comes out empty and
    // is refused below.
    const auto w = text.upToFirstOccurrenceOf("x", false, true);
    const auto h = text.fromFirstOccurrenceOf("x", false, true);
    // containsOnly accepts an empty string, hence the isEmpty tests. Five digits at most keep the
    // values well inside an int.
    if (! w.containsOnly("0123456789") || ! h.containsOnly("0123456789") || w.isEmpty() || h.isEmpty()
        || w.length() > 5 || h.length() > 5)
        return false;
    width = w.getIntValue();
    height = h.getIntValue();
    return width > 0 && height > 0;
}

bool parseNumber(const juce::String& text, double& value)
{
    const auto t = text.trim();
    // Signs and exponents are refused, so -1 and 1e2 fail. With no dot both searches give -1 and
    // agree; with two dots they differ.
    if (t.isEmpty() || ! t.containsOnly("0123456789.") || t.indexOfChar('.') != t.lastIndexOfChar('.'))
        return false;
    value = t.getDoubleValue();
    return true;
}
} // namespace

ParsedScreenshotArguments parseScreenshotArguments(const juce::StringArray& args)
{
    ParsedScreenshotArguments parsed;
    auto& o = parsed.options;
    juce::StringArray positional;
    juce::String scaleText;
    bool sized = false;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--help" || arg == "-h")
        {
            o.showHelp = true;
            return parsed;
        }
        if (arg == "--size" || arg == "--zoom")
        {
            // Both options write the same width and height, so a second one would silently replace
            // the first.
            if (sized)
                return fail("give the size once, by --size or by --zoom");
            sized = true;
            if (! hasValue)
                return fail(arg + " needs a value");
            const auto value = args[++i];
            if (arg == "--size")
            {
                if (! parseSize(value, o.width, o.height))
                    return fail("--size needs WIDTHxHEIGHT in pixels, e.g. 1180x760, not " + value.quoted());
            }
            else
            {
                double percent = 0.0;
                if (! parseNumber(value, percent) || percent < 10.0 || percent > 400.0)
                    return fail("--zoom needs a percentage, e.g. 125, not " + value.quoted());
                // Rounds to whole pixels: 125 gives 1475 x 950, and 33 gives 389 x 251. The
                // editor's own limits are tested later, by resize in main.cpp.
                o.width = (int) std::lround(kDesignWidth * percent / 100.0);
                o.height = (int) std::lround(kDesignHeight * percent / 100.0);
            }
        }
        else if (arg == "--scale")
        {
            if (! hasValue)
                return fail("--scale needs a value");
            if (scaleText.isNotEmpty())
                return fail("give the scale once");
            scaleText = args[++i];
        }
        else if (arg == "--set")
        {
            // Looks ahead without consuming; the ID and the value themselves are not checked here.
            if (! hasValue || ! args[i + 1].contains("="))
                return fail("--set needs ID=VALUE");
            o.assignments.add(args[++i]);
        }
        else if (arg == "--preset")
        {
            if (! hasValue)
                return fail("--preset needs a factory preset name or number, or a .vexil file");
            o.preset = args[++i];
        }
        else if (arg == "--overlay")
        {
            o.overlay = true;
        }
        else if (arg == "--part")
        {
            if (! hasValue)
                return fail("--part needs panelA, panelB or centre");
            o.part = args[++i];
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
    // OUTPUT.png, and the older form's SCALE after it.
    if (positional.size() == 2 && scaleText.isEmpty())
        scaleText = positional[1];
    else if (positional.size() != 1)
        return fail("expected one OUTPUT.png (see --help)");
    // Two positionals get here only when --scale was absent; "out.png 2 --scale 3" fails above.
    o.outputPath = positional[0];

    if (scaleText.isNotEmpty())
    {
        double scale = 0.0;
        if (! parseNumber(scaleText, scale) || scale <= 0.0 || scale > 4.0)
            return fail("the scale must be above 0 and at most 4, not " + scaleText.quoted());
        o.scale = (float) scale;
    }
    return parsed;
}

} // namespace vexilscreenshot
