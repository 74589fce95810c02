#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "DspTestUtils.h"
#include "dsp/DelayEngine.h"

using namespace vexiltest;
using QueltCore_DSP::kLineLength;
using vexildelay::DelayEngine;

// An algorithm that is not heard keeps neither its lines nor its delay time running sample by
// sample; when it comes in it must still find exactly what it would have had. These tests hold
// the digital delay of a host that switches away and back against one that plays it throughout.
namespace
{
constexpr float kRate = 48000.0f;
constexpr int kAfterChange = 2000;   // > 40 ms: every fade of a change is over

float knobFor(float ms) { return std::log(ms / 20.0f) / std::log(100.0f); }

std::unique_ptr<DelayEngine> makeHost(float delayMs)
{
    auto host = std::make_unique<DelayEngine>();
    host->Init(kRate);
    host->SetFeedback(0.0f);
    host->SetModDepth(0.0f);
    host->SetTailTime(0.0f);
    host->SetWetLevel(1.0f);
    host->SetTimeV01(knobFor(delayMs));
    return host;
}

// Every delay of both lines holds the same sample.
void expectSameLines(const DelayEngine& a, const DelayEngine& b, long at)
{
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& x = a.DigitalAlgo().Lines().channel[ch];
        const auto& y = b.DigitalAlgo().Lines().channel[ch];
        for (std::size_t d = 1; d <= kLineLength - 2; ++d)
            ASSERT_EQ(x.ReadInteger(d), y.ReadInteger(d)) << "channel " << ch << " delay " << d << " at sample " << at;
    }
}
} // namespace

// With no feedback the digital delay's lines hold its input, and that input is silent while a
// change fades; so a host that switches away and back must end up with exactly the lines of one
// that never switched: after pauses shorter than the copy from the record, longer than a line,
// changes in quick succession and a return while it was still being dropped.
TEST(IdleAlgorithm, ComesBackWithExactlyTheLinesItWouldHaveHad)
{
    auto steady = makeHost(500.0f);
    auto switching = makeHost(500.0f);
    const long back = 60192 + static_cast<long>(kLineLength) + 3000;
    const std::map<long, DelayEngine::Algo> changes = {
        { 2000, DelayEngine::Lofi },      { 60000, DelayEngine::Digital }, { 60064, DelayEngine::Band },
        { 60128, DelayEngine::Digital },  { 60192, DelayEngine::Lofi },    { back, DelayEngine::Digital },
        { back + 64, DelayEngine::Granular }, { back + 100, DelayEngine::Digital },
    };

    Noise noise(7u);
    long quietUntil = 0;
    float l, r;
    for (long n = 0; n < back + 20000; ++n)
    {
        if (const auto c = changes.find(n); c != changes.end())
        {
            switching->SetAlgo(c->second);
            quietUntil = n + kAfterChange;
        }
        const float x = n < quietUntil ? 0.0f : 0.5f * noise.next();
        const float y = n < quietUntil ? 0.0f : 0.5f * noise.next();
        steady->Process(x, y, l, r);
        switching->Process(x, y, l, r);

        const bool settledAfterAChange = n == quietUntil && switching->CurrentAlgo() == DelayEngine::Digital;
        if (settledAfterAChange || (switching->CurrentAlgo() == DelayEngine::Digital && n % 20011 == 0))
            expectSameLines(*steady, *switching, n);
        if (HasFatalFailure())
            return;
    }
}

// A line's length after it left, the digital delay must not find the click it recorded before it
// left where its own lines still hold it: that sample is a line old.
TEST(IdleAlgorithm, NothingOlderThanALineComesBack)
{
    auto host = makeHost(500.0f);
    const long click = 1000;
    const long back = static_cast<long>(kLineLength) + 10000;
    float l, r;
    std::vector<float> out;
    for (long n = 0; n < static_cast<long>(kLineLength) + 40000; ++n)
    {
        if (n == 2000)
            host->SetAlgo(DelayEngine::Lofi);
        if (n == back)
            host->SetAlgo(DelayEngine::Digital);
        host->Process(n == click ? 1.0f : 0.0f, n == click ? 1.0f : 0.0f, l, r);
        out.push_back(l);
    }
    // The click's first echo was heard (through the Lo-Fi delay, which took it from the record)...
    EXPECT_GT(maxAbs(out, click + 24000 - 10, click + 24000 + 10), 0.5f);
    // ...and where a read reaches the click's old place again, a line later, there is nothing.
    EXPECT_LT(maxAbs(out, back + 2000, out.size()), 1e-9f);
}

