// Any bytes as a preset file's text: reading must never crash, never let a number that is not finite
// into the record, leave the record untouched when it refuses the text, and what it accepts
// must write and read back unchanged.

#include <cmath>
#include <cstdint>

#include "presets/PresetManager.h"
#include "presets/PresetValues.h"

using vexildelay::PresetData;
using vexildelay::PresetManager;

namespace
{
void require(bool condition)
{
    if (! condition)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Decoded as a preset file is: UTF-8, UTF-16 after its byte-order mark, else Windows-1252.
    const auto text = juce::String::createStringFromData(data, (int) size);
    const auto untouched = PresetManager::serializeToJson(PresetData {});

    PresetData record;
    const bool accepted = PresetManager::deserializeFromJson(text, record);
    for (float value : vexildelay::toPresetValues(record).plain)
        require(std::isfinite(value));

    const auto written = PresetManager::serializeToJson(record);
    if (! accepted)
    {
        require(written == untouched);
        return 0;
    }

    PresetData again;
    require(PresetManager::deserializeFromJson(written, again));
    require(PresetManager::serializeToJson(again) == written);
    return 0;
}
