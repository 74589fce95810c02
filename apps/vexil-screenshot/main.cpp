// vexil-screenshot [options] OUTPUT.png [SCALE]
// Paints the editor as a host opens it into a PNG, without putting a window on screen and without
// the update check an editor makes on opening: at any size the editor takes, with any parameter
// settings, with the setup overlay open or closed, whole or one part (see --help).

#include <iostream>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "OfflineRenderer.h"
#include "PluginProcessor.h"
#include "ScreenshotOptions.h"
#include "update/VexilUpdateChecker.h"

// JUCE's own dispatch step (juce_events); the build forbids modal loops, so runDispatchLoopUntil
// is not there to call.
namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

using namespace vexilscreenshot;

namespace
{
// Lets the editor's posted messages and first timer ticks run, as they would before a host's
// window is first painted.
void settle(int ms)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < deadline)
        if (! juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(2);
}

juce::Component* findPart(juce::Component& root, const juce::String& id)
{
    for (auto* child : root.getChildren())
    {
        if (child->getComponentID() == id)
            return child;
        if (auto* inner = findPart(*child, id))
            return inner;
    }
    return nullptr;
}

// Sizes the editor as a host's window would (within its limits and proportions). Returns an
// error text when it does not take the size asked for.
juce::String resize(juce::AudioProcessorEditor& editor, int width, int height)
{
    editor.setBoundsConstrained({ 0, 0, width, height });
    if (editor.getWidth() == width && editor.getHeight() == height)
        return {};
    juce::String limits;
    if (const auto* c = editor.getConstrainer())
        limits = " (it takes " + juce::String(c->getMinimumWidth()) + "x" + juce::String(c->getMinimumHeight()) + " to "
                 + juce::String(c->getMaximumWidth()) + "x" + juce::String(c->getMaximumHeight())
                 + " in its proportions)";
    return "the editor does not take " + juce::String(width) + "x" + juce::String(height) + limits + "; nearest: "
           + juce::String(editor.getWidth()) + "x" + juce::String(editor.getHeight());
}

bool writePng(const juce::Image& image, const juce::File& out)
{
    out.getParentDirectory().createDirectory();
    const auto temporary = out.getSiblingFile(out.getFileName() + ".part");
    {
        juce::FileOutputStream stream(temporary);
        juce::PNGImageFormat png;
        if (! stream.openedOk() || ! stream.truncate().wasOk() || ! png.writeImageToStream(image, stream))
        {
            temporary.deleteFile();
            return false;
        }
    }
    if (! temporary.moveFileTo(out))
    {
        temporary.deleteFile();
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    const auto parsed = parseScreenshotArguments(args);
    if (parsed.error.isNotEmpty())
    {
        std::cerr << "vexil-screenshot: error: " << parsed.error << "\n";
        return 2;
    }
    const auto& options = parsed.options;
    if (options.showHelp)
    {
        std::cout << screenshotUsageText();
        return 0;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    // A picture needs no network: the editor opens without asking the update server.
    corvane::updater::VexilUpdateChecker::getInstance().setAutomaticChecks(false);
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile(options.outputPath);

    juce::Image image;
    {
        // The processor holds its delay memory inline (about 54 MiB), so it lives on the heap.
        auto processor = std::make_unique<VexilAudioProcessor>();

        // The settings first, so the editor opens on them as a host's would.
        vexilrender::RenderOptions settings;
        settings.preset = options.preset;
        settings.assignments = options.assignments;
        juce::StringArray warnings;
        const auto error = vexilrender::applySettings(*processor, settings, warnings);
        for (const auto& warning : warnings)
            std::cerr << "vexil-screenshot: warning: " << warning << "\n";
        if (error.isNotEmpty())
        {
            std::cerr << "vexil-screenshot: error: " << error << "\n";
            return 1;
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditorIfNeeded());
        if (const auto sizeError = resize(*editor, options.width > 0 ? options.width : kDesignWidth,
                                          options.height > 0 ? options.height : kDesignHeight);
            sizeError.isNotEmpty())
        {
            std::cerr << "vexil-screenshot: error: " << sizeError << "\n";
            return 1;
        }

        if (options.overlay)
        {
            // As a click on the setup button opens it.
            auto* button = dynamic_cast<juce::Button*>(findPart(*editor, "setup"));
            if (button == nullptr || ! button->onClick)
            {
                std::cerr << "vexil-screenshot: error: the editor has no setup button to open the overlay with\n";
                return 1;
            }
            button->onClick();
        }
        settle(200);

        auto area = editor->getLocalBounds();
        if (options.part.isNotEmpty())
        {
            auto* part = findPart(*editor, options.part);
            if (part == nullptr || ! part->isVisible())
            {
                std::cerr << "vexil-screenshot: error: the editor shows no part " << options.part.quoted()
                          << " (try panelA, panelB or centre)\n";
                return 1;
            }
            area = editor->getLocalArea(part, part->getLocalBounds());
        }
        image = editor->createComponentSnapshot(area, true, options.scale);
    }

    if (! writePng(image, out))
    {
        std::cerr << "vexil-screenshot: cannot write " << out.getFullPathName() << "\n";
        return 1;
    }
    std::cout << out.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return 0;
}
