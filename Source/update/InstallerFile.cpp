#include "InstallerFile.h"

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

void InstallerFile::openWithDesktopHandler(const juce::File& installer)
{
    // An argument list, never a shell line, and never the file itself as the program: the
    // desktop decides what opens a package.
    juce::ChildProcess opener;
    if (opener.start(juce::StringArray { "xdg-open", installer.getFullPathName() }, 0))
        opener.waitForProcessToFinish(2000);   // reaps xdg-open, which returns once it hands over
}

} // namespace corvane::updater
