#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "DspTestUtils.h"
#include "dsp/VexilSlot.h"

using namespace vexiltest;
using orvikoctave::OctaveProcessor;
using vexildelay::SlotParams;
using vexildelay::VexilSlot;

namespace
{
constexpr float kRate = 48000.0f;

std::vector<float> noise(std::size_t length, std::uint32_t seed)
{
    Noise gen(seed);
    std::vector<float> x(length);
    for (auto& v : x)
        v = 0.5f * gen.next();
    return x;
}

// A slot at 48 kHz with the octave voice on, no repeats and no tail.
class VexilSlotOctaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        slot = std::make_unique<VexilSlot>();
        slot->Init(kRate);
        p.feedback = 0.0f;
        p.tail = 0.0f;
        p.octEnabled = true;
        p.octMode = 1;
        p.octLevel = 0.5f;
        p.octDry = 1.0f;
        p.octFeedback = 0.0f;
        push();
    }

    void push() { slot->UpdateParams(p); }

    // Repeats that reach the octave voice again: the send is busy after the first echo.
    void driveWithRepeats(std::size_t length)
    {
        p.wet = 1.0f;
        p.feedback = 0.5f;
        p.octFeedback = 1.0f;
        push();
        Noise noise(11u);
        float l, r;
        for (std::size_t n = 0; n < length; ++n)
        {
            const float x = 0.3f * noise.next();
            slot->Process(x, x, l, r);
        }
    }

    // The voice's answer to a probe with nothing fed back, switched on at full feedback gain so
    // that anything still held on its feedback side would be heard.
    static std::vector<float> probe(OctaveProcessor octave)
    {
        octave.enabled = true;
        octave.feedbackGain = 1.5f;
        const auto in = sine(3000, 700.0f, kRate, 0.4f);
        std::vector<float> out(in.size());
        float r;
        for (std::size_t n = 0; n < in.size(); ++n)
            octave.Process(in[n], in[n], 0.0f, out[n], r);
        return out;
    }

    // Plays the 20 ms over which a switch of the slot or its voice moves.
    void playSwitchRamp()
    {
        const auto in = noise(960, 99u);
        std::vector<float> outL, outR;
        render(*slot, in, in, outL, outR);
    }

    std::unique_ptr<VexilSlot> slot;
    SlotParams p;
};

} // namespace

// --- Settings -------------------------------------------------------------------------------

struct SettingsCase
{
    std::int32_t octMode;
    float octLevel, octDry, octFeedback;
    std::int32_t mode;
    float level, dry, feedbackGain;
};

TEST_F(VexilSlotOctaveTest, SettingsReachTheVoice)
{
    const SettingsCase cases[] = {
        { 1, 0.5f, 1.0f, 1.0f, 1, 0.5f, 1.0f, 1.5f },      // full feedback is 1.5 x
        { 0, 0.25f, 0.75f, 0.4f, 0, 0.25f, 0.75f, 0.6f },
        { -1, 0.0f, 0.0f, -0.5f, 0, 0.0f, 0.0f, 0.0f },    // feedback clamped before the factor
        { 2, 1.0f, 1.0f, 2.0f, 1, 1.0f, 1.0f, 1.5f },
        { 1, 1.5f, -0.2f, 0.0f, 1, 1.0f, 0.0f, 0.0f },     // gains held to 0..1
    };
    for (const auto& c : cases)
    {
        p.octMode = c.octMode;
        p.octLevel = c.octLevel;
        p.octDry = c.octDry;
        p.octFeedback = c.octFeedback;
        push();
        const auto& octave = slot->Octave();
        EXPECT_TRUE(octave.enabled);
        EXPECT_EQ(octave.mode, c.mode) << c.octMode;
        EXPECT_FLOAT_EQ(octave.level, c.level) << c.octLevel;
        EXPECT_FLOAT_EQ(octave.dry, c.dry) << c.octDry;
        EXPECT_FLOAT_EQ(octave.feedbackGain, c.feedbackGain) << c.octFeedback;
    }
}

TEST_F(VexilSlotOctaveTest, InitRestartsTheVoiceWithTheSameSettings)
{
    p.wet = 0.0f;
    p.octLevel = 0.0f;
    p.octFeedback = 0.6f;
    push();
    std::vector<float> outL, outR;
    const auto before = noise(1000, 1u);
    render(*slot, before, before, outL, outR);

    slot->Init(kRate);
    EXPECT_TRUE(slot->Octave().enabled);
    EXPECT_FLOAT_EQ(slot->Octave().feedbackGain, 0.9f);

    // The voice starts afresh: the input alone, nothing left over from before.
    const auto in = impulse(20, 0, 0.5f);
    render(*slot, in, in, outL, outR);
    for (std::size_t n = 0; n < in.size(); ++n)
        ASSERT_EQ(outL[n], n == 0 ? 0.5f : 0.0f) << n;
}

// --- Where the voice sits -------------------------------------------------------------------

