#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "DspTestUtils.h"
#include "dsp/DelayEngine.h"
#include "dsp/TempoSync.h"

using namespace vexiltest;
using vexildelay::DelayEngine;
using vexildelay::QuarterNoteMs;

namespace
{
constexpr float kRate = 48000.0f;

// The knob position that stands for a base time in ms.
float knobFor(float ms) { return std::log(ms / 20.0f) / std::log(100.0f); }

class DelayEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = std::make_unique<DelayEngine>();
        engine->Init(kRate);
        engine->SetFeedback(0.0f);
    }

    void run(int samples, float in = 0.0f)
    {
        float l, r;
        for (int n = 0; n < samples; ++n)
            engine->Process(in, in, l, r);
    }

    std::unique_ptr<DelayEngine> engine;
};
} // namespace

TEST_F(DelayEngineTest, InitSends400MsAndTheDottedEighthToTheSecondHead)
{
    EXPECT_FLOAT_EQ(engine->BaseTimeMs(), 400.0f);
    EXPECT_FLOAT_EQ(engine->TimeMs(), 400.0f);
    EXPECT_FLOAT_EQ(engine->TimeBMs(), 300.0f);
    EXPECT_FLOAT_EQ(engine->DigitalAlgo().Time().Requested(), 19200.0f);
}

TEST_F(DelayEngineTest, TimeKnobAndSubdivisionMapToMilliseconds)
{
    struct Case { float knob; std::uint8_t subdiv; float expectedMs; };
    const Case cases[] = {
        { 0.5f, 2, 200.0f },     // 20 x 100^0.5
        { 0.35f, 2, 100.237f },  // the default knob
        { 0.0f, 2, 20.0f },
        { 1.0f, 2, 2000.0f },
        { 0.5f, 0, 400.0f },     // "1/2" doubles
        { 1.0f, 0, 2000.0f },    // clamped at 2 s
        { 0.0f, 9, 20.0f },      // "1/16T" of 20 ms, clamped at 20 ms
        { 0.5f, 8, 37.5f },      // "1/16." is 0.1875
        { 0.5f, 4, 133.33334f }, // "1/4T"
    };
    for (const auto& c : cases)
    {
        engine->Init(kRate);
        engine->SetSubdiv(c.subdiv);
        engine->SetTimeV01(c.knob);
        EXPECT_NEAR(engine->TimeMs(), c.expectedMs, 0.01f) << "knob " << c.knob << " subdiv " << int(c.subdiv);
    }
}

TEST_F(DelayEngineTest, SecondHeadTimeFollowsItsOwnSubdivision)
{
    engine->SetTimeV01(0.5f);
    engine->SetSubdivB(7);
    EXPECT_NEAR(engine->TimeBMs(), 50.0f, 0.01f);
    engine->SetSubdivB(12); // out of the table: ignored
    EXPECT_NEAR(engine->TimeBMs(), 50.0f, 0.01f);
}

TEST_F(DelayEngineTest, SmallKnobMovesGlideAndLargeStepsJumpOnlyAfterA150MsPause)
{
    const auto& time = engine->DigitalAlgo().Time();

    engine->SetTimeV01(knobFor(400.0f));
    run(2000); // let the jump from Init's 400 ms (none here) settle
    engine->SetTimeV01(knobFor(410.0f)); // 2.5 %: glide
    EXPECT_FALSE(time.Fading());

    run(100); // only ~2 ms after the last change
    engine->SetTimeV01(knobFor(500.0f));
    EXPECT_FALSE(time.Fading()) << "a big step while the knob is turning glides";

    run(7200); // 150 ms of quiet
    engine->SetTimeV01(knobFor(700.0f));
    EXPECT_TRUE(time.Fading());
}

TEST_F(DelayEngineTest, SubdivisionChangeAlwaysAllowsAJump)
{
    engine->SetTimeV01(knobFor(400.0f));
    engine->SetSubdiv(5);
    EXPECT_TRUE(engine->DigitalAlgo().Time().Fading());
}

