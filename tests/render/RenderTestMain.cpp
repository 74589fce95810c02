/*
 * Runs the registered tests with JUCE initialised and a PrivateHome alive throughout.
 */
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "PrivateHome.h"

int main(int argc, char** argv)
{
    vexiltest::PrivateHome home;
    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
