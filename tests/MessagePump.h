#pragma once

#include <juce_events/juce_events.h>

// JUCE's own dispatch step (juce_events); the build forbids modal loops, so runDispatchLoopUntil
// is not there to call.
namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace vexiltest
{

// Runs the message loop until `done()` holds or `timeoutMs` passes; returns `done()`.
template <typename Predicate>
bool pumpUntil(Predicate done, int timeoutMs = 15000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done() && juce::Time::getMillisecondCounter() < deadline)
        if (! juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(2);

    return done();
}

// Runs the message loop for `ms`, delivering whatever arrives in that time.
inline void pumpFor(int ms)
{
    pumpUntil([] { return false; }, ms);
}

// Delivers the messages already posted, such as a combo box's asynchronous change.
inline void dispatchPendingMessages()
{
    for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

} // namespace vexiltest