TEST_F(DelayEngineTest, OutOfRangeOrUnchangedAlgorithmIsIgnored)
{
    engine->SetAlgo(static_cast<DelayEngine::Algo>(9));
    EXPECT_EQ(engine->CurrentAlgo(), DelayEngine::Digital);
    EXPECT_FALSE(engine->Fading());
    engine->SetAlgo(DelayEngine::Digital);
    EXPECT_FALSE(engine->Fading());
}

TEST_F(DelayEngineTest, AlgorithmChangeWithoutTailIsA40MsCrossFade)
{
    engine->SetTailTime(0.0f);
    engine->SetAlgo(DelayEngine::Multitap);
    ASSERT_TRUE(engine->Fading());
    int n = 0;
    while (engine->Fading() && n < 5000)
    {
        run(1);
        ++n;
    }
    EXPECT_NEAR(n, 1920, 1);
    EXPECT_EQ(engine->CurrentAlgo(), DelayEngine::Multitap);
}

TEST_F(DelayEngineTest, AlgorithmChangeRingsOutForTheTailOfThePreviousBlock)
{
    engine->SetTailTime(1.0f); // 10 s
    engine->SetAlgo(DelayEngine::Band);
    engine->SetTailTime(0.0f); // a later tail change does not shorten the running ring-out
    EXPECT_EQ(engine->PrevTailCount(), 480000);
    run(479999);
    EXPECT_TRUE(engine->Fading());
    run(1);
    EXPECT_FALSE(engine->Fading());
}

TEST_F(DelayEngineTest, SwitchedOffSlotPlaysItsTailForTheTailTime)
{
    engine->Init(44100.0f);
    engine->SetFeedback(0.9f);
    engine->SetTailTime(0.5f);
    run(44100, 0.5f); // fill the loop
    engine->SetActive(false);
    EXPECT_EQ(engine->BypassTailCount(), 220500);

    float l = 0.0f, r = 0.0f, lastNonZero = 0.0f;
    for (int n = 0; n < 220500; ++n)
    {
        engine->ProcessBypassTail(l, r);
        if (l != 0.0f)
            lastNonZero = static_cast<float>(n);
    }
    EXPECT_GT(lastNonZero, 200000.0f);
    engine->ProcessBypassTail(l, r);
    EXPECT_EQ(l, 0.0f);
    EXPECT_EQ(r, 0.0f);
    EXPECT_EQ(engine->BypassTailCount(), 0);

    engine->SetActive(true);
    engine->SetActive(false);
    engine->SetActive(true); // switching on ends a tail at once
    EXPECT_EQ(engine->BypassTailCount(), 0);
}

TEST_F(DelayEngineTest, ATailFadesOutOverItsLast40Ms)
{
    // Echoes of a sine, then the slot switched off: the tail rings for the tail time (at least
    // the 40 ms fade when the tail is 0) and fades out over its last 40 ms instead of stopping.
    for (float tail : { 0.05f, 0.0f })
    {
        SCOPED_TRACE(testing::Message() << "tail " << tail);
        engine->Init(kRate);
        engine->SetFeedback(0.9f);
        engine->SetWetLevel(1.0f);
        engine->SetDryLevel(0.0f);
        engine->SetTailTime(tail);
        const auto in = sine(48000, 200.0f, kRate, 0.5f);
        std::vector<float> out(in.size());
        float r;
        for (std::size_t n = 0; n < in.size(); ++n)
            engine->Process(in[n], in[n], out[n], r);

        engine->SetActive(false);
        const int length = std::max(static_cast<int>(tail * 10.0f * kRate), 1920);
        EXPECT_EQ(engine->BypassTailCount(), length);
        const std::size_t switchedOff = out.size();
        out.resize(switchedOff + static_cast<std::size_t>(length) + 100);
        for (std::size_t n = switchedOff; n < out.size(); ++n)
            engine->ProcessBypassTail(out[n], r);

        const std::size_t fadeFrom = switchedOff + static_cast<std::size_t>(length) - 1920;
        const float level = maxAbs(out, fadeFrom - 960, fadeFrom);
        EXPECT_GT(level, 0.1f);
        for (std::size_t n = fadeFrom; n < out.size(); ++n)
        {
            const float left = static_cast<float>(std::max<long>(static_cast<long>(fadeFrom + 1919 - n), 0));
            ASSERT_LE(std::fabs(out[n]), 1.1f * level * left / 1920.0f + 1e-6f) << n - switchedOff;
        }
        EXPECT_EQ(maxAbs(out, switchedOff + static_cast<std::size_t>(length)), 0.0f);
    }
}

