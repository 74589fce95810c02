#pragma once

#include <gtest/gtest.h>

#include <cstdio>

#include "PluginProcessor.h"
#include "processor/ParameterProbes.h"
#include "presets/PresetManager.h"
#include "presets/PresetValues.h"

namespace vexiltest
{

// Every field of a record, numbers as the parameters would receive them (nine significant
// digits tell any two floats apart), plus its texts.
inline std::string describe(const vexildelay::PresetData& p)
{
    std::string text = (p.name + " | " + p.author + " | " + p.description + " |").toStdString();
    for (float v : vexildelay::toPresetValues(p).plain)
    {
        char number[32];
        std::snprintf(number, sizeof number, " %.9g", (double) v);
        text += number;
    }
    return text;
}

inline void expectSameRecord(const vexildelay::PresetData& expected, const vexildelay::PresetData& actual)
{
    EXPECT_EQ(describe(expected), describe(actual));
}

// A record far from the defaults, the two slots different, every number in range and on its
// parameter's step, so apply and capture give it back exactly.
inline vexildelay::PresetData distinctivePreset()
{
    vexildelay::PresetData p;
    p.name = "Distinctive";
    p.description = "every field moved";
    p.routing = 1;
    p.spillover = false;
    p.masterLevel = 1.37f;
    for (auto* e : { &p.engineA, &p.engineB })
    {
        const float k = e == &p.engineA ? 0.0f : 0.003f; // the two slots differ too
        e->enabled = e == &p.engineB;
        e->algo = e == &p.engineA ? 5 : 7;
        e->time = 0.611f + k;
        e->subdiv = 7;
        e->feedback = 0.777f + k;
        e->mod_rate = 0.111f + k;
        e->mod_depth = 0.222f + k;
        e->wet = 0.333f + k;
        e->dry = 0.444f + k;
        e->tone = 0.555f + k;
        e->lowcut = 0.066f + k;
        e->highcut = 0.077f + k;
        e->tail = 0.888f + k;
        e->pan = 0.123f + k;
        e->pingpong = true;
        e->reverse = true;
        e->duck = 0.234f + k;
        e->pitch = 0.345f + k;
        e->density = 0.456f + k;
        e->pattern = 0.567f + k;
        e->sweep = 0.678f + k;
        e->saturation = 0.789f + k;
        e->subdiv_b = 9;
        e->feedback_b = 0.901f + k;
        e->delay_mix = 0.012f + k;
        e->filter = 0.135f + k;
        e->output = 0.246f + k;
        e->octEnabled = true;
        e->octMode = 0;
        e->octLevel = 0.357f + k;
        e->octDry = 0.468f + k;
        e->octFeedback = 0.579f + k;
        e->sync = e == &p.engineA;
    }
    return p;
}


// A clean presets folder for each test.
class PresetFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = vexildelay::PresetManager::getPresetsDirectory();
        clear();
    }

    void TearDown() override { clear(); }

    void clear()
    {
        for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false))
            f.deleteRecursively();
    }

    juce::File writeFile(const juce::String& name, const juce::String& text)
    {
        const auto file = folder.getChildFile(name);
        EXPECT_TRUE(file.replaceWithText(text, false, false, nullptr));
        return file;
    }

    juce::File folder;
};

} // namespace vexiltest
