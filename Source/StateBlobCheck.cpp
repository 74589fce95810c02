#include "StateBlobCheck.h"

#include <algorithm>

#include <juce_core/juce_core.h>

namespace
{
// Our state holds about 75 tags; this leaves room to grow while bounding the nesting depth.
constexpr int kMaxTags = 1024;
}

bool couldBeOurState(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return false;
    const auto* bytes = static_cast<const char*>(data);
    const auto* end = bytes + sizeInBytes;

    // JUCE's XML reader recurses once per nesting level, so a blob nested some ten thousand deep
    // overflows the stack of the thread restoring it. Every level needs a '<' of its own, so
    // counting them bounds the depth. A DTD, which we never write, could declare entities that
    // expand into further nesting.
    if (std::count(bytes, end, '<') > kMaxTags)
        return false;
    const char doctype[] = "<!DOCTYPE";
    if (std::search(bytes, end, doctype, doctype + sizeof doctype - 1) != end)
        return false;

    // The text behind the 8-byte header is taken as UTF-8 without a check, and an invalid
    // sequence near its end makes the reader run past the buffer.
    if (sizeInBytes > 8)
    {
        const auto length = std::min(sizeInBytes - 8, (int) juce::ByteOrder::littleEndianInt(bytes + 4));
        if (length > 0 && ! juce::CharPointer_UTF8::isValidString(bytes + 8, length))
            return false;
    }
    return true;
}
