#include <cstdlib>

#include <unistd.h>

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

// ctest runs these tests side by side in one temporary folder; each process takes a folder of
// its own inside it, so downloads and servers of parallel tests never meet.
static juce::File useOwnTemporaryFolder()
{
    const auto shared = juce::File::getSpecialLocation(juce::File::tempDirectory);
    const auto own = shared.getChildFile("process-" + juce::String((int) ::getpid()));
    own.deleteRecursively();
    own.createDirectory();
    ::setenv("TMPDIR", own.getFullPathName().toRawUTF8(), 1);
    return own;
}

// The checker posts its notifications through JUCE's message manager.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const auto temporary = useOwnTemporaryFolder();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    temporary.deleteRecursively();
    return result;
}
