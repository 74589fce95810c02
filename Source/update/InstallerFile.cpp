#include "InstallerFile.h"

#if ! JUCE_WINDOWS
 #include <cstdlib>
#endif

namespace corvane::updater
{

juce::String InstallerFile::safeName(const juce::String& manifestName)
{
    const auto afterSlash = manifestName.fromLastOccurrenceOf("/", false, false);
    const auto name = afterSlash.fromLastOccurrenceOf("\\", false, false);

    if (name.isEmpty() || name == "." || name == "..")
        return defaultName;

    return name;
}

juce::File InstallerFile::targetIn(const juce::File& folder, const juce::String& manifestName)
{
    // File::getChildFile would read a leading '~' as a home folder.
    return juce::File(folder.getFullPathName() + juce::File::getSeparatorString() + safeName(manifestName));
}

juce::File InstallerFile::makePrivateFolder(const juce::File& parent)
{
   #if JUCE_WINDOWS
    // The temporary folder is the user's own there; a random name keeps downloads apart.
    const auto folder = parent.getChildFile("vexil-update-" + juce::Uuid().toString());
    return folder.createDirectory().wasOk() ? folder : juce::File();
   #else
    // mkdtemp picks an unused random name and creates the folder with mode 0700 in one step.
    auto pattern = (parent.getFullPathName() + "/vexil-update-XXXXXX").toStdString();
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    return juce::File(juce::String(pattern));
   #endif
}

void InstallerFile::openWithDesktopHandler(const juce::File& installer)
{
    // An argument list, never a shell line, and never the file itself as the program: the
    // desktop decides what opens a package.
    juce::ChildProcess opener;
    if (opener.start(juce::StringArray { "xdg-open", installer.getFullPathName() }, 0))
        opener.waitForProcessToFinish(2000);   // reaps xdg-open, which returns once it hands over
}

} // namespace corvane::updater
