#pragma once

#include <cstdlib>

#include <juce_core/juce_core.h>

namespace vexiltest
{

// Points HOME, where JUCE finds the per-user folders on Linux, at a fresh folder of this
// process's own, removed again at exit: tests never see or touch the real user's presets, and
// test processes running side by side never see each other's. Create it first thing in main,
// before any thread exists (setenv is not safe against concurrent readers).
class PrivateHome
{
public:
    PrivateHome()
        : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getChildFile("vexil-test-home-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~PrivateHome() { folder.deleteRecursively(); }

    const juce::File folder;
};

} // namespace vexiltest
