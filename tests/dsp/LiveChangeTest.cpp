#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DspTestUtils.h"
#include "dsp/VexilSlot.h"

using namespace vexiltest;
using vexildelay::SlotParams;
using vexildelay::VexilSlot;

// Every setting a musician moves while the echoes ring: a 200 Hz sine at 0.5 plays into one slot
// with its repeats at 0.6, the settings are handed over once per 512-sample block as the processor
// does, and one change lands at a block boundary. Neither the change nor the repeats it leaves in
// the lines may click: from just before the change on, no sample-to-sample step may be more than
// three times the largest step of the signal before it, and nothing above 3 kHz may be louder
// than -45 dBFS.
namespace
{
constexpr float kRate = 48000.0f;
constexpr int kBlock = 512;
constexpr int kChangeAt = 141 * kBlock;  // 1.504 s
constexpr int kEnd = 144000;             // 3 s: a change's repeats come back many times before

struct Change
{
    std::string name;
    std::function<void(SlotParams&)> before;
    std::function<void(SlotParams&)> after;  // applied on top of before
    bool stereo = false;                     // different tones left (200 Hz) and right (300 Hz)
};

struct Figures
{
    float stepRatio = 0.0f;
    float highDb = 0.0f;
};

// Fourth-order Butterworth high-pass at 3 kHz (two RBJ sections), in double.
std::vector<double> aboveThreeKilohertz(const std::vector<float>& x)
{
    std::vector<double> y(x.begin(), x.end());
    for (double q : { 0.5411961, 1.3065630 })
    {
        const double w = 2.0 * M_PI * 3000.0 / kRate, a = std::sin(w) / (2.0 * q), c = std::cos(w);
        const double a0 = 1.0 + a;
        const double b0 = (1.0 + c) / 2.0 / a0, b1 = -(1.0 + c) / a0, b2 = b0;
        const double a1 = -2.0 * c / a0, a2 = (1.0 - a) / a0;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (auto& v : y)
        {
            const double out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = out;
            v = out;
        }
    }
    return y;
}

Figures measure(const Change& change)
{
    SlotParams p;
    p.time = 0.35f;  // 100 ms
    p.feedback = 0.6f;
    p.wet = 1.0f;
    p.dry = 0.0f;
    change.before(p);

    auto slot = std::make_unique<VexilSlot>();
    slot->Init(kRate);
    // The starting algorithm comes in at once, without the default tail ringing out what Init
    // started with under everything that follows.
    SlotParams first = p;
    first.algo = 0;
    first.tail = 0.0f;
    slot->UpdateParams(first);
    std::vector<float> out[2] = { std::vector<float>(kEnd), std::vector<float>(kEnd) };
    for (int n = 0; n < kEnd; ++n)
    {
        if (n % kBlock == 0)
        {
            if (n == kChangeAt)
                change.after(p);
            slot->UpdateParams(p);
        }
        const double t = n / static_cast<double>(kRate);
        const float l = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 200.0 * t));
        const float r = change.stereo ? 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 300.0 * t + 1.0)) : l;
        slot->Process(l, r, out[0][static_cast<size_t>(n)], out[1][static_cast<size_t>(n)]);
    }

    float before = 0.0f, after = 0.0f;
    double high = 0.0;
    const int settled = static_cast<int>(0.35f * kRate);
    for (const auto& x : out)
    {
        for (int n = settled + 1; n < kEnd; ++n)
        {
            const float step = std::fabs(x[static_cast<size_t>(n)] - x[static_cast<size_t>(n - 1)]);
            (n < kChangeAt - 1024 ? before : after) = std::max(n < kChangeAt - 1024 ? before : after, step);
        }
        const auto h = aboveThreeKilohertz(x);
        for (int n = kChangeAt; n < kEnd; ++n)
            high = std::max(high, std::fabs(h[static_cast<size_t>(n)]));
    }
    return { after / before, static_cast<float>(20.0 * std::log10(std::max(high, 1e-12))) };
}

std::function<void(SlotParams&)> algo(int a)
{
    return [a](SlotParams& p) { p.algo = a; };
}
} // namespace

TEST(LiveChange, NothingClicksNowOrOneRepeatLater)
{
    const auto none = [](SlotParams&) {};
    const std::vector<Change> changes = {
        // An algorithm coming in: its feedback enters lines that held only the raw input.
        { "Reelio to Digital", algo(2), algo(0) },
        { "Reelio to Digital, feedback 0.9", [](SlotParams& p) { p.algo = 2; p.feedback = 0.9f; }, algo(0) },
        { "Digital to Lo-Fi", none, algo(7) },
        { "Digital to Swell", none, algo(8) },
        { "Digital to Multitap", none, algo(5) },
        { "Digital to BBD", none, algo(1) },
        { "Digital to Band", none, algo(6) },
        { "Digital to Granular", none, algo(4) },

        // Switches and character controls.
        { "low cut jumped up", none, [](SlotParams& p) { p.lowCut = 1.0f; } },
        { "high cut jumped up", none, [](SlotParams& p) { p.highCut = 0.6f; } },
        { "ducking turned down while the input plays", [](SlotParams& p) { p.duck = 1.0f; p.dry = 1.0f; p.wet = 0.5f; }, [](SlotParams& p) { p.duck = 0.0f; } },
        { "Dual Reelio in, low cut set", [](SlotParams& p) { p.lowCut = 0.6f; p.tail = 0.0f; }, algo(3) },
        { "Dual Reelio out, low cut set", [](SlotParams& p) { p.algo = 3; p.lowCut = 0.6f; p.tail = 0.0f; }, algo(0) },
        { "Digital modulation depth jumped", [](SlotParams& p) { p.modDepth = 0.0f; }, [](SlotParams& p) { p.modDepth = 1.0f; } },
        { "BBD modulation depth jumped", [](SlotParams& p) { p.algo = 1; p.modDepth = 0.0f; }, [](SlotParams& p) { p.modDepth = 1.0f; } },
        { "Band resonance up", [](SlotParams& p) { p.algo = 6; p.modDepth = 0.0f; }, [](SlotParams& p) { p.modDepth = 1.0f; } },
        { "Band resonance down", [](SlotParams& p) { p.algo = 6; p.modDepth = 1.0f; }, [](SlotParams& p) { p.modDepth = 0.0f; } },
        { "Granular density 4 to 1", [](SlotParams& p) { p.algo = 4; p.density = 1.0f; }, [](SlotParams& p) { p.density = 0.0f; } },
        { "Granular density 1 to 4", [](SlotParams& p) { p.algo = 4; p.density = 0.0f; }, [](SlotParams& p) { p.density = 1.0f; } },
    };
    for (const auto& c : changes)
    {
        const auto f = measure(c);
        // A setting that is bright by itself (the Lo-Fi's held samples) may keep its own brightness.
        const auto settled = [&c](SlotParams& p) {
            c.before(p);
            c.after(p);
        };
        const auto own = measure({ c.name, settled, c.after, c.stereo });
        EXPECT_LE(f.stepRatio, 3.0f) << c.name;
        EXPECT_LE(f.highDb, std::max(-45.0f, own.highDb + 1.0f)) << c.name << ", by itself " << own.highDb << " dBFS";
    }
}
