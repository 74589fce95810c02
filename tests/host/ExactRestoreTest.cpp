#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "HostedInstance.h"

// A restored session reads exactly what it saved, through a host's own view of the parameters:
// a switch the host had left between its two positions, or a choice between two steps, comes
// back on the position or step that was saved, whatever the host set in between.
namespace
{
using vexiltest::BuiltBundle;
using vexiltest::settle;

bool isOurs(const juce::String& name)
{
    return name.startsWith("Delay A ") || name.startsWith("Delay B ") || name.startsWith("Spillover")
           || name == "Routing" || name == "MIDI Channel" || name == "Master Bypass" || name == "Master Level";
}

class ExactRestore : public ::testing::TestWithParam<BuiltBundle>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> instantiate() { return vexiltest::instantiate(GetParam()); }

    static std::vector<juce::AudioProcessorParameter*> ours(juce::AudioPluginInstance& instance)
    {
        std::vector<juce::AudioProcessorParameter*> found;
        for (auto* p : instance.getParameters())
            if (isOurs(p->getName(100)))
                found.push_back(p);
        return found;
    }


    static juce::MemoryBlock save(juce::AudioPluginInstance& instance)
    {
        settle(instance);
        juce::MemoryBlock state;
        instance.getStateInformation(state);
        return state;
    }

    static void restore(juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
    {
        instance.setStateInformation(state.getData(), (int) state.getSize());
        settle(instance);
    }

    static std::vector<float> values(juce::AudioPluginInstance& instance)
    {
        std::vector<float> v;
        for (auto* p : ours(instance))
            v.push_back(p->getValue());
        return v;
    }

    // What `state` restores to in an instance that nobody has touched.
    std::vector<float> restoredFresh(const juce::MemoryBlock& state)
    {
        auto fresh = instantiate();
        if (fresh == nullptr)
            return {};
        restore(*fresh, state);
        return values(*fresh);
    }

    // Every parameter exactly as `expected`, switches on 0 or 1 and choices on a step.
    static void expectExactly(juce::AudioPluginInstance& instance, const std::vector<float>& expected,
                              const std::string& when)
    {
        const auto params = ours(instance);
        ASSERT_EQ(params.size(), expected.size()) << when;
        for (size_t i = 0; i < params.size(); ++i)
        {
            const auto* p = params[i];
            EXPECT_EQ(p->getValue(), expected[i]) << when << ": " << p->getName(100);
            if (p->isDiscrete() && p->getNumSteps() >= 2)
            {
                const float steps = (float) (p->getNumSteps() - 1);
                EXPECT_EQ(p->getValue() * steps, std::round(p->getValue() * steps)) << when << ": " << p->getName(100);
            }
        }
    }
};
} // namespace

TEST_P(ExactRestore, SwitchesAndChoicesBetweenStepsComeBackOnTheSavedStep)
{
    for (const float side : { 0.3f, 0.7f })
    {
        auto instance = instantiate();
        ASSERT_NE(instance, nullptr);
        // Switches off the positions; choices half-way between two steps.
        for (auto* p : ours(*instance))
        {
            if (p->isBoolean())
                p->setValueNotifyingHost(side);
            else if (p->isDiscrete() && p->getNumSteps() > 2)
                p->setValueNotifyingHost((std::floor((float) (p->getNumSteps() - 1) * side) + 0.5f)
                                         / (float) (p->getNumSteps() - 1));
        }
        const auto state = save(*instance);
        ASSERT_GT(state.getSize(), 0u);
        const auto expected = restoredFresh(state);

        // The same positions as saved, then the opposite ones, both still off the steps.
        for (const float disturbed : { side < 0.5f ? 0.1f : 0.9f, 1.0f - side })
        {
            for (auto* p : ours(*instance))
                if (p->isBoolean() || (p->isDiscrete() && p->getNumSteps() > 2))
                    p->setValueNotifyingHost(disturbed);
            settle(*instance);
            restore(*instance, state);
            expectExactly(*instance, expected, "saved at " + std::to_string(side) + ", disturbed to "
                                                   + std::to_string(disturbed));
        }
        for (auto* p : ours(*instance))
        {
            if (p->isBoolean())
            {
                EXPECT_EQ(p->getValue(), side < 0.5f ? 0.0f : 1.0f) << p->getName(100);
            }
        }
    }
}

// What a strict plug-in validator does: random values, save, other random values, restore, and
// every parameter must read what was saved.
TEST_P(ExactRestore, RandomValuesComeBackOnEverySeed)
{
    for (int seed = 1; seed <= 20; ++seed)
    {
        auto instance = instantiate();
        ASSERT_NE(instance, nullptr);
        juce::Random random(seed);
        for (auto* p : ours(*instance))
            p->setValueNotifyingHost(random.nextFloat());
        const auto state = save(*instance);
        const auto expected = restoredFresh(state);

        for (auto* p : ours(*instance))
            p->setValueNotifyingHost(random.nextFloat());
        settle(*instance);
        restore(*instance, state);
        expectExactly(*instance, expected, "seed " + std::to_string(seed));
    }
}

// VST3 only: an LV2 plug-in's controls are the host's own input ports, which the plug-in cannot
// set, so there what a host shows after a restore is the host's doing.
INSTANTIATE_TEST_SUITE_P(Formats, ExactRestore, ::testing::Values(vexiltest::kBuiltBundles[0]),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });
