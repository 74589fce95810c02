#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "DspTestUtils.h"
#include "dsp/VexilEngine.h"

using namespace vexiltest;
using vexildelay::SlotParams;
using vexildelay::VexilEngine;

namespace
{
constexpr float kRate = 48000.0f;
constexpr int kRamp = 960;   // 20 ms: every level and switch
constexpr int kFade = 1920;  // 40 ms: the fade at the end of every echo

class VexilEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = std::make_unique<VexilEngine>();
        engine->Init(kRate);
        a = b = SlotParams {};
        a.feedback = b.feedback = 0.0f;
        a.tail = b.tail = 0.0f;
        push();
    }

    void push()
    {
        engine->SlotA().UpdateParams(a);
        engine->SlotB().UpdateParams(b);
    }

    // Runs the engine over in (both channels); the left output.
    std::vector<float> play(const std::vector<float>& in)
    {
        std::vector<float> out(in.size());
        float r;
        for (std::size_t n = 0; n < in.size(); ++n)
            engine->Process(in[n], in[n], out[n], r);
        return out;
    }

    std::vector<float> silence(std::size_t length) { return play(std::vector<float>(length, 0.0f)); }

    std::unique_ptr<VexilEngine> engine;
    SlotParams a, b;
};

float largestStep(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    float m = 0.0f;
    for (std::size_t n = std::max<std::size_t>(from, 1); n < std::min(to, x.size()); ++n)
        m = std::max(m, std::fabs(x[n] - x[n - 1]));
    return m;
}

std::vector<float> noiseBurst(std::size_t length, std::size_t burst, float amp = 0.5f)
{
    Noise noise(77u);
    std::vector<float> x(length, 0.0f);
    for (std::size_t n = 0; n < burst; ++n)
        x[n] = amp * noise.next();
    return x;
}
} // namespace

// --- Routing and the dry signal --------------------------------------------------------------

TEST_F(VexilEngineTest, InParallelTheInputReachesTheOutputOnce)
{
    // Each slot's dry part counts half, a switched-off slot's passed input included.
    struct Case { bool enabledA, enabledB; float dryA, dryB, gain; };
    const Case cases[] = {
        { true, true, 1.0f, 1.0f, 1.0f },    // the default: both slots on at dry 1
        { true, false, 1.0f, 1.0f, 1.0f },   // slot B off passes its input
        { false, false, 1.0f, 1.0f, 1.0f },  // both off
        { true, true, 0.5f, 1.0f, 0.75f },
        { true, true, 0.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SetUp();
        a.wet = b.wet = 0.0f;
        a.enabled = c.enabledA;
        b.enabled = c.enabledB;
        a.dry = c.dryA;
        b.dry = c.dryB;
        push();
        const auto in = sine(2000, 300.0f, kRate, 0.5f);
        const auto out = play(in);
        for (std::size_t n = 0; n < in.size(); ++n)
            ASSERT_FLOAT_EQ(out[n], c.gain * in[n]) << c.enabledA << c.enabledB << " " << c.dryA << " " << c.dryB << " " << n;
    }
}

TEST_F(VexilEngineTest, InParallelEachSlotsWetPartCountsInFull)
{
    // Slot A wet only beside a switched-off slot B: in series that is slot A alone; in parallel
    // the same echoes plus half the input passed by slot B.
    const auto in = noiseBurst(24000, 4000);
    const auto playRouted = [&](int routing) {
        SetUp();
        a.dry = 0.0f;
        a.wet = 1.0f;
        a.feedback = 0.5f;
        a.modDepth = 0.0f;
        b.enabled = false;
        engine->routing = routing;
        push();
        return play(in);
    };
    const auto parallel = playRouted(0), series = playRouted(1);

    EXPECT_GT(maxAbs(series, 4811), 0.1f); // the echoes are there
    for (std::size_t n = 0; n < in.size(); ++n)
        ASSERT_NEAR(parallel[n], series[n] + 0.5f * in[n], 1e-6f) << n;
}

TEST_F(VexilEngineTest, SeriesFeedsSlotBWithSlotAsPannedOutput)
{
    engine->routing = 1;
    a.enabled = false;
    b.dry = 0.5f;
    push();
    float l, r;
    engine->Process(0.8f, -0.4f, l, r);
    EXPECT_FLOAT_EQ(l, 0.4f);
    EXPECT_FLOAT_EQ(r, -0.2f);

    // Slot A hard left: slot B hears sqrt 2 times its left output and nothing on the right.
    SetUp();
    engine->routing = 1;
    a.pan = 0.0f;
    a.wet = 0.0f;
    b.wet = 0.0f;
    push();
    for (int n = 0; n < 20000; ++n)
        engine->Process(0.0f, 0.0f, l, r);
    engine->Process(0.3f, 0.3f, l, r);
    EXPECT_NEAR(l, 0.3f * std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(r, 0.0f, 1e-4f);
}

TEST_F(VexilEngineTest, PanIsEqualPowerAndSmoothed)
{
    b.enabled = false;
    a.pan = 1.0f;
    push();
    float l, r;
    engine->Process(0.0f, 0.0f, l, r);
    EXPECT_FLOAT_EQ(engine->PanA(), 0.5025f);

    for (int n = 0; n < 20000; ++n)
        engine->Process(0.0f, 0.0f, l, r);
    EXPECT_NEAR(engine->PanA(), 1.0f, 1e-4f);

    // Hard right: slot A's left gain is 0, its right gain sqrt 2; slot B (off) passes at unity.
    // Each slot's dry part counts half in parallel.
    engine->Process(0.5f, 0.5f, l, r);
    EXPECT_NEAR(l, 0.25f, 1e-4f);
    EXPECT_NEAR(r, 0.25f + 0.25f * std::sqrt(2.0f), 1e-4f);
}

TEST_F(VexilEngineTest, CentredPanIsUnityGain)
{
    b.enabled = false;
    a.dry = 0.0f;
    push();
    float l, r;
    engine->Process(0.3f, 0.3f, l, r);
    EXPECT_FLOAT_EQ(l, 0.15f); // slot B's half of the input, untouched by its centred pan
}

TEST_F(VexilEngineTest, MasterLevelScalesTheOutput)
{
    engine->masterLevel = 2.0f;
    float l, r;
    engine->Process(0.25f, 0.25f, l, r);
    EXPECT_FLOAT_EQ(l, 2.0f * 0.25f);
}

// --- The octave voice and the dry signal -----------------------------------------------------

TEST_F(VexilEngineTest, TheSlotsDryPathsStayAlignedWhateverTheOctaveSwitches)
{
    // With the voices silent and no echoes, every routing and combination of octave switches
    // gives back exactly the input: a dry path held back by the voice's frame would comb-filter
    // against the other slot's (in parallel, x[n] + x[n - 5]: notches at 4.8 and 14.4 kHz).
    const auto in = noiseBurst(3000, 3000);
    for (int routing : { 0, 1 })
        for (int voices = 0; voices < 4; ++voices)
        {
            SetUp();
            engine->routing = routing;
            a.wet = b.wet = 0.0f;
            a.octEnabled = (voices & 1) != 0;
            b.octEnabled = (voices & 2) != 0;
            a.octLevel = b.octLevel = 0.0f;
            push();
            const auto out = play(in);
            for (std::size_t n = 0; n < in.size(); ++n)
                ASSERT_FLOAT_EQ(out[n], in[n]) << "routing " << routing << ", voices " << voices << ", sample " << n;
        }
}

// --- Levels and switches move without a click --------------------------------------------------

TEST_F(VexilEngineTest, NoLevelOrSwitchChangeStepsTheOutputMoreThanTheSignalDoesItself)
{
    // A 0.5 sine at 200 Hz with its echoes built up, then one change as a host or a MIDI
    // controller makes it, at the sine's peak. No step of the output in the 300 ms after the
    // change (where its echoes come back too) is larger than the signal's own.
    struct Case
    {
        const char* name;
        std::function<void(SlotParams&, SlotParams&)> before;
        std::function<void(SlotParams&, SlotParams&, VexilEngine&)> change;
    };
    const Case cases[] = {
        { "wet 0 to 1", [](SlotParams& x, SlotParams&) { x.wet = 0.0f; },
          [](SlotParams& x, SlotParams&, VexilEngine&) { x.wet = 1.0f; } },
        { "wet 1 to 0", [](SlotParams& x, SlotParams&) { x.wet = 1.0f; },
          [](SlotParams& x, SlotParams&, VexilEngine&) { x.wet = 0.0f; } },
        { "dry 1 to 0", nullptr, [](SlotParams& x, SlotParams&, VexilEngine&) { x.dry = 0.0f; } },
        { "feedback 0 to 1", [](SlotParams& x, SlotParams&) { x.feedback = 0.0f; },
          [](SlotParams& x, SlotParams&, VexilEngine&) { x.feedback = 1.0f; } },
        { "master level to 0", nullptr, [](SlotParams&, SlotParams&, VexilEngine& e) { e.masterLevel = 0.0f; } },
        { "master level to 2", nullptr, [](SlotParams&, SlotParams&, VexilEngine& e) { e.masterLevel = 2.0f; } },
        { "parallel to series", nullptr, [](SlotParams&, SlotParams&, VexilEngine& e) { e.routing = 1; } },
        { "slot A off", nullptr, [](SlotParams& x, SlotParams&, VexilEngine&) { x.enabled = false; } },
        { "slot B off", nullptr, [](SlotParams&, SlotParams& y, VexilEngine&) { y.enabled = false; } },
        { "slot A on", [](SlotParams& x, SlotParams&) { x.enabled = false; },
          [](SlotParams& x, SlotParams&, VexilEngine&) { x.enabled = true; } },
        { "octave voice on", nullptr, [](SlotParams& x, SlotParams&, VexilEngine&) { x.octEnabled = true; } },
        { "octave voice off", [](SlotParams& x, SlotParams&) { x.octEnabled = true; },
          [](SlotParams& x, SlotParams&, VexilEngine&) { x.octEnabled = false; } },
        { "octave level 0 to 1", [](SlotParams& x, SlotParams&) { x.octEnabled = true; x.octLevel = 0.0f; },
          [](SlotParams& x, SlotParams&, VexilEngine&) { x.octLevel = 1.0f; } },
        { "octave dry 1 to 0", [](SlotParams& x, SlotParams&) { x.octEnabled = true; },
          [](SlotParams& x, SlotParams&, VexilEngine&) { x.octDry = 0.0f; } },
        { "octave feedback 0 to 1", [](SlotParams& x, SlotParams&) { x.octEnabled = true; },
          [](SlotParams& x, SlotParams&, VexilEngine&) { x.octFeedback = 1.0f; } },
        { "dual tape output trim to the top", [](SlotParams& x, SlotParams&) { x.algo = 3; },
          [](SlotParams& x, SlotParams&, VexilEngine&) { x.output = 1.0f; } },
        { "dual tape Feed B 0 to 1", [](SlotParams& x, SlotParams&) { x.algo = 3; x.feedbackB = 0.0f; },
          [](SlotParams& x, SlotParams&, VexilEngine&) { x.feedbackB = 1.0f; } },
        { "master bypass on, spillover off", nullptr,
          [](SlotParams&, SlotParams&, VexilEngine& e) { e.SetSpillover(false, 80.0f, 800.0f); e.masterBypass = true; } },
        { "master bypass on, spillover on", nullptr, [](SlotParams&, SlotParams&, VexilEngine& e) { e.masterBypass = true; } },
    };

    // The signal's own steps: those of the same stretch played with the old setting throughout
    // and with the new one throughout, and those a 200 Hz sine as loud as the changed output
    // itself would make (while echoes of both settings overlap it can be louder than either).
    const std::size_t changeAt = 48060; // a peak of the sine
    const std::size_t end = changeAt + 14400;
    const auto in = sine(changeAt + 24000, 200.0f, kRate, 0.5f);
    const float sineStep = 2.0f * static_cast<float>(M_PI) * 200.0f / kRate;
    for (const auto& c : cases)
    {
        const auto run = [&](std::size_t changeFrom) {
            SetUp();
            a.feedback = b.feedback = 0.45f;
            if (c.before)
                c.before(a, b);
            push();
            std::vector<float> out(in.size());
            float r;
            for (std::size_t n = 0; n < in.size(); ++n)
            {
                if (n == changeFrom)
                {
                    c.change(a, b, *engine);
                    push();
                }
                engine->Process(in[n], in[n], out[n], r);
            }
            return out;
        };
        const auto changed = run(changeAt);
        const float own = std::max({ largestStep(run(SIZE_MAX), changeAt, end), largestStep(run(0), changeAt, end),
                                     maxAbs(changed, changeAt, end) * sineStep });
        EXPECT_LE(largestStep(changed, changeAt, end), 1.05f * own) << c.name;
    }
}

// --- Master bypass and spillover ---------------------------------------------------------------

TEST_F(VexilEngineTest, MasterBypassWithoutSpilloverPassesTheInputUnchanged)
{
    engine->SetSpillover(false, 80.0f, 800.0f);
    engine->masterBypass = true;
    engine->masterLevel = 2.0f;
    Noise noise;
    for (int n = 0; n < 1000; ++n)
    {
        const float x = noise.next(), y = noise.next();
        float l, r;
        engine->Process(x, y, l, r);
        ASSERT_EQ(l, x);
        ASSERT_EQ(r, y);
    }
}

TEST_F(VexilEngineTest, MasterBypassWithSpilloverLetsTheEchoesRingAndDrainsThemWithinTheTailTime)
{
    // Echoes of a noise burst ringing in slot A, then master bypass with spillover while they
    // ring. On silence the input passed under bypass adds nothing, so until the drain's fade the
    // output is exactly what it would have been without the bypass.
    const int drainMs = 600;
    const std::size_t bypassAt = 24000, drainEnd = bypassAt + drainMs * 48;
    const auto in = noiseBurst(drainEnd + 96000, 12000);
    const auto run = [&](bool bypass) {
        SetUp();
        a.feedback = 0.7f;
        a.wet = 1.0f;
        b.enabled = false;
        push();
        engine->SetSpillover(true, 80.0f, static_cast<float>(drainMs));
        std::vector<float> out(in.size());
        float r;
        for (std::size_t n = 0; n < in.size(); ++n)
        {
            engine->masterBypass = bypass && n >= bypassAt;
            engine->Process(in[n], in[n], out[n], r);
        }
        return out;
    };
    const auto unbypassed = run(false);
    const auto out = run(true);

    // The echoes ring on untouched...
    for (std::size_t n = 0; n < drainEnd - kFade; ++n)
        ASSERT_EQ(out[n], unbypassed[n]) << n;
    // ...fade out over the last 40 ms of the drain...
    for (std::size_t n = drainEnd - kFade; n < drainEnd; ++n)
        ASSERT_LE(std::fabs(out[n]), std::fabs(unbypassed[n]) * static_cast<float>(drainEnd - n) / kFade + 1e-6f) << n;
    // ...and are gone for good: silence, for as long as the bypass lasts, where they would still ring.
    EXPECT_GT(maxAbs(unbypassed, drainEnd), 0.01f);
    EXPECT_EQ(maxAbs(out, drainEnd), 0.0f);
}

TEST_F(VexilEngineTest, ReleasedBypassBringsNoOldEchoesBack)
{
    // Echoes ringing when the bypass comes in; released two seconds later, on silence: with
    // spillover they have drained meanwhile, without it they were cut. Either way the lines are
    // empty when the slots play again.
    for (bool spill : { true, false })
    {
        SetUp();
        a.feedback = 0.8f;
        a.wet = 1.0f;
        b.feedback = 0.8f;
        push();
        engine->SetSpillover(spill, 80.0f, 800.0f);
        play(noiseBurst(24000, 12000));
        engine->masterBypass = true;
        silence(96000);
        engine->masterBypass = false;
        EXPECT_EQ(maxAbs(silence(96000)), 0.0f) << "spillover " << spill;
    }
}

TEST_F(VexilEngineTest, BypassWithoutSpilloverCutsTheEchoesWithinAFewMilliseconds)
{
    a.feedback = 0.7f;
    a.wet = 1.0f;
    push();
    engine->SetSpillover(false, 80.0f, 800.0f);
    const auto in = noiseBurst(48000, 12000);
    std::vector<float> out(in.size());
    float r;
    const std::size_t bypassAt = 24000;
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        if (n == bypassAt)
            engine->masterBypass = true;
        engine->Process(in[n], in[n], out[n], r);
    }
    EXPECT_GT(maxAbs(out, bypassAt - 2400, bypassAt), 0.05f); // echoes before
    EXPECT_LE(largestStep(out, bypassAt, bypassAt + 480), 1.05f * largestStep(out, bypassAt - 2400, bypassAt));
    EXPECT_EQ(maxAbs(out, bypassAt + 240), 0.0f); // 5 ms later: the silent input, exactly
}

TEST_F(VexilEngineTest, ReleasingTheBypassDuringTheDrainKeepsTheEchoesGoing)
{
    // Released before the drain ends, the echoes carry on where they are: on silence the output
    // is exactly what it would have been without the bypass.
    const std::size_t bypassAt = 24000, releaseAt = 48000;
    const auto in = noiseBurst(96000, 12000);
    const auto run = [&](bool bypass) {
        SetUp();
        a.feedback = 0.8f;
        a.wet = 1.0f;
        b.enabled = false;
        push();
        engine->SetSpillover(true, 80.0f, 2000.0f);
        std::vector<float> out(in.size());
        float r;
        for (std::size_t n = 0; n < in.size(); ++n)
        {
            engine->masterBypass = bypass && n >= bypassAt && n < releaseAt;
            engine->Process(in[n], in[n], out[n], r);
        }
        return out;
    };
    const auto unbypassed = run(false);
    EXPECT_EQ(run(true), unbypassed);
    EXPECT_GT(maxAbs(unbypassed, releaseAt), 0.05f);
}

TEST_F(VexilEngineTest, MasterBypassWithSpilloverAddsTheTailOfASwitchedOffSlot)
{
    a.feedback = 0.9f;
    a.tail = 0.5f;
    b.enabled = false;
    push();
    float l, r;
    for (int n = 0; n < 48000; ++n)
        engine->Process(0.5f, 0.5f, l, r);

    a.enabled = false;
    push();
    engine->masterBypass = true;
    int lastDifferent = -1;
    for (int n = 0; n < 240100; ++n)
    {
        engine->Process(0.1f, 0.1f, l, r);
        if (l != 0.1f)
            lastDifferent = n;
    }
    EXPECT_GT(lastDifferent, 200000);
    EXPECT_LT(lastDifferent, 240000);
}

// --- Old echoes never return -------------------------------------------------------------------

TEST_F(VexilEngineTest, ASlotBackOnAfterItsTailEndedIsSilent)
{
    // Switched off with a 0.5 s tail, then silent for 2 s, then on again: nothing of the old
    // repeats is heard. Switched back on while the tail rings, the echoes carry on.
    a.feedback = 0.8f;
    a.wet = 1.0f;
    a.dry = 0.0f;
    a.tail = 0.05f;
    b.enabled = false;
    engine->routing = 1;
    push();
    // Echoes of a burst, the slot off for a while, then on again: what follows, on silence.
    const auto offFor = [this](std::size_t samples) {
        play(noiseBurst(24000, 12000));
        a.enabled = false;
        push();
        silence(samples);
        a.enabled = true;
        push();
        return silence(24000);
    };
    EXPECT_EQ(maxAbs(offFor(96000)), 0.0f);
    EXPECT_GT(maxAbs(offFor(4800)), 0.05f);
}

// --- Robustness --------------------------------------------------------------------------------

TEST_F(VexilEngineTest, NonFiniteInputIsTreatedAsSilence)
{
    a.feedback = 0.8f;
    b.enabled = false;
    push();
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    float l, r;
    for (float x : bad)
    {
        engine->Process(x, 0.2f, l, r);
        EXPECT_EQ(l, 0.0f);
        EXPECT_FLOAT_EQ(r, 0.2f);
    }
    for (int n = 0; n < 96000; ++n)
    {
        engine->Process(0.1f, 0.1f, l, r);
        ASSERT_TRUE(std::isfinite(l) && std::isfinite(r)) << n;
    }
}

TEST_F(VexilEngineTest, OctaveFeedbackSendIsTheSlotsWetShare)
{
    b.enabled = false;
    a.dry = 0.5f;
    a.wet = 1.0f;
    a.feedback = 0.5f;
    push();
    Noise noise;
    float l, r, largest = 0.0f;
    for (int n = 0; n < 12000; ++n)
    {
        const float x = 0.5f * noise.next();
        engine->Process(x, x, l, r);
        // Slot B is off and passes half of x; slot A's dry part, 0.5 x, counts half too.
        const float wetShare = 0.5f * ((l - 0.75f * x) + (r - 0.75f * x));
        ASSERT_NEAR(engine->SlotA().OctaveFeedbackSample(), wetShare, 1e-5f) << n;
        largest = std::max(largest, std::fabs(wetShare));
    }
    EXPECT_GT(largest, 0.1f);

    a.enabled = false;
    push();
    for (int n = 0; n <= kRamp; ++n)
        engine->Process(0.2f, 0.2f, l, r);
    EXPECT_EQ(engine->SlotA().OctaveFeedbackSample(), 0.0f);
}
