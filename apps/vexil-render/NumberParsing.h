/*
 * Strict text-to-number parsing for the command line, where anything but a complete number gives
 * an empty optional.
 */
#pragma once

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

#include <juce_core/juce_core.h>

namespace vexilrender
{

// The whole text must be a finite number; juce::String::getDoubleValue would read "abc" as 0.
inline std::optional<double> parseNumber(const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;
    const char* begin = trimmed.toRawUTF8();
    char* end = nullptr;
    // strtod sets errno on overflow but does not clear it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    const double value = std::strtod(begin, &end);
    if (end == begin || *end != '\0' || errno == ERANGE || ! std::isfinite(value))
        return std::nullopt;
    return value;
}

inline std::optional<int> parseInteger(const juce::String& text)
{
    const auto value = parseNumber(text);
    // The size limit must precede the cast, which is undefined for values beyond int. "1e3" gives
    // 1000; "2.5" is refused.
    if (! value || *value != std::floor(*value) || std::fabs(*value) > 1.0e9)
        return std::nullopt;
    return static_cast<int>(*value);
}

} // namespace vexilrender