TEST_F(DelayEngineTest, WetCornerFrequenciesFollowTheCutKnobs)
{
    // An impulse echo at exactly 400 ms passes low cut then high cut:
    // first wet sample = (1 - gLow) x gHigh.
    struct Case { float lowCut, highCut, lowHz, highHz; };
    const Case cases[] = {
        { 0.0f, 0.0f, 20.0f, 20000.0f },
        { 1.0f, 0.0f, 1000.0f, 20000.0f },
        { 0.0f, 1.0f, 20.0f, 500.0f },
        { 0.5f, 0.5f, 141.42136f, 3162.2776f },
    };
    for (const auto& c : cases)
    {
        engine->Init(kRate);
        engine->SetFeedback(0.0f);
        engine->SetWetLevel(1.0f);
        engine->SetDryLevel(0.0f);
        engine->SetLowCut(c.lowCut);
        engine->SetHighCut(c.highCut);

        float l = 0.0f, r = 0.0f;
        for (int n = 0; n <= 19200; ++n)
            engine->Process(n == 0 ? 1.0f : 0.0f, 0.0f, l, r);

        const float gLow = 1.0f - std::exp(-6.2831855f * c.lowHz / kRate);
        const float gHigh = 1.0f - std::exp(-6.2831855f * c.highHz / kRate);
        EXPECT_NEAR(l, (1.0f - gLow) * gHigh, 1e-5f) << "low " << c.lowCut << " high " << c.highCut;
    }
}

TEST_F(DelayEngineTest, DuckingFollowsTheInputWithItsAttackAndReleaseOnTheFirstThreeAlgorithmsOnly)
{
    // Echoes ringing on, under a burst, silence, a steady input and silence again. The ducked
    // wet signal over the unducked one is the ducking gain: 1 - amount x clamp(2.5 env), with
    // env following |inL| + |inR| at 1 - exp(-200 / rate) rising and 1 - exp(-5 / rate) falling.
    std::vector<float> in(60000, 0.0f);
    Noise noise(3u);
    for (std::size_t n = 0; n < 4800; ++n)
        in[n] = 0.5f * noise.next();
    std::fill(in.begin() + 24000, in.begin() + 36000, 0.1f);

    std::vector<float> expected(in.size());
    const float attack = 1.0f - std::exp(-200.0f / kRate), release = 1.0f - std::exp(-5.0f / kRate);
    float env = 0.0f;
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        const float x = 2.0f * std::fabs(in[n]);
        env += (x - env) * (x > env ? attack : release);
        expected[n] = 1.0f - 0.8f * std::min(std::max(2.5f * env, 0.0f), 1.0f);
    }

    const auto wet = [&](int algo, float duck) {
        auto e = std::make_unique<DelayEngine>();
        e->Init(kRate);
        e->SetTailTime(0.0f);
        e->SetAlgo(static_cast<DelayEngine::Algo>(algo));
        e->SetTimeV01(0.35f);
        e->SetFeedback(0.9f);
        e->SetFeedbackB(0.9f);
        e->SetDryLevel(0.0f);
        e->SetWetLevel(1.0f);
        e->SetDuck(duck);
        std::vector<float> out(in.size());
        float r;
        for (std::size_t n = 0; n < in.size(); ++n)
            e->Process(in[n], in[n], out[n], r);
        return out;
    };
    for (int algo = 0; algo < DelayEngine::kNumAlgos; ++algo)
    {
        const auto ducked = wet(algo, 0.8f), plain = wet(algo, 0.0f);
        int compared = 0;
        for (std::size_t n = 4800; n < in.size(); ++n)
        {
            if (std::fabs(plain[n]) < 1e-3f)
                continue;
            ++compared;
            const float gain = algo <= 2 ? expected[n] : 1.0f;
            ASSERT_NEAR(ducked[n] / plain[n], gain, 1e-3f) << "algorithm " << algo << ", sample " << n;
        }
        EXPECT_GT(compared, 20000) << "algorithm " << algo;
    }
}