TEST_F(VexilSlotOctaveTest, TheVoiceAddsNoDelayToTheDryPath)
{
    // Only the dry path of both, with the voice on and off: the input, not a sample late.
    p.wet = 0.0f;
    p.octLevel = 0.0f;
    push();
    const auto inL = noise(500, 2u), inR = noise(500, 3u);
    std::vector<float> outL, outR;
    render(*slot, inL, inR, outL, outR);
    EXPECT_EQ(outL, inL);
    EXPECT_EQ(outR, inR);

    p.octEnabled = false;
    push();
    render(*slot, inL, inR, outL, outR);
    EXPECT_EQ(outL, inL);
    EXPECT_EQ(outR, inR);
}

TEST_F(VexilSlotOctaveTest, ADisabledSlotPassesTheInputAndLeavesTheVoiceAlone)
{
    std::vector<float> outL, outR;
    const auto warmUp = noise(1001, 4u); // ends mid-frame
    render(*slot, warmUp, warmUp, outL, outR);

    // Once the switch has moved, the slot passes the input and the voice stands still.
    p.enabled = false;
    push();
    playSwitchRamp();
    const OctaveProcessor before = slot->Octave();
    const auto inL = noise(700, 5u), inR = noise(700, 6u);
    render(*slot, inL, inR, outL, outR);
    EXPECT_EQ(outL, inL);
    EXPECT_EQ(outR, inR);
    EXPECT_EQ(slot->OctaveFeedbackSample(), 0.0f);
    EXPECT_EQ(probe(slot->Octave()), probe(before));
}

// --- The feedback send ----------------------------------------------------------------------

TEST_F(VexilSlotOctaveTest, TheSendIsMeasuredAgainstWhatTheDelayWasFed)
{
    // No wet signal: the slot's output is the host's dry gain times the shifted signal, so the
    // send is exactly 0. Measured against the unshifted input it would not be.
    p.wet = 0.0f;
    p.dry = 0.7f;
    push();
    const auto in = sine(6000, 440.0f, kRate, 0.5f);
    float l, r, differsFromInput = 0.0f;
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        slot->Process(in[n], in[n], l, r);
        ASSERT_EQ(slot->OctaveFeedbackSample(), 0.0f) << n;
        differsFromInput = std::max(differsFromInput, std::fabs(l - 0.7f * in[n]));
    }
    EXPECT_GT(differsFromInput, 0.1f);
}

TEST_F(VexilSlotOctaveTest, TheVoiceHearsThePreviousSamplesWetShare)
{
    // A stand-alone voice fed the same input and the send as it stood before each sample must
    // end up in exactly the slot's voice's state.
    p.wet = 1.0f;
    p.feedback = 0.5f;
    p.octFeedback = 1.0f;
    push();
    OctaveProcessor previous = slot->Octave();
    OctaveProcessor current = slot->Octave();
    Noise noise(8u);
    float l, r, pl, pr, largestSend = 0.0f;
    for (int n = 0; n < 12001; ++n)
    {
        const float x = 0.3f * noise.next();
        previous.Process(x, x, slot->OctaveFeedbackSample(), pl, pr);
        slot->Process(x, x, l, r);
        current.Process(x, x, slot->OctaveFeedbackSample(), pl, pr);
        largestSend = std::max(largestSend, std::fabs(slot->OctaveFeedbackSample()));
    }
    EXPECT_GT(largestSend, 0.05f);

    // The probe runs at full feedback gain with nothing new fed back, so it hears whatever
    // each voice's feedback side holds.
    EXPECT_EQ(probe(slot->Octave()), probe(previous));
    EXPECT_NE(probe(slot->Octave()), probe(current));
}

TEST_F(VexilSlotOctaveTest, SwitchingTheVoiceOnAgainStartsClean)
{
    driveWithRepeats(12001); // ends mid-frame, with the bands ringing and feedback in the frame
    OctaveProcessor stale = slot->Octave();

    // The voice fades out over 20 ms and then stops.
    p.octEnabled = false;
    push();
    EXPECT_TRUE(slot->Octave().enabled);
    playSwitchRamp();
    EXPECT_FALSE(slot->Octave().enabled);

    // Only the voice audible from here on.
    p.wet = 0.0f;
    p.octLevel = 1.0f;
    p.octDry = 0.0f;
    p.octFeedback = 0.0f;
    push();
    playSwitchRamp();

    // Back on, nothing of what the voice held before is heard again: on silence the slot is
    // silent from the first sample.
    p.octEnabled = true;
    push();
    EXPECT_TRUE(slot->Octave().enabled);
    const OctaveProcessor switchedOn = slot->Octave();
    stale.level = switchedOn.level;
    stale.dry = switchedOn.dry;
    OctaveProcessor cleared = stale;
    cleared.Clear();
    const std::vector<float> silence(4800, 0.0f);
    std::vector<float> outL, outR;
    render(*slot, silence, silence, outL, outR);
    EXPECT_EQ(maxAbs(outL), 0.0f);
    EXPECT_EQ(maxAbs(outR), 0.0f);

    EXPECT_EQ(probe(switchedOn), probe(cleared));
    EXPECT_NE(probe(switchedOn), probe(stale));
}

TEST_F(VexilSlotOctaveTest, OtherChangesKeepTheFeedbackSide)
{
    driveWithRepeats(12001);
    OctaveProcessor expected = slot->Octave();
    p.octLevel = 0.8f;
    p.time = 0.6f;
    push();
    EXPECT_EQ(probe(slot->Octave()), probe(expected)); // the level only starts to move
}
