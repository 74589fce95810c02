#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "DspTestUtils.h"
#include "dsp/DelayEngine.h"
#include "dsp/TempoSync.h"
#include "dsp/VexilSlot.h"

using namespace vexiltest;
using vexildelay::DelayEngine;
using vexildelay::QuarterNoteMs;
using vexildelay::SlotParams;
using vexildelay::VexilSlot;

namespace
{
constexpr float kRate = 48000.0f;

float knobFor(float ms) { return std::log(ms / 20.0f) / std::log(100.0f); }

class TempoSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = std::make_unique<DelayEngine>();
        engine->Init(kRate);
        engine->SetFeedback(0.0f);
    }

    void run(int samples)
    {
        float l, r;
        for (int n = 0; n < samples; ++n)
            engine->Process(0.0f, 0.0f, l, r);
    }

    std::unique_ptr<DelayEngine> engine;
};

// A slot with one clean echo: Digital, unmodulated, no repeats, wet only, nothing ringing on.
SlotParams oneEcho()
{
    SlotParams p;
    p.algo = 0;
    p.modDepth = 0.0f;
    p.feedback = 0.0f;
    p.wet = 1.0f;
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
    for (double noTempo : { 0.0, -120.0, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity() })
        EXPECT_EQ(QuarterNoteMs(noTempo), 0.0f) << noTempo;
}

TEST_F(TempoSyncTest, EverySubdivisionIsTheNoteValueItsNameSays)
{
    struct Case { double bpm; std::uint8_t subdiv; float expectedMs; };
    const Case cases[] = {
        { 120.0, 2, 500.0f },      // "1/4"
        { 120.0, 3, 375.0f },      // "1/8." a dotted eighth
        { 120.0, 8, 187.5f },      // "1/16." a dotted sixteenth, not 0.1875 of a quarter
        { 120.0, 4, 333.3333f },   // "1/4T"
        { 120.0, 0, 1000.0f },     // "1/2"
        { 90.0, 1, 1000.0f },      // "1/4."
        { 140.0, 5, 214.2857f },   // "1/8"
        { 100.0, 6, 200.0f },      // "1/8T"
        { 150.0, 7, 100.0f },      // "1/16"
        { 60.0, 9, 166.6667f },    // "1/16T"
        { 20.0, 0, 2000.0f },      // a 6 s half note stays within the 2 s the lines hold
        { 1000.0, 9, 20.0f },      // and a 10 ms triplet sixteenth within the 20 ms floor
    };
    for (const auto& c : cases)
    {
        engine->Init(kRate);
        engine->SetSubdiv(c.subdiv);
        engine->SetSyncedTime(QuarterNoteMs(c.bpm));
        EXPECT_NEAR(engine->TimeMs(), c.expectedMs, 0.001f) << c.bpm << " BPM, subdivision " << int(c.subdiv);
    }
}

TEST_F(TempoSyncTest, TheSecondHeadTakesItsNoteValueToo)
{
    engine->SetSubdivB(8);
    engine->SetSyncedTime(QuarterNoteMs(120.0));
    EXPECT_FLOAT_EQ(engine->TimeMs(), 500.0f);
    EXPECT_FLOAT_EQ(engine->TimeBMs(), 187.5f);
}

TEST_F(TempoSyncTest, BackOnTheKnobTheSubdivisionsAreMultipliersAgain)
{
    engine->SetSubdiv(8);
    engine->SetSyncedTime(QuarterNoteMs(120.0));
    ASSERT_TRUE(engine->Synced());
    engine->SetTimeV01(0.5f);
    EXPECT_FALSE(engine->Synced());
    EXPECT_NEAR(engine->TimeMs(), 37.5f, 0.001f);   // 200 ms x 0.1875
}

TEST_F(TempoSyncTest, ATempoChangeMovesLikeTheTimeKnob)
{
    const auto& time = engine->DigitalAlgo().Time();
    engine->SetSyncedTime(QuarterNoteMs(120.0));
    run(9600);

    engine->SetSyncedTime(QuarterNoteMs(121.0));   // under 6 %: glides
    EXPECT_FALSE(time.Fading());
    run(100);
    engine->SetSyncedTime(QuarterNoteMs(150.0));   // a big step while the tempo is moving glides too
    EXPECT_FALSE(time.Fading());
    run(48000);
    EXPECT_FLOAT_EQ(time.Now(), 0.4f * kRate) << "the glide lands on the new quarter note";

    run(7200);                                      // 150 ms later a big step may jump
    engine->SetSyncedTime(QuarterNoteMs(100.0));
    EXPECT_TRUE(time.Fading());
}

TEST_F(TempoSyncTest, ATempoRampGlidesWithoutEverJumping)
{
    const auto& time = engine->DigitalAlgo().Time();
    engine->SetSyncedTime(QuarterNoteMs(90.0));
    run(9600);
    // 90 to 180 BPM over two seconds, one step per 256-sample block: the time halves.
    for (int block = 0; block < 375; ++block)
    {
        engine->SetSyncedTime(QuarterNoteMs(90.0 + 90.0 * block / 374.0));
        EXPECT_FALSE(time.Fading()) << "block " << block;
        run(256);
    }
    run(48000);
    EXPECT_FLOAT_EQ(time.Now(), 16000.0f);
}

TEST_F(TempoSyncTest, SwitchingSyncChangesTheDottedSixteenthLikeASubdivisionChange)
{
    engine->SetSubdiv(8);
    engine->SetTimeV01(knobFor(500.0f));
    run(9600);
    engine->SetSyncedTime(500.0f);   // the same quarter: only "1/16." changes its meaning
    EXPECT_NEAR(engine->TimeMs(), 187.5f, 0.01f);
    EXPECT_TRUE(engine->DigitalAlgo().Time().Fading());

    engine->Init(kRate);
    engine->SetTimeV01(knobFor(500.0f));
    run(9600);
    engine->SetSyncedTime(500.0f);   // "1/4" means the same either way: nothing moves
    EXPECT_FALSE(engine->DigitalAlgo().Time().Fading());
    EXPECT_NEAR(engine->TimeMs(), 500.0f, 0.01f);
}

TEST(TempoSyncSlot, TheEchoLandsOnTheNoteValueOnlyWhileSyncedToAReportedTempo)
{
    struct Case { const char* what; bool sync; float bpm; std::int32_t subdiv; std::size_t echo; };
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
