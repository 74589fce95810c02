#pragma once

#include <cstdint>

namespace vexildelay
{

// One slot's settings, handed over once per block. The defaults are the record's own; the
// processor fills every field before use.
struct SlotParams
{
    std::int32_t algo = 0;
    float time = 0.3f;
    std::int32_t subdiv = 2;
    float feedback = 0.4f;
    float modRate = 0.25f;
    float modDepth = 0.2f;
    float wet = 0.5f;
    float dry = 1.0f;
    float tone = 0.5f;
    float lowCut = 0.0f;
    float highCut = 0.0f;
    float tail = 0.5f;
    float pan = 0.5f;
    bool enabled = true;
    bool pingPong = false;
    bool reverse = false;
    float duck = 0.0f;
    float pitch = 0.5f;
    float density = 0.25f;
    float pattern = 0.0f;
    float sweep = 0.5f;
    float saturation = 0.3f;
    std::int32_t subdivB = 3;
    float feedbackB = 0.35f;
    float delayMix = 0.5f;
    float filter = 0.5f;
    float output = 0.667f;
    bool octEnabled = false;
    std::int32_t octMode = 1;
    float octLevel = 0.5f;
    float octDry = 1.0f;
    float octFeedback = 0.0f;
    // Tempo sync: with `sync` on and a host tempo (beats per minute, 0 when the host reports
    // none), the time follows the tempo and `time` waits for sync to go off.
    bool sync = false;
    float hostBpm = 0.0f;
};

bool operator==(const SlotParams& a, const SlotParams& b);
inline bool operator!=(const SlotParams& a, const SlotParams& b) { return ! (a == b); }

} // namespace vexildelay
