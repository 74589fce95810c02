#pragma once

#include <cstdlib>
#include <memory>

#include <juce_core/juce_core.h>

namespace vexiltest
{

// Keeps a test process's network traffic on this machine. The plug-ins reach the network through
// curl, which sends every request to the proxy its environment names; this is that proxy, on
// the loopback address. It answers nobody: it notes the first line of each request (for an
// HTTPS address, "CONNECT host:443 ...") and hangs up, so a request fails at once.
class LoopbackProxy : private juce::Thread
{
public:
    LoopbackProxy() : juce::Thread("LoopbackProxy")
    {
        if (listener.createListener(0, "127.0.0.1"))
            port = listener.getBoundPort();
    }

    ~LoopbackProxy() override
    {
        signalThreadShouldExit();
        listener.close();
        stopThread(2000);
    }

    // Points curl's proxy variables at this proxy, then starts answering. Call first thing in
    // main, before any other thread exists (setenv is not safe against concurrent readers).
    bool install()
    {
        if (port <= 0)
            return false;
        const auto address = "http://127.0.0.1:" + juce::String(port);
        for (const char* name : { "https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY" })
            ::setenv(name, address.toRawUTF8(), 1);
        for (const char* name : { "no_proxy", "NO_PROXY" })
            ::unsetenv(name);
        startThread();
        return true;
    }

    juce::StringArray requests() const
    {
        const juce::ScopedLock sl(lock);
        return seen;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> client(listener.waitForNextConnection());
            if (client == nullptr)
                continue;

            juce::String line;
            char c = 0;
            while (line.length() < 1000 && client->waitUntilReady(true, 2000) == 1 && client->read(&c, 1, true) == 1
                   && c != '\n')
                line += juce::String::charToString((juce::juce_wchar) (juce::uint8) c);

            const juce::ScopedLock sl(lock);
            seen.add(line.trim());
        }
    }

    juce::StreamingSocket listener;
    int port = 0;
    juce::CriticalSection lock;
    juce::StringArray seen;
};

// The proxy of the host tests' process, installed by their main().
LoopbackProxy& loopbackProxy();

} // namespace vexiltest
