/*
 * Decides whether two sets of slot settings are the same, field by field; the header's operator!=
 * is its negation.
 */
#include "SlotParams.h"

namespace vexildelay
{

bool operator==(const SlotParams& a, const SlotParams& b)
{
    // A field added to SlotParams must be added here too, or a change to it alone compares as
    // equal. Floats are compared exactly, and hostBpm counts even with sync off.
    return a.algo == b.algo && a.time == b.time && a.subdiv == b.subdiv && a.feedback == b.feedback
        && a.modRate == b.modRate && a.modDepth == b.modDepth && a.wet == b.wet && a.dry == b.dry
        && a.tone == b.tone && a.lowCut == b.lowCut && a.highCut == b.highCut && a.tail == b.tail
        && a.pan == b.pan && a.enabled == b.enabled && a.pingPong == b.pingPong && a.reverse == b.reverse
        && a.duck == b.duck && a.pitch == b.pitch && a.density == b.density && a.pattern == b.pattern
        && a.sweep == b.sweep && a.saturation == b.saturation && a.subdivB == b.subdivB
        && a.feedbackB == b.feedbackB && a.delayMix == b.delayMix && a.filter == b.filter
        && a.output == b.output && a.octEnabled == b.octEnabled && a.octMode == b.octMode
        && a.octLevel == b.octLevel && a.octDry == b.octDry && a.octFeedback == b.octFeedback
        && a.sync == b.sync && a.hostBpm == b.hostBpm;
}

} // namespace vexildelay