TEST_F(DelayEngineTest, TheRingOutAfterAnAlgorithmChangeLastsTheTailTimeAndEndsWithItsRamp)
{
    // Digital rings on a burst as long as its delay, at unity loop gain; nine seconds later (when every other
    // algorithm's lines hold only silence) the slot changes to Multitap with a 1 s tail. Until
    // the last 40 ms of the tail the output is exactly the ring as it would have gone on; then it
    // ramps down, and after the tail nothing is left.
    const std::size_t switchAt = 432000, tail = 48000;
    const auto run = [&](bool change) {
        engine->Init(kRate);
        engine->SetFeedback(1.0f / 1.05f);
        engine->SetTone(1.0f);
        engine->SetModDepth(0.0f);
        engine->SetDryLevel(0.0f);
        engine->SetWetLevel(1.0f);
        engine->SetTailTime(0.1f);
        std::vector<float> out(switchAt + tail + 9600);
        Noise noise(9u);
        float r;
        for (std::size_t n = 0; n < out.size(); ++n)
        {
            if (change && n == switchAt)
                engine->SetAlgo(DelayEngine::Multitap);
            engine->Process(n < 19200 ? 0.5f * noise.next() : 0.0f, 0.0f, out[n], r);
        }
        return out;
    };
    const auto ringing = run(false), out = run(true);
    const std::size_t fadeFrom = switchAt + tail - 1920;
    for (std::size_t n = 0; n < fadeFrom; ++n)
        ASSERT_EQ(out[n], ringing[n]) << n;
    EXPECT_GT(maxAbs(ringing, fadeFrom - 4800, fadeFrom), 0.05f);
    // (The wet filters follow the ramp with a few samples' smoothing.)
    const float level = maxAbs(ringing, fadeFrom - 4800, fadeFrom);
    for (std::size_t n = fadeFrom; n < switchAt + tail; ++n)
        ASSERT_NEAR(out[n], ringing[n] * static_cast<float>(switchAt + tail - 1 - n) / 1920.0f, 0.01f * level) << n - fadeFrom;
    EXPECT_LT(maxAbs(out, switchAt + tail - 96, switchAt + tail), 0.06f * level);
    EXPECT_LT(maxAbs(out, switchAt + tail + 4800), 1e-4f * level); // only the low cut settling
}

TEST_F(DelayEngineTest, DualHeadTapeTrimScalesTheDryPathWhileItPlays)
{
    struct Case { float knob; float gainDb; };
    const Case cases[] = { { 0.0f, -24.0f }, { 2.0f / 3.0f, 0.0f }, { 1.0f, 12.0f } };
    for (const auto& c : cases)
    {
        engine->Init(kRate);
        engine->SetTailTime(0.0f);
        engine->SetAlgo(DelayEngine::DualReelio);
        engine->SetWetLevel(0.0f);
        engine->SetOutput(c.knob);
        run(9600); // the trim glides over 15 ms
        float l, r;
        engine->Process(0.5f, 0.25f, l, r);
        const float gain = std::pow(10.0f, c.gainDb / 20.0f);
        EXPECT_NEAR(l, 0.5f * gain, 1e-3f * gain) << c.knob;
        EXPECT_NEAR(r, 0.25f * gain, 1e-3f * gain) << c.knob;
        EXPECT_NEAR(engine->DryGain(), gain, 1e-3f * gain);
    }

    // Any other algorithm leaves the dry path at the dry level, once the change has faded
    // through (40 ms).
    engine->SetAlgo(DelayEngine::Reelio);
    engine->SetDryLevel(0.8f);
    run(1920);
    EXPECT_FLOAT_EQ(engine->DryGain(), 0.8f);
}

