#include "UpdateServer.h"

namespace vexiltest
{

UpdateServer::UpdateServer()
{
    const auto temp = juce::File::getSpecialLocation(juce::File::tempDirectory);
    root = temp.getNonexistentChildFile("update-server", {}, false);
    root.createDirectory();

    const auto portFile = temp.getNonexistentChildFile("update-server-port", ".txt", false);

    if (! process.start(juce::StringArray { VEXIL_TEST_PYTHON, VEXIL_UPDATE_TEST_SERVER,
                                            root.getFullPathName(), portFile.getFullPathName() }, 0))
        return;

    for (int waited = 0; waited < 10000 && port == 0 && process.isRunning(); waited += 20)
    {
        if (portFile.existsAsFile())
            port = portFile.loadFileAsString().trim().getIntValue();
        else
            juce::Thread::sleep(20);
    }

    portFile.deleteFile();
}

UpdateServer::~UpdateServer()
{
    process.kill();
    process.waitForProcessToFinish(2000);
    root.deleteRecursively();
}

juce::String UpdateServer::url(const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String(port) + path;
}

void UpdateServer::putFile(const juce::String& name, const juce::MemoryBlock& content) const
{
    const auto file = root.getChildFile(name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    file.create();   // replaceWithData would delete the file for empty content
    file.appendData(content.getData(), content.getSize());
}

void UpdateServer::putText(const juce::String& name, const juce::String& content) const
{
    putFile(name, juce::MemoryBlock(content.toRawUTF8(), content.getNumBytesAsUTF8()));
}

int unusedLoopbackPort()
{
    juce::StreamingSocket socket;
    if (! socket.createListener(0, "127.0.0.1"))
        return 9;   // discard: nothing listens there on a test machine

    const auto port = socket.getBoundPort();
    socket.close();
    return port;
}

} // namespace vexiltest
