#pragma once

#include <juce_core/juce_core.h>

namespace vexildelay
{

// Where the current sound came from: a factory preset, a user's preset file (saved, imported or
// recalled by program change), or neither; and whether the settings were changed since.
struct PresetSource
{
    enum class Kind
    {
        none,
        factory,
        userFile
    };

    Kind kind = Kind::none;
    int factoryIndex = -1;   // 0-based, for Kind::factory
    juce::File file;         // for Kind::userFile
    bool modified = false;

    static PresetSource factory(int index);
    static PresetSource userFile(const juce::File& file);

    // What the display calls it: the factory preset's name, the file's name without its
    // extension, or "No preset".
    juce::String name() const;

    bool sameOrigin(const PresetSource& other) const;
    bool operator==(const PresetSource& other) const { return sameOrigin(other) && modified == other.modified; }
    bool operator!=(const PresetSource& other) const { return ! (*this == other); }
};

} // namespace vexildelay
