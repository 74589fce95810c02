#pragma once

#include <optional>

#include <juce_core/juce_core.h>

#include "PresetSource.h"
#include "PresetValues.h"

// The preset identity in the host's saved state: one child element of the parameter tree's XML.
// It carries no "id" attribute, so the parameter tree (of this build or an older one) passes it
// over when it restores the parameters.
namespace vexildelay::PresetSourceState
{

inline constexpr const char* tag = "PresetSource";

// `values` are the preset's own values, as the parameters took them when it was recalled or
// saved: comparing them with the restored parameters tells whether the sound was changed since,
// even after an older build edited the parameters and kept this element unread.
std::unique_ptr<juce::XmlElement> toXml(const PresetSource& source, const PresetValues& values);

struct Restored
{
    PresetSource source;                 // `modified` as it was saved
    std::optional<PresetValues> values;  // missing when absent or unreadable
};

Restored fromXml(const juce::XmlElement& element);

} // namespace vexildelay::PresetSourceState
