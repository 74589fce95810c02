#pragma once

#include <optional>

#include <juce_audio_processors/juce_audio_processors.h>

namespace vexiltest
{

// A host's transport as a plug-in sees it: a tempo, or none (a host that reports a position
// without one), or no position at all (`reportsPosition` false, as JUCE's LV2 wrapper in a block
// the host sent no position for).
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedPlayHead(std::optional<double> beatsPerMinute = {}) : bpm(beatsPerMinute) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! reportsPosition)
            return {};
        PositionInfo info;
        info.setIsPlaying(true);
        if (bpm)
            info.setBpm(*bpm);
        return info;
    }

    std::optional<double> bpm;
    bool reportsPosition = true;
};

} // namespace vexiltest
