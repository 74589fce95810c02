// vexil-screenshot OUTPUT.png [SCALE]
// Paints the editor exactly as a host opens it (default size, default settings) into a PNG,
// without putting a window on screen, and without the update check an editor makes on opening. SCALE (default 1) renders at a multiple of the logical size.

#include <iostream>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "PluginProcessor.h"
#include "update/VexilUpdateChecker.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::cerr << "usage: vexil-screenshot OUTPUT.png [SCALE]\n";
        return 2;
    }
    const float scale = argc == 3 ? juce::String(argv[2]).getFloatValue() : 1.0f;
    if (scale <= 0.0f || scale > 4.0f)
    {
        std::cerr << "vexil-screenshot: SCALE must be above 0 and at most 4\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    // A picture needs no network: the editor opens without asking the update server.
    corvane::updater::VexilUpdateChecker::getInstance().setAutomaticChecks(false);
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(argv[1]));

    juce::Image image;
    {
        // The processor holds its delay memory inline (about 54 MiB), so it lives on the heap.
        auto processor = std::make_unique<VexilAudioProcessor>();
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditorIfNeeded());
        image = editor->createComponentSnapshot(editor->getLocalBounds(), true, scale);
    }

    out.getParentDirectory().createDirectory();
    const auto temporary = out.getSiblingFile(out.getFileName() + ".part");
    {
        juce::FileOutputStream stream(temporary);
        juce::PNGImageFormat png;
        if (! stream.openedOk() || ! stream.truncate().wasOk() || ! png.writeImageToStream(image, stream))
        {
            std::cerr << "vexil-screenshot: cannot write " << out.getFullPathName() << "\n";
            temporary.deleteFile();
            return 1;
        }
    }
    if (! temporary.moveFileTo(out))
    {
        std::cerr << "vexil-screenshot: cannot write " << out.getFullPathName() << "\n";
        temporary.deleteFile();
        return 1;
    }
    std::cout << out.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return 0;
}
