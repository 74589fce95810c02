/*
 * Command-line entry point: it parses the arguments, then renders a file or writes only a preset,
 * and prints the outcome. Warnings, errors and progress go to standard error, the help text to
 * standard output. The exit code is 0 on success, 1 when the work failed and 2 when the arguments
 * were unusable.
 */
#include <iostream>

#include <juce_events/juce_events.h>

#include "OfflineRenderer.h"

using namespace vexilrender;

namespace
{
// Progress in tenths on standard error, for renders long enough to wait for.
class ProgressPrinter
{
public:
    void operator()(double done, double totalSeconds)
    {
        if (totalSeconds <= 5.0)
            return;
        // Cuts down to whole tenths: 0.37 gives 3 and prints 30% once. A large block may jump over
        // several tenths, and then only the newest is printed.
        const int tenth = (int) (done * 10.0);
        if (tenth > lastTenth)
        {
            lastTenth = tenth;
            std::cerr << "vexil-render: " << tenth * 10 << "%\n";
        }
    }

private:
    int lastTenth = 0;
};
} // namespace

int main(int argc, char* argv[])
{
    // Must outlive the processor, which needs JUCE's message manager; declared first, it is
    // destroyed last.
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    const auto parsed = parseArguments(args);
    if (parsed.error.isNotEmpty())
    {
        std::cerr << "vexil-render: error: " << parsed.error << "\n";
        return 2;
    }
    if (parsed.options.showHelp)
    {
        std::cout << usageText();
        return 0;
    }

    RenderHooks hooks;
    hooks.progress = ProgressPrinter();

    const bool presetOnly = parsed.options.inputPath.isEmpty();
    const auto report = presetOnly ? writePresetOnly(parsed.options) : renderFile(parsed.options, hooks);
    // Warnings come out before the error, since a failed run may have gathered some too.
    for (const auto& warning : report.warnings)
        std::cerr << "vexil-render: warning: " << warning << "\n";
    if (report.error.isNotEmpty())
    {
        std::cerr << "vexil-render: error: " << report.error << "\n";
        return 1;
    }
    return 0;
}
