// Values no host should send, and some do: a parameter set to no number or to infinity (a corrupt
// automation lane, a buggy controller), a tempo of zero, below zero, no number or a billion.
// The output stays finite and plays as if the value had been the nearest sane one.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "FixedPlayHead.h"
#include "ProcessorTestUtils.h"

using namespace vexiltest;

namespace
{
constexpr int kBlock = 256;

// One block of a 200 Hz sine at 0.5 from sample `start`, with an unmapped controller in it so
// that the MIDI map reads its channel parameter.
std::vector<float> playBlock(VexilAudioProcessor& p, int start)
{
    juce::AudioBuffer<float> buffer(2, kBlock);
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < kBlock; ++n)
            buffer.setSample(ch, n, 0.5f * std::sin(2.0f * juce::MathConstants<float>::pi * 200.0f * (float) (start + n) / 48000.0f));
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 8, 5), 0);
    p.processBlock(buffer, midi);
    std::vector<float> out;
    for (int ch = 0; ch < 2; ++ch)
        out.insert(out.end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + kBlock);
    return out;
}

bool allFinite(const std::vector<float>& v)
{
    for (float x : v)
        if (! std::isfinite(x))
            return false;
    return true;
}
} // namespace

// Every parameter in turn: set to NaN, +inf and -inf by the host, then back to a number. The
// processor plays NaN as the parameter's default (a choice as its first item) and an infinity as
// the end of the range it points to, from the block it arrives in; a twin given those values
// instead plays the same.
TEST(AbsurdHostValues, NonFiniteParameterValuesPlayAsTheirSafeValueAtOnce)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // One pair for the whole table: each parameter goes back to its default in both afterwards.
    auto p = makeProcessor();
    auto twin = makeProcessor();
    const int numParams = (int) p->getParameters().size();
    ASSERT_EQ(numParams, 73);
    int start = 0;
    for (int index = 0; index < numParams; ++index)
    {
        auto* param = p->getParameters()[index];
        auto* twinParam = twin->getParameters()[index];
        // A choice parameter never holds NaN: JUCE rounds it to its first item as it stores it.
        const bool isChoice = param->isDiscrete() && ! param->isBoolean();
        const float safeForNaN = isChoice ? 0.0f : param->getDefaultValue();

        for (const auto& [absurd, safe] : { std::pair { nan, safeForNaN }, { inf, 1.0f }, { -inf, 0.0f } })
        {
            param->setValueNotifyingHost(absurd);
            twinParam->setValueNotifyingHost(safe);
            for (int b = 0; b < 3; ++b, start += kBlock)
            {
                if (b == 2)   // a number again
                {
                    param->setValueNotifyingHost(0.25f);
                    twinParam->setValueNotifyingHost(0.25f);
                }
                const auto out = playBlock(*p, start);
                const auto expected = playBlock(*twin, start);
                ASSERT_TRUE(allFinite(out)) << param->getName(100) << " at " << absurd << ", block " << b;
                ASSERT_EQ(out, expected) << param->getName(100) << " at " << absurd << ", block " << b;
            }
        }
        param->setValueNotifyingHost(param->getDefaultValue());
        twinParam->setValueNotifyingHost(twinParam->getDefaultValue());
    }
}

// A synced slot keeps the last real tempo while the host reports one that is no tempo, and the
// processor tells the editor that tempo; before any real tempo, the time knob keeps the time.
TEST(AbsurdHostValues, ATempoThatIsNoTempoLeavesTheLastRealOne)
{
    for (const double absurd : { 0.0, -120.0, std::numeric_limits<double>::quiet_NaN(), 1.0e9,
                                 std::numeric_limits<double>::infinity(), 1.0e300 })
    {
        auto p = makeProcessor();
        auto twin = makeProcessor();
        FixedPlayHead head(120.0), steady(120.0);
        for (auto* processor : { p.get(), twin.get() })
        {
            processor->setParameterValue("a_sync", 1.0f);
            processor->setParameterValue("b_sync", 1.0f);
        }
        p->setPlayHead(&head);
        twin->setPlayHead(&steady);

        int start = 0;
        for (int b = 0; b < 12; ++b, start += kBlock)
        {
            if (b == 4)
                head.bpm = absurd;
            const auto out = playBlock(*p, start);
            ASSERT_TRUE(allFinite(out)) << absurd;
            ASSERT_EQ(out, playBlock(*twin, start)) << absurd << ", block " << b;
        }
        EXPECT_EQ(p->getHostTempo(), 120.0f) << absurd;

        auto fresh = makeProcessor();
        FixedPlayHead absurdHead(absurd);
        fresh->setParameterValue("a_sync", 1.0f);
        fresh->setPlayHead(&absurdHead);
        EXPECT_TRUE(allFinite(playBlock(*fresh, 0))) << absurd;
        EXPECT_EQ(fresh->getHostTempo(), 0.0f) << absurd;
    }
}
