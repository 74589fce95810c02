#pragma once

#include <juce_core/juce_core.h>

namespace vexiltest
{

// A real HTTP server on 127.0.0.1 (Python's http.server with tests/update/update_test_server.py),
// serving a fresh temporary folder. Started by the constructor, stopped by the destructor.
class UpdateServer
{
public:
    UpdateServer();
    ~UpdateServer();

    bool isRunning() const { return port > 0; }

    // "http://127.0.0.1:<port>", followed by `path` when given.
    juce::String url(const juce::String& path = {}) const;

    void putFile(const juce::String& name, const juce::MemoryBlock& content) const;
    void putText(const juce::String& name, const juce::String& content) const;

private:
    juce::File root;
    juce::ChildProcess process;
    int port = 0;
};

// A loopback port with no listener behind it, so a connection is refused.
int unusedLoopbackPort();

} // namespace vexiltest
