#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterIds.h"

// Parameter changes made on the audio thread (MIDI control changes, program changes) without a
// lock, an allocation or a system call there. The new value goes into the parameter at once, so
// the block and every later one play it; the parameter's listeners (the host's wrapper, the
// editor's controls, the parameter tree) hear of it a moment later on the message thread, since
// telling them takes their locks and posts messages.
//
// Until the tree has heard, its raw value still holds the old number, so read() takes the value
// from the parameter itself. Whoever writes the parameter next (host automation, an editor
// control, a state restore) wins as always, and the late announcement sends the parameter's value
// as it is by then: it never brings an older value back.
class ParameterHandOff : private juce::Timer
{
public:
    static constexpr int kNumParams = vexildelay::ParamIds::kNumParams;
    using Parameters = std::array<juce::RangedAudioParameter*, kNumParams>;
    using RawValues = std::array<std::atomic<float>*, kNumParams>;

    // Both tables are the owner's and must outlive this; they are read only once they are filled.
    ParameterHandOff(const Parameters& parameters, const RawValues& rawValues);
    ~ParameterHandOff() override;

    // Sets parameter `index` (host order) without telling anyone yet; for the audio thread, safe
    // on any. A plain value goes through the parameter's range, which clamps it; one that is not a
    // finite number is ignored.
    void setNormalised(int index, float normalised) noexcept;
    void setPlain(int index, float plain) noexcept;

    // The plain value of parameter `index` now, as the tree will hold it; any thread.
    float read(int index) const noexcept;

    // Tells the listeners of every parameter set since the last call its value as it is now; when
    // it returns, the tree holds every value set before the call, whatever other thread is
    // announcing meanwhile. The timer calls this on the message thread; saving and restoring state
    // call it too, so that the tree is current. Never on the audio thread.
    void announce();

private:
    static constexpr int kAnnouncementsPerSecond = 30;

    void timerCallback() override
    {
        if (anyPending.load(std::memory_order_acquire))
            announce();
    }

    const Parameters& parameters;
    const RawValues& rawValues;
    // Per parameter: 0 once the tree has heard, otherwise the number of the write it has not.
    std::array<std::atomic<std::uint32_t>, kNumParams> pending {};
    std::atomic<bool> anyPending { false };
    std::atomic<std::uint32_t> writes { 0 };

    JUCE_DECLARE_NON_COPYABLE(ParameterHandOff)
};

// Inline: the processor reads every parameter once a block.
inline float ParameterHandOff::read(int index) const noexcept
{
    // The tree computes its raw value from the parameter's in just this way once it hears. (Not
    // always: until a parameter is first written its raw value is the unsnapped default, which the
    // engine has always played.)
    if (pending[(size_t) index].load(std::memory_order_acquire) != 0)
    {
        const auto& param = *parameters[(size_t) index];
        return param.convertFrom0to1(param.getValue());
    }
    return rawValues[(size_t) index]->load(std::memory_order_relaxed);
}