TEST_F(DelayEngineTest, DualHeadTapeWetBypassesTheCutFilters)
{
    // With the cuts at their extremes the other algorithms lose most of a 100 Hz echo; the dual
    // tape keeps it.
    const auto echoPeak = [this](DelayEngine::Algo algo) {
        engine->Init(kRate);
        engine->SetTailTime(0.0f);
        engine->SetAlgo(algo);
        engine->SetFeedback(0.0f);
        engine->SetFeedbackB(0.0f);
        engine->SetDelayMix(0.0f);
        engine->SetTone(0.0f); // no saturation on the dual tape
        engine->SetFilter(0.0f);
        engine->SetDryLevel(0.0f);
        engine->SetWetLevel(1.0f);
        engine->SetLowCut(1.0f);
        engine->SetHighCut(1.0f);
        const auto in = sine(19200 + 9600, 100.0f, kRate, 0.5f);
        float l = 0.0f, r = 0.0f, peak = 0.0f;
        for (std::size_t n = 0; n < in.size(); ++n)
        {
            engine->Process(in[n], in[n], l, r);
            if (n > 19200 + 4800)
                peak = std::max(peak, std::fabs(l));
        }
        return peak;
    };
    EXPECT_GT(echoPeak(DelayEngine::DualReelio), 0.4f);
    EXPECT_LT(echoPeak(DelayEngine::Digital), 0.1f);
}

namespace
{
// The energy of x over [from, to).
float energy(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    float e = 0.0f;
    for (std::size_t i = from; i < std::min(x.size(), to); ++i)
        e += x[i] * x[i];
    return e;
}
} // namespace

TEST_F(DelayEngineTest, PingPongFromAMonoSourceStartsLeftAndAlternatesWhileTheDryStaysCentred)
{
    // 100 ms, three repeats: left, right, left. The dry path keeps the source on both sides.
    constexpr std::size_t kEcho = 4800;
    engine->SetTimeV01(knobFor(100.0f));
    engine->SetModDepth(0.0f);
    engine->SetFeedback(0.6f);
    engine->SetPingPong(1.0f);
    engine->SetMonoSource(true);
    std::vector<float> outL, outR;
    const auto x = impulse(4 * kEcho);
    render(*engine, x, x, outL, outR);

    EXPECT_EQ(outL[0], outR[0]);
    EXPECT_GT(outL[0], 0.9f);
    EXPECT_EQ(peakIndex(outL, 100, kEcho + 100), kEcho);
    EXPECT_GT(std::fabs(outL[kEcho]), 0.3f);
    EXPECT_EQ(maxAbs(outR, 100, 2 * kEcho - 100), 0.0f) << "nothing on the right before the second echo";
    EXPECT_EQ(peakIndex(outR, kEcho + 100, 2 * kEcho + 100), 2 * kEcho);
    EXPECT_LT(maxAbs(outL, kEcho + 100, 3 * kEcho - 100), 0.01f * std::fabs(outR[2 * kEcho]))
        << "the second echo is the right one's";
    EXPECT_EQ(peakIndex(outL, 2 * kEcho + 100, 3 * kEcho + 100), 3 * kEcho);
}

