#pragma once

#include <cstddef>

namespace vexiltest
{

// Counts, on the calling thread while a ScopedLockCount is alive, every call that can make the
// thread wait for another or enter the kernel on another's behalf: pthread mutex, read-write and
// spin locks (taken or tried), condition-variable wake-ups (pthread's and
// std::condition_variable's), semaphore posts, and write() (how a message reaches a waiting
// message loop). The test program defines these functions itself, so the calls of the processor,
// JUCE and the standard library's inline code all pass through here.
class ScopedLockCount
{
public:
    ScopedLockCount();
    ~ScopedLockCount();

    std::size_t locks() const;      // mutex, read-write and spin locks, taken or tried
    std::size_t wakeUps() const;    // condition variables signalled, semaphores posted
    std::size_t writes() const;     // write() calls
};

} // namespace vexiltest