// Delay-time changes while the digital delay is not heard, jumps and glides alike: when it comes
// back, mid-glide or mid-jump, its heads are where they would have been, sample for sample.
TEST(IdleAlgorithm, ItsDelayTimeMovesOnWhileItIsNotHeard)
{
    auto steady = makeHost(300.0f);
    auto switching = makeHost(300.0f);
    const std::map<long, std::function<void(DelayEngine&)>> events = {
        { 1000, [](DelayEngine& h) { h.SetAlgo(DelayEngine::Band); } },
        { 2000, [](DelayEngine& h) { h.SetTimeV01(knobFor(310.0f)); } },   // glides
        { 9000, [](DelayEngine& h) { h.SetTimeV01(knobFor(700.0f)); } },   // jumps
        { 9500, [](DelayEngine& h) { h.SetAlgo(DelayEngine::Digital); } },  // back during the jump
        { 12000, [](DelayEngine& h) { h.SetAlgo(DelayEngine::Swell); } },
        { 12100, [](DelayEngine& h) { h.SetSubdiv(5); } },
        { 12200, [](DelayEngine& h) { h.SetTimeV01(knobFor(650.0f)); } },
        { 13000, [](DelayEngine& h) { h.SetAlgo(DelayEngine::Digital); } },  // back during the glide
    };
    float l, r;
    for (long n = 0; n < 80000; ++n)
    {
        if (const auto e = events.find(n); e != events.end())
        {
            e->second(*switching);
            if (n != 1000 && n != 9500 && n != 12000 && n != 13000)
                e->second(*steady);
        }
        steady->Process(0.1f, 0.1f, l, r);
        switching->Process(0.1f, 0.1f, l, r);
        const auto& a = steady->DigitalAlgo().Time();
        const auto& b = switching->DigitalAlgo().Time();
        ASSERT_EQ(a.Now(), b.Now()) << "sample " << n;
        ASSERT_EQ(a.Heads().timeA, b.Heads().timeA) << "sample " << n;
        ASSERT_EQ(a.Heads().timeB, b.Heads().timeB) << "sample " << n;
        ASSERT_EQ(a.Heads().fade, b.Heads().fade) << "sample " << n;
    }
}

// Once a slot's tail has ended and its lines are forgotten, an algorithm that was not heard at
// all finds nothing of the old echoes either, only what came in since.
TEST(IdleAlgorithm, AnAlgorithmNotHeardForgetsWithTheRest)
{
    auto host = makeHost(2000.0f);
    std::vector<float> out;
    float l, r;
    for (long n = 0; n < 150000; ++n)
    {
        if (n == 2000)
            host->SetActive(false);   // a 40 ms tail, then the lines are forgotten
        if (n == 5000)
            host->SetActive(true);
        if (n == 6000)
            host->SetAlgo(DelayEngine::Lofi);
        const float x = n == 1000 || n == 20000 ? 1.0f : 0.0f;
        if (host->BypassTailCount() > 0)
            host->ProcessBypassTail(l, r);
        else if (n >= 2000 && n < 5000)
            host->Idle();
        else
            host->Process(x, x, l, r);
        out.push_back(l);
    }
    EXPECT_LT(maxAbs(out, 90000, 110000), 1e-9f) << "the click from before the tail ended";
    EXPECT_GT(maxAbs(out, 20000 + 96000 - 50, 20000 + 96000 + 50), 0.01f) << "the click played since";
}
