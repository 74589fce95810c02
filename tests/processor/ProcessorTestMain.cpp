#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "PrivateHome.h"
#include "presets/PresetLibrary.h"

// JUCE's message manager and singletons must exist for processors and parameters.
int main(int argc, char** argv)
{
    vexiltest::PrivateHome home;
    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    // One preset library for the whole run, as in a host with an instance open: a preset saved
    // by a test is then scanned while the test goes on to build its processor.
    juce::SharedResourcePointer<vexildelay::PresetLibrary> library;
    return RUN_ALL_TESTS();
}
