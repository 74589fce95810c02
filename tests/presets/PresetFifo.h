#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <juce_core/juce_core.h>

namespace vexiltest
{

// A FIFO named like a preset file. Whoever opens it for reading waits until a writer comes, so
// code that opens it blindly hangs there; release() plays that writer once.
class PresetFifo
{
public:
    explicit PresetFifo(juce::File path) : file(std::move(path))
    {
        file.getParentDirectory().createDirectory();
        created = ::mkfifo(file.getFullPathName().toRawUTF8(), 0600) == 0;
    }

    ~PresetFifo() { file.deleteFile(); }

    bool exists() const { return created; }

    // Opens and closes the writing end, which lets a reader blocked in open() go on (to an
    // immediate end of file). Does nothing when nobody is reading.
    void release() const
    {
        const int fd = ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }

    const juce::File file;

private:
    bool created = false;
};

// Guards a step that must not wait on `fifo`: if the step is still running after `timeoutMs`,
// the watchdog keeps releasing the FIFO so the step can return and the test report the hang
// instead of hanging itself.
class FifoWatchdog
{
public:
    FifoWatchdog(const PresetFifo& fifo, int timeoutMs)
        : thread([this, &fifo, timeoutMs] {
              std::unique_lock<std::mutex> lock(mutex);
              if (wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return stopping; }))
                  return;
              stuck = true;
              while (! wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopping; }))
                  fifo.release();
          })
    {
    }

    ~FifoWatchdog() { stop(); }

    // Ends the watch; true when the guarded step had to be released.
    bool stop()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
        return stuck.load();
    }

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::atomic<bool> stuck { false };
    std::thread thread;
};

} // namespace vexiltest
