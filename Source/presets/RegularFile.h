#pragma once

#include <juce_core/juce_core.h>

namespace vexildelay::RegularFile
{

// True when `file` (after following symbolic links) is a plain file. A FIFO, socket or device
// named like a preset is not one: opening it for reading could block, or never end.
bool is(const juce::File& file);

// Reads the whole of `file` into `out`, refusing anything but a regular file without waiting on
// it: the check is made on the opened handle, which is opened non-blocking, so a FIFO put in
// place of a file between a listing and the read cannot hang the reader. False when the file
// cannot be opened, is not regular, or holds more than `maxBytes`; `out` is then unchanged.
bool read(const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& out);

} // namespace vexildelay::RegularFile
