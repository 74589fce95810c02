/*
 * Tells regular files from other kinds and loads a whole file into memory under a size limit. Away
 * from Windows, the check and the read share one descriptor, so what was checked is what gets
 * read. The caller's block is replaced as the last step, once everything has succeeded.
 */
#include "RegularFile.h"

#include <cerrno>
#include <filesystem>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace vexildelay::RegularFile
{

bool is(const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(file.getFullPathName().toStdString()), error);
}

bool read(const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& out)
{
   #if JUCE_WINDOWS
    if (! is(file))
        return false;
    juce::FileInputStream in(file);
    juce::MemoryBlock bytes;
    // One byte more than the limit is asked for, so an oversized file gives itself away: with a
    // limit of 100, 101 bytes come back and are refused.
    if (! in.openedOk() || (juce::int64) in.readIntoMemoryBlock(bytes, (ssize_t) maxBytes + 1) > maxBytes)
        return false;
    out = std::move(bytes);
    return true;
   #else
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;

    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (juce::int64) info.st_size <= maxBytes;

    // The size is read again as the file is read: it may have grown since fstat.
    juce::MemoryBlock bytes;
    if (ok)
    {
        // The stream trims `bytes` to the length written when it is destroyed, so this scope must
        // end before the block is moved out.
        juce::MemoryOutputStream collected(bytes, false);
        char chunk[16384];
        for (;;)
        {
            const auto got = ::read(fd, chunk, sizeof chunk);
            if (got == 0)
                break;
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 || (juce::int64) collected.getDataSize() + got > maxBytes)
            {
                ok = false;
                break;
            }
            collected.write(chunk, (size_t) got);
        }
    }
    ::close(fd);

    if (ok)
        out = std::move(bytes);
    return ok;
   #endif
}

} // namespace vexildelay::RegularFile
