#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

// The checker posts its notifications through JUCE's message manager.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
