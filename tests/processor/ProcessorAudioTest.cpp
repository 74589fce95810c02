/*
 * Renders impulses, bursts and noise through whole processors and checks echo positions, levels,
 * channel routing, independence from the block size, finite output and that processBlock does not
 * allocate. Results are held either against sample positions worked out from the delay time or
 * against a second processor, in which case they must be equal to the last bit. That works because
 * the noise comes from fixed seeds. The two allocation tests call processBlock themselves, so that
 * the count covers that call and not the preparation of its input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AllocationCounter.h"
#include "ProcessorTestUtils.h"
#include "presets/PresetManager.h"

using namespace vexiltest;

namespace
{
// Evenly spread values from -0.5 up to just below 0.5. The same seed gives the same samples each
// time, so two renders can be compared and a failure repeats.
std::vector<float> noise(int length, juce::int64 seed)
{
    juce::Random random(seed);
    std::vector<float> x((size_t) length);
    for (auto& v : x)
        v = random.nextFloat() - 0.5f;
    return x;
}

// Position of the largest magnitude, so an inverted echo is found too. The first of several equal
// peaks wins, and silent or empty input gives 0.
std::size_t peakOf(const std::vector<float>& x)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (std::fabs(x[i]) > std::fabs(x[best]))
            best = i;
    return best;
}
} // namespace

TEST(ProcessorAudio, FirstEchoOfTheDefaultTimeLandsAt100Ms)
{
    auto p = makeProcessor();
    // With the dry signal left in, the peak could be the impulse itself at sample 0.
    isolateSlot(*p, 'a');
    // 200 ms: room for the first echo near 4811, while the second, near 9623, would already have
    // started past the end.
    std::vector<float> in(9600, 0.0f);
    in[0] = 1.0f;
    const auto out = renderBlocks(*p, { in, in }, 512);
    // 20 x 100^0.35 = 100.237 ms = 4811.4 samples at 48 kHz.
    EXPECT_EQ(peakOf(out[0]), 4811u);
    EXPECT_EQ(peakOf(out[1]), 4811u);
}

TEST(ProcessorAudio, TheDrySignalLeavesAtTheLevelItCameIn)
{
    // Inserted with its default settings (parallel, both slots on at dry 1), with a slot or both
    // switched off, in series and under master bypass: the untouched signal is not raised.
    struct Case { const char* name; std::vector<std::pair<const char*, float>> settings; };
    const Case cases[] = {
        { "defaults", {} },
        { "slot B off", { { "b_enable", 0.0f } } },
        { "both slots off", { { "a_enable", 0.0f }, { "b_enable", 0.0f } } },
        { "series", { { "routing", 1.0f } } },
        { "master bypass", { { "master_bypass", 1.0f } } },
    };
    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        for (const auto& [id, value] : c.settings)
            p->setParameterValue(id, value);
        // The render ends well before the first echo near sample 4811, so sample 0 holds the
        // direct signal only. In the default case two slots each pass it at dry 1, and the sum
        // still has to be 0.5, not 1.
        std::vector<float> in(2048, 0.0f);
        in[0] = 0.5f;
        const auto out = renderBlocks(*p, { in, in }, 512);
        EXPECT_FLOAT_EQ(out[0][0], 0.5f) << c.name;
        EXPECT_FLOAT_EQ(out[1][0], 0.5f) << c.name;
    }
}

TEST(ProcessorAudio, EveryAlgorithmSpecificControlChangesWhatItsAlgorithmPlays)
{
    // Slot A alone and wet only, a burst on the left input: each control, set to one end and then
    // the other, must change the echoes (a control that does not reach its algorithm fails).
    struct Case { int algo; const char* id; float from, to; };
    // The first number is an index into algorithmNames: 2 Reelio, 3 Dual Reelio, 4 Granular, 5
    // Multitap, 6 Band, 7 Lo-Fi, 8 Swell.
    const Case cases[] = {
        { 4, "a_pitch", 0.5f, 1.0f },        { 4, "a_density", 0.0f, 1.0f },
        { 5, "a_pattern", 0.0f, 1.0f },      { 6, "a_sweep", 0.0f, 1.0f },
        { 2, "a_saturation", 0.0f, 1.0f },   { 3, "a_feedback_b", 0.0f, 1.0f },
        { 3, "a_delay_mix", 0.0f, 1.0f },    { 3, "a_filter", 0.0f, 1.0f },
        { 4, "a_pingpong", 0.0f, 1.0f },     { 4, "a_reverse", 0.0f, 1.0f },
        { 6, "a_pingpong", 0.0f, 1.0f },     { 6, "a_reverse", 0.0f, 1.0f },
        { 7, "a_pingpong", 0.0f, 1.0f },     { 7, "a_reverse", 0.0f, 1.0f },
        { 8, "a_pingpong", 0.0f, 1.0f },     { 8, "a_reverse", 0.0f, 1.0f },
    };
    auto burst = noise(72000, 8);
    // Leaves 200 ms of noise and then 1.3 s of silence in which the echoes are heard by
    // themselves.
    std::fill(burst.begin() + 9600, burst.end(), 0.0f);
    // With nothing on the right input the two sides differ, so a control that only moves sound
    // between them changes the result as well.
    const std::vector<float> silent(burst.size(), 0.0f);
    for (const auto& c : cases)
    {
        // Each value gets a new processor, so no echoes from the first render reach the second.
        // The raised feedback gives several repeats for the control to act on.
        const auto play = [&](float value) {
            auto p = makeProcessor();
            isolateSlot(*p, 'a');
            p->setParameterValue("a_algo", static_cast<float>(c.algo));
            p->setParameterValue("a_feedback", 0.6f);
            p->setParameterValue(c.id, value);
            return renderBlocks(*p, { burst, silent }, 512);
        };
        const auto a = play(c.from), b = play(c.to);
        // The largest gap at any one sample on either side; 0.01 is 2 % of the burst's peak of
        // 0.5.
        float difference = 0.0f;
        for (std::size_t ch = 0; ch < 2; ++ch)
            for (std::size_t n = 0; n < burst.size(); ++n)
                difference = std::max(difference, std::fabs(a[ch][n] - b[ch][n]));
        EXPECT_GT(difference, 0.01f) << c.id << " on algorithm " << c.algo;
    }
}

// The output of a processor set up with one channel must match the left output of a stereo one
// that gets the same noise on both sides.
TEST(ProcessorAudio, MonoInputFeedsBothSidesOfTheEngine)
{
    auto mono = makeProcessor(48000.0, 1);
    auto stereo = makeProcessor(48000.0, 2);
    const auto in = noise(24000, 7);
    const auto monoOut = renderBlocks(*mono, { in }, 512);
    const auto stereoOut = renderBlocks(*stereo, { in, in }, 512);
    EXPECT_EQ(monoOut[0], stereoOut[0]);
}

TEST(ProcessorAudio, AMonoInputIntoAStereoOutputFeedsBothSidesOfTheEngine)
{
    // Without ping-pong, just as a stereo input carrying the same signal on both sides.
    auto stereo = makeProcessor(48000.0, 2);
    auto monoToStereo = makeProcessor(48000.0, 1, 2);
    const auto in = noise(24000, 8);
    const auto stereoOut = renderBlocks(*stereo, { in, in }, 512);
    // The buffer has two channels for the stereo output, but only the first is input. The second
    // carries other noise, which must be overwritten and never heard.
    const auto out = renderBlocks(*monoToStereo, { in, noise(24000, 9) }, 512);
    EXPECT_EQ(out, stereoOut);
}

TEST(ProcessorAudio, PingPongFromAMonoInputIntoAStereoOutputStartsLeftAndAlternates)
{
    auto p = makeProcessor(48000.0, 1, 2);
    isolateSlot(*p, 'a');
    p->setParameterValue("a_pingpong", 1.0f);
    // Long enough for the third echo near 14434 and the search window around it, which ends at
    // 14633.
    std::vector<float> in(3 * 4811 + 400, 0.0f);
    in[0] = 1.0f;
    const auto out = renderBlocks(*p, { in, in }, 512);
    // Echoes every 4811.4 samples: left, right, left.
    const auto peakIn = [](const std::vector<float>& x, std::size_t from, std::size_t to) {
        // Searches from `from` up to but not including `to` and returns the position counted from
        // the start of x, not of the window. `to` must not be larger than the size of x.
        return std::distance(x.begin(), std::max_element(x.begin() + (long) from, x.begin() + (long) to, [](float a, float b) {
                                 return std::fabs(a) < std::fabs(b);
                             }));
    };
    // Starting at 100 skips the moment the impulse enters.
    EXPECT_EQ(peakIn(out[0], 100, 4811 + 200), 4811);
    const auto second = peakIn(out[1], 4811 + 200, 2 * 4811 + 200);
    const auto third = peakIn(out[0], 2 * 4811 + 200, 3 * 4811 + 200);
    // The true spacing is 4811.4, so the echoes fall near 9622.8 and 14434.2 rather than on
    // multiples of 4811; two samples cover that.
    EXPECT_NEAR(second, 2 * 4811, 2);
    EXPECT_NEAR(third, 3 * 4811, 2);
    // A factor of 100 is 40 dB between the side that plays and the other one.
    EXPECT_GT(std::fabs(out[0][4811]), 100.0f * std::fabs(out[1][4811]));
    EXPECT_GT(std::fabs(out[1][(size_t) second]), 100.0f * std::fabs(out[0][(size_t) second]));
    EXPECT_GT(std::fabs(out[0][(size_t) third]), 100.0f * std::fabs(out[1][(size_t) third]));
}

TEST(ProcessorAudio, OutputDoesNotDependOnTheBlockSize)
{
    // Different noise on each side, so mixed-up channels would show as well.
    const auto inL = noise(48000 * 2, 1);
    const auto inR = noise(48000 * 2, 2);

    auto reference = makeProcessor();
    const auto expected = renderBlocks(*reference, { inL, inR }, 512);

    // Each entry turns a block's number into its size. The last one wanders between 1 and 700, for
    // instance 38 for block 1 and 41 for block 20; the 1 + keeps a size from becoming 0.
    const std::vector<std::function<int(int)>> schedules = {
        [](int) { return 1; },
        [](int) { return 64; },
        [](int) { return 4096; },
        [](int block) { return 1 + (block * 37) % 700; },
    };
    for (size_t i = 0; i < schedules.size(); ++i)
    {
        auto p = makeProcessor();
        const auto out = renderBlocks(*p, { inL, inR }, schedules[i]);
        // An exact comparison: even a rounding difference that depends on where blocks begin
        // fails.
        EXPECT_EQ(out, expected) << "schedule " << i;
    }
}

TEST(ProcessorAudio, EverySampleRateFrom22050To192000RunsFinite)
{
    for (double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        auto p = makeProcessor(rate);
        // Full feedback in both slots is where levels are most likely to run away.
        p->setParameterValue("a_feedback", 1.0f);
        p->setParameterValue("a_reverse", 1.0f);
        p->setParameterValue("b_feedback", 1.0f);
        const auto in = noise((int) rate, 3);
        const auto out = renderBlocks(*p, { in, in }, 512);
        // Gathered over the whole render, so a bad rate reports once and not for each sample.
        bool finite = true;
        float energy = 0.0f;
        for (const auto& ch : out)
            for (float v : ch)
            {
                finite = finite && std::isfinite(v);
                energy += v * v;
            }
        EXPECT_TRUE(finite) << rate;
        // Rules out an output that is finite only because it is silent.
        EXPECT_GT(energy, 0.0f) << rate;
    }
}

TEST(ProcessorAudio, NonFiniteHostSamplesDoNotPoisonTheLines)
{
    auto p = makeProcessor();
    // High feedback would send a bad sample round the delay line again and again if it ever got
    // in.
    p->setParameterValue("a_feedback", 0.9f);
    auto in = noise(48000, 4);
    in[100] = std::numeric_limits<float>::quiet_NaN();
    in[200] = std::numeric_limits<float>::infinity();
    const auto out = renderBlocks(*p, { in, in }, 256);
    for (const auto& ch : out)
        for (size_t i = 0; i < ch.size(); ++i)
            ASSERT_TRUE(std::isfinite(ch[i])) << i;
}

TEST(ProcessorAudio, ProcessBlockAllocatesNothing)
{
    auto p = makeProcessor();
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    const auto in = noise(512, 5);

    // Parameter changes between blocks, as a host automates them, must not allocate either.
    const char* ids[] = { "a_algo", "b_algo", "a_time", "b_subdiv", "a_enable", "routing", "master_bypass" };
    for (int block = 0; block < 200; ++block)
    {
        // Blocks 10, 30 and so on up to 190 each change one parameter: ten changes over seven ids,
        // so the first three ids are changed a second time.
        if (block % 20 == 10)
        {
            const auto* id = ids[(block / 20) % 7];
            auto* param = p->apvts.getParameter(id);
            // Crosses the middle each time, so switches really flip. a_algo goes from 0 to index
            // 6, as 0.8 x 8 = 6.4 is rounded.
            param->setValueNotifyingHost(param->getValue() > 0.5f ? 0.2f : 0.8f);
        }
        // Filled anew for each block, because processBlock writes its output over the input.
        buffer.copyFrom(0, 0, in.data(), 512);
        buffer.copyFrom(1, 0, in.data(), 512);
        // Counting starts after the parameter change, so it covers what processBlock does in
        // response to it.
        ScopedAllocationCount allocations;
        p->processBlock(buffer, midi);
        ASSERT_EQ(allocations.count(), 0u) << "block " << block;
    }
}

TEST(ProcessorAudio, MidiControlAndProgramChangesInABlockAllocateNothing)
{
    // A user preset for program 5 onwards; writing it happens before any block is counted.
    const auto folder = vexildelay::PresetManager::getPresetsDirectory();
    vexildelay::PresetData user;
    // An algorithm that the check at the end can recognise.
    user.engineA.algo = 6;
    ASSERT_TRUE(vexildelay::PresetManager::saveToFile(user, folder.getChildFile("Alloc.vexil")));

    auto p = makeProcessor();
    // The folder is scanned in the background; wait for a scan that sees the new file.
    ASSERT_TRUE(p->rescanUserPresets());
    juce::AudioBuffer<float> buffer(2, 512);
    const auto in = noise(512, 6);
    const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x06, 0x01, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60 };

    // Filled up front: adding to a MidiBuffer allocates, as it would in the host, not in the plug-in.
    std::vector<juce::MidiBuffer> blocks(62); // the last one carries program change 5
    for (int block = 0; block < (int) blocks.size(); ++block)
    {
        auto& midi = blocks[(size_t) block];
        // Controllers 14 to 23 in turn, with values that move through 0 to 127.
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 14 + block % 10, (block * 13) % 128), 0);
        // Controllers 102 to 106 in turn. Five controllers against two alternating values means
        // each gets both 0 and 127 within ten blocks.
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 102 + block % 5, block % 2 == 0 ? 0 : 127), 100);
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, 90), 200);
        midi.addEvent(juce::MidiMessage::programChange(1, block % 8), 300); // factory, user and empty numbers
        midi.addEvent(juce::MidiMessage::createSysExMessage(sysex, (int) sizeof sysex), 400);
        // The last sample position of a 512-sample block.
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 511);
    }

    for (int block = 0; block < (int) blocks.size(); ++block)
    {
        buffer.copyFrom(0, 0, in.data(), 512);
        buffer.copyFrom(1, 0, in.data(), 512);
        ScopedAllocationCount allocations;
        p->processBlock(buffer, blocks[(size_t) block]);
        ASSERT_EQ(allocations.count(), 0u) << "block " << block;
    }
    // The last block is number 61, and 61 % 8 = 5. Its program change stands behind its controller
    // events, so the user preset's algorithm is what remains.
    EXPECT_EQ(p->getParameterValue("a_algo"), 6.0f) << "program change 5 recalled the user preset";
    folder.getChildFile("Alloc.vexil").deleteFile();
}
