#pragma once

#include <juce_core/juce_core.h>

namespace corvane::updater
{

// True when `candidate` is a later release than `current`. Both may carry a leading "v" and a
// suffix such as "-beta"; only the first three numbers are compared, missing ones count 0.
bool isNewerVersion(const juce::String& candidate, const juce::String& current);

} // namespace corvane::updater
