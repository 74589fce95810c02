#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "LoopbackProxy.h"

namespace vexiltest
{
LoopbackProxy& loopbackProxy()
{
    static LoopbackProxy proxy;
    return proxy;
}
} // namespace vexiltest

int main(int argc, char** argv)
{
    // The plug-ins under test are the ones the build ships, with the update check an editor makes
    // as it opens; the proxy keeps that check (and anything else) from leaving the machine.
    if (! vexiltest::loopbackProxy().install())
        return 1;

    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