TEST_F(DelayEngineTest, EveryAlgorithmWithPingPongAlternatesFromAMonoSource)
{
    // A 100 ms note, repeated every 400 ms: whatever each algorithm does to its repeats, the first
    // lands on the left and the second on the right, the whole note long.
    constexpr std::size_t kNote = 4800, kEcho = 19200;
    Noise noise;
    std::vector<float> x(3 * kEcho, 0.0f);
    for (std::size_t i = 0; i < kNote; ++i)
        x[i] = 0.5f * noise.next();

    for (auto algo : { DelayEngine::Digital, DelayEngine::Bbd, DelayEngine::Reelio, DelayEngine::Granular,
                       DelayEngine::Band, DelayEngine::Lofi, DelayEngine::Swell })
    {
        engine->Init(kRate);
        engine->SetAlgo(algo);
        engine->SetTimeV01(knobFor(400.0f));
        engine->SetModDepth(0.0f);
        engine->SetFeedback(0.7f);
        engine->SetDryLevel(0.0f);
        engine->SetPingPong(1.0f);
        engine->SetMonoSource(true);
        run(2 * kEcho);   // past the algorithm change and the time glide
        std::vector<float> outL, outR;
        render(*engine, x, x, outL, outR);
        const auto first = [&](const std::vector<float>& y) { return energy(y, kEcho, kEcho + 2 * kNote); };
        const auto second = [&](const std::vector<float>& y) { return energy(y, 2 * kEcho, 2 * kEcho + 2 * kNote); };
        EXPECT_GT(first(outL), 0.0f) << int(algo);
        EXPECT_GT(first(outL), 20.0f * first(outR)) << int(algo);
        EXPECT_GT(second(outR), 20.0f * second(outL)) << int(algo);
    }
}
TEST_F(DelayEngineTest, AMonoSourceChangesNothingWithoutPingPongOrForTheAlgorithmsWithoutIt)
{
    struct Case { DelayEngine::Algo algo; bool pingPong; };
    const Case cases[] = { { DelayEngine::Digital, false }, { DelayEngine::Reelio, false },
                           { DelayEngine::DualReelio, true }, { DelayEngine::Multitap, true } };
    Noise noise;
    std::vector<float> inL(24000), inR(24000);
    for (std::size_t i = 0; i < inL.size(); ++i)
    {
        inL[i] = 0.5f * noise.next();
        inR[i] = 0.5f * noise.next();
    }
    for (const auto& c : cases)
    {
        std::vector<float> outs[2][2];
        for (bool mono : { false, true })
        {
            DelayEngine& e = *engine;
            e.Init(kRate);
            e.SetAlgo(c.algo);
            e.SetFeedback(0.6f);
            e.SetPingPong(c.pingPong ? 1.0f : 0.0f);
            e.SetMonoSource(mono);
            render(e, inL, inR, outs[mono][0], outs[mono][1]);
        }
        EXPECT_EQ(outs[1][0], outs[0][0]) << int(c.algo);
        EXPECT_EQ(outs[1][1], outs[0][1]) << int(c.algo);
    }
}

// --- Tempo sync -------------------------------------------------------------------------------

TEST_F(DelayEngineTest, TempoSyncEverySubdivisionIsTheNoteValueItsNameSays)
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

TEST_F(DelayEngineTest, TempoSyncTheSecondHeadTakesItsNoteValueToo)
{
    engine->SetSubdivB(8);
    engine->SetSyncedTime(QuarterNoteMs(120.0));
    EXPECT_FLOAT_EQ(engine->TimeMs(), 500.0f);
    EXPECT_FLOAT_EQ(engine->TimeBMs(), 187.5f);
}

TEST_F(DelayEngineTest, TempoSyncBackOnTheKnobTheSubdivisionsAreMultipliersAgain)
{
    engine->SetSubdiv(8);
    engine->SetSyncedTime(QuarterNoteMs(120.0));
    ASSERT_TRUE(engine->Synced());
    engine->SetTimeV01(0.5f);
    EXPECT_FALSE(engine->Synced());
    EXPECT_NEAR(engine->TimeMs(), 37.5f, 0.001f);   // 200 ms x 0.1875
}

TEST_F(DelayEngineTest, TempoSyncATempoChangeMovesLikeTheTimeKnob)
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

TEST_F(DelayEngineTest, TempoSyncATempoRampGlidesWithoutEverJumping)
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

TEST_F(DelayEngineTest, TempoSyncSwitchingSyncChangesTheDottedSixteenthLikeASubdivisionChange)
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
