/*
 * Checks tempo sync first as plain arithmetic, then by the delay a whole slot produces. For the
 * second part, each case sets the sync fields on a wet-only, single-echo setup and sends an
 * impulse through a new slot. The position of the output's peak is then the delay in samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "DspTestUtils.h"
#include "dsp/TempoSync.h"
#include "dsp/VexilSlot.h"

using namespace vexiltest;
using vexildelay::QuarterNoteMs;
using vexildelay::SlotParams;
using vexildelay::VexilSlot;

namespace
{
constexpr float kRate = 48000.0f;

// A slot with one clean echo: Digital, unmodulated, no repeats, wet only, nothing ringing on.
SlotParams oneEcho()
{
    SlotParams p;
    p.algo = 0;
    p.modDepth = 0.0f;
    p.feedback = 0.0f;
    p.wet = 1.0f;
    // Any dry signal would put the impulse itself in the output, where it could be taken for the
    // echo's peak.
    p.dry = 0.0f;
    p.tail = 0.0f;
    p.time = 0.35f;
    return p;
}

// Where the echo of an impulse lands, in samples after it.
std::size_t echoOf(const SlotParams& p)
{
    auto slot = std::make_unique<VexilSlot>();
    slot->UpdateParams(p);
    slot->Init(kRate);
    const auto in = impulse(100000);
    std::vector<float> outL, outR;
    render(*slot, in, in, outL, outR);
    return peakIndex(outL);
}
} // namespace

TEST(TempoSyncMath, AQuarterNoteLastsSixtyThousandMillisecondsOverTheTempo)
{
    EXPECT_FLOAT_EQ(QuarterNoteMs(120.0), 500.0f);
    EXPECT_FLOAT_EQ(QuarterNoteMs(90.0), 666.6667f);
    // Without a usable tempo the result must be exactly 0; NaN would fail here, as it equals
    // nothing.
    for (double noTempo : { 0.0, -120.0, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity() })
        EXPECT_EQ(QuarterNoteMs(noTempo), 0.0f) << noTempo;
}

TEST(TempoSyncSlot, TheEchoLandsOnTheNoteValueOnlyWhileSyncedToAReportedTempo)
{
    struct Case { const char* what; bool sync; float bpm; std::int32_t subdiv; std::size_t echo; };
    // A dotted eighth is 0.75 of a quarter: 0.75 x 500 ms x 48 samples per ms = 18000.
    const Case cases[] = {
        { "120 BPM, 1/8.: 375 ms", true, 120.0f, 3, 18000 },
        { "120 BPM, 1/16.: 187.5 ms", true, 120.0f, 8, 9000 },
        { "sync on, no tempo: the knob's 100.2 ms", true, 0.0f, 3, 3608 },
        { "sync off: the knob's time, whatever the host says", false, 120.0f, 3, 3608 },
    };
    for (const auto& c : cases)
    {
        auto p = oneEcho();
        p.subdiv = c.subdiv;
        p.sync = c.sync;
        p.hostBpm = c.bpm;
        EXPECT_NEAR((double) echoOf(p), (double) c.echo, 1.0) << c.what;
    }
}
