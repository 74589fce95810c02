#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>

#include "HostedInstance.h"
#include "ParameterIds.h"
#include "PluginProcessor.h"

// The built LV2 bundle's description as hosts read it: through lilv, the library Ardour, jalv and
// JUCE's own LV2 hosting use, and through JUCE's hosting classes.
namespace
{

struct ScalePoint
{
    float value;
    std::string label;
};

// The two LV2 plug-ins the build makes: the stereo one, and the one for mono tracks.
struct Lv2Plugin
{
    const char* name;
    const char* bundleFolder;
    const char* uri;
    const vexiltest::BuiltBundle& hosted;   // the same, found through JUCE's hosting
    int audioInputs, audioOutputs;
};

const vexiltest::BuiltBundle& lv2Bundle()
{
    for (const auto& bundle : vexiltest::kBuiltBundles)
        if (std::string(bundle.name) == "LV2")
            return bundle;
    throw std::logic_error("no LV2 bundle");
}

const Lv2Plugin kLv2Plugins[] = {
    { "Stereo", "Vexil Delay.lv2", VEXIL_LV2_URI, lv2Bundle(), 2, 2 },
    { "MonoIn", "Vexil Delay Mono In.lv2", VEXIL_LV2_MONO_IN_URI, vexiltest::kMonoInLv2Bundle, 1, 2 },
};

void PrintTo(const Lv2Plugin& plugin, std::ostream* os) { *os << plugin.name; }

// A lilv world that knows one built bundle and nothing else.
class BuiltLv2Description
{
public:
    explicit BuiltLv2Description(const Lv2Plugin& lv2) : pluginUriText(lv2.uri)
    {
        const auto bundlePath = juce::File(VEXIL_LV2_BUNDLE_PARENT).getChildFile(lv2.bundleFolder).getFullPathName() + "/";
        LilvNode* bundle = lilv_new_file_uri(world.get(), nullptr, bundlePath.toRawUTF8());
        lilv_world_load_bundle(world.get(), bundle);
        lilv_node_free(bundle);
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world.get()), pluginUri.get());
        // The manifest names the plug-in; its description (dsp.ttl) is read on demand.
        lilv_world_load_resource(world.get(), pluginUri.get());
    }

    const LilvPlugin* plugin = nullptr;

    // The plug-in's parameters as patch:writable properties, by parameter ID.
    std::vector<std::string> writableParameterIds() const
    {
        std::vector<std::string> ids;
        const std::string prefix = pluginUriText + ":";
        LilvNodes* properties = lilv_world_find_nodes(world.get(), pluginUri.get(), uri(LV2_PATCH__writable).get(), nullptr);
        LILV_FOREACH (nodes, i, properties)
        {
            const std::string property = lilv_node_as_uri(lilv_nodes_get(properties, i));
            ids.push_back(property.rfind(prefix, 0) == 0 ? property.substr(prefix.size()) : property);
        }
        lilv_nodes_free(properties);
        return ids;
    }

    // The URI of the parameter's value type (rdfs:range).
    std::string valueType(const std::string& parameterId) const
    {
        LilvNode* node = lilv_world_get(world.get(), parameter(parameterId).get(), uri(LILV_NS_RDFS "range").get(), nullptr);
        const std::string type = node != nullptr ? lilv_node_as_uri(node) : "";
        lilv_node_free(node);
        return type;
    }

    float number(const std::string& parameterId, const char* predicate) const
    {
        LilvNode* node = lilv_world_get(world.get(), parameter(parameterId).get(), uri(predicate).get(), nullptr);
        const float value = node != nullptr ? lilv_node_as_float(node) : -1.0f;
        lilv_node_free(node);
        return value;
    }

    // The parameter's scale points in the order of their values.
    std::vector<ScalePoint> scalePoints(const std::string& parameterId) const
    {
        std::vector<ScalePoint> points;
        LilvNodes* nodes = lilv_world_find_nodes(world.get(), parameter(parameterId).get(), uri(LV2_CORE__scalePoint).get(), nullptr);
        LILV_FOREACH (nodes, i, nodes)
        {
            const LilvNode* point = lilv_nodes_get(nodes, i);
            LilvNode* value = lilv_world_get(world.get(), point, uri(LILV_NS_RDF "value").get(), nullptr);
            LilvNode* label = lilv_world_get(world.get(), point, uri(LILV_NS_RDFS "label").get(), nullptr);
            if (value != nullptr && label != nullptr)
                points.push_back({ lilv_node_as_float(value), lilv_node_as_string(label) });
            lilv_node_free(value);
            lilv_node_free(label);
        }
        lilv_nodes_free(nodes);
        std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.value < b.value; });
        return points;
    }

    // The labels of the presets that apply to the plug-in, sorted.
    std::vector<std::string> presetLabels() const
    {
        std::vector<std::string> labels;
        LilvNodes* presets = lilv_plugin_get_related(plugin, uri(LV2_PRESETS__Preset).get());
        LILV_FOREACH (nodes, i, presets)
        {
            const LilvNode* preset = lilv_nodes_get(presets, i);
            lilv_world_load_resource(world.get(), preset);
            LilvNode* label = lilv_world_get(world.get(), preset, uri(LILV_NS_RDFS "label").get(), nullptr);
            labels.push_back(label != nullptr ? lilv_node_as_string(label) : "(no label)");
            lilv_node_free(label);
        }
        lilv_nodes_free(presets);
        std::sort(labels.begin(), labels.end());
        return labels;
    }

    int audioPorts(const char* direction) const
    {
        return (int) lilv_plugin_get_num_ports_of_class(plugin, uri(LV2_CORE__AudioPort).get(), uri(direction).get(), nullptr);
    }

    bool pluginIsA(const char* classUri) const
    {
        return lilv_world_ask(world.get(), pluginUri.get(), uri(LILV_NS_RDF "type").get(), uri(classUri).get());
    }

private:
    struct NodeFree
    {
        void operator()(LilvNode* node) const { lilv_node_free(node); }
    };
    struct WorldFree
    {
        void operator()(LilvWorld* w) const { lilv_world_free(w); }
    };
    using Node = std::unique_ptr<LilvNode, NodeFree>;

    Node uri(const char* text) const { return Node(lilv_new_uri(world.get(), text)); }
    Node parameter(const std::string& id) const { return uri((pluginUriText + ":" + id).c_str()); }

    std::string pluginUriText;
    std::unique_ptr<LilvWorld, WorldFree> world { lilv_world_new() };
    Node pluginUri = uri(pluginUriText.c_str());
};

class Lv2MetadataTest : public ::testing::TestWithParam<Lv2Plugin>
{
protected:
    void SetUp() override { ASSERT_NE(description.plugin, nullptr) << "the bundle was not found"; }

    BuiltLv2Description description { GetParam() };
};
} // namespace

// Ardour keys a parameter's automation by its property URI, and the URI of the plug-in names it
// in every saved session: both stay as they were.
TEST_P(Lv2MetadataTest, KeepsThePluginUriAndEveryParameterUri)
{
    std::vector<std::string> expected;
    for (const char* prefix : vexildelay::ParamIds::kSlotPrefixes)
        for (const char* suffix : vexildelay::ParamIds::kSlotSuffixes)
            expected.push_back(std::string(prefix) + suffix);
    for (const char* id : vexildelay::ParamIds::kGlobalIds)
        expected.push_back(id);
    for (const char* id : vexildelay::ParamIds::kSyncIds)
        expected.push_back(id);

    auto ids = description.writableParameterIds();
    std::sort(ids.begin(), ids.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
}

// The plug-in takes a choice's index and a switch's 0 or 1, so its scale points must stand there.
TEST_P(Lv2MetadataTest, ScalePointsNameTheValuesTheParameterDeclares)
{
    struct Case
    {
        const char* id;
        float maximum;
        std::map<float, std::string> somePoints;
    };
    const Case cases[] = {
        { "a_algo", 8, { { 0, "Digital" }, { 2, "Reelio" }, { 3, "Dual Reelio" }, { 7, "Lo-Fi" }, { 8, "Swell" } } },
        { "b_algo", 8, { { 1, "BBD" }, { 4, "Granular" } } },
        { "a_subdiv", 9, { { 0, "1/2" }, { 3, "1/8." }, { 8, "1/16." }, { 9, "1/16T" } } },
        { "b_subdiv_b", 9, { { 1, "1/4." }, { 6, "1/8T" } } },
        { "a_oct_mode", 1, { { 0, "Down (-1)" }, { 1, "Up (+1)" } } },
        { "routing", 1, { { 0, "Parallel (A || B)" }, { 1, "Series (A -> B)" } } },
        { "midi_channel", 16, { { 0, "Omni (All Channels)" }, { 1, "Channel 1" }, { 16, "Channel 16" } } },
        { "b_enable", 1, { { 0, "Off" }, { 1, "On" } } },
        { "master_bypass", 1, { { 0, "Off" }, { 1, "On" } } },
        { "a_sync", 1, { { 0, "Off" }, { 1, "On" } } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ(description.number(c.id, LV2_CORE__minimum), 0.0f) << c.id;
        EXPECT_EQ(description.number(c.id, LV2_CORE__maximum), c.maximum) << c.id;

        const auto points = description.scalePoints(c.id);
        EXPECT_EQ(points.size(), (size_t) c.maximum + 1) << c.id;
        for (const auto& point : c.somePoints)
        {
            // Named, not a structured binding: clang 14 cannot capture one in the lambda below.
            const auto value = point.first;
            const auto& label = point.second;
            const auto at = std::find_if(points.begin(), points.end(), [&](const auto& p) { return p.label == label; });
            ASSERT_NE(at, points.end()) << c.id << " " << label;
            EXPECT_EQ(at->value, value) << c.id << " " << label;
        }
    }
}

// Every choice and switch of the processor, whatever it is, offers exactly its own values and
// texts; the float parameters offer none.
TEST_P(Lv2MetadataTest, EveryDiscreteParameterOffersTheProcessorsOwnValuesAndTexts)
{
    const auto processor = std::make_unique<VexilAudioProcessor>();
    int discrete = 0;
    for (auto* p : processor->getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p);
        ASSERT_NE(ranged, nullptr);
        const auto id = ranged->getParameterID().toStdString();
        const auto points = description.scalePoints(id);
        if (! ranged->isDiscrete())
        {
            EXPECT_TRUE(points.empty()) << id;
            continue;
        }

        ++discrete;
        const int steps = ranged->getNumSteps();
        ASSERT_EQ(points.size(), (size_t) steps) << id;
        for (int k = 0; k < steps; ++k)
        {
            const float normalised = (float) k / (float) (steps - 1);
            EXPECT_EQ(points[(size_t) k].value, ranged->convertFrom0to1(normalised)) << id << " point " << k;
            EXPECT_EQ(points[(size_t) k].label, ranged->getText(normalised, 1024).toStdString()) << id << " point " << k;
        }
    }
    // Per slot: enable, algo, subdiv, ping-pong, reverse, subdiv B, octave enable and mode, and
    // tempo sync; then routing, spillover, MIDI channel and master bypass.
    EXPECT_EQ(discrete, 2 * 9 + 4);
}

// Ardour and jalv build a switch only for a Bool value; everything else stays a Float, as JUCE's
// hosting sends a whole-number type truncated, not rounded.
TEST_P(Lv2MetadataTest, SwitchesAreDeclaredAsBooleansAndEverythingElseAsFloats)
{
    const auto processor = std::make_unique<VexilAudioProcessor>();
    int switches = 0;
    for (auto* p : processor->getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter&>(*p).getParameterID().toStdString();
        EXPECT_EQ(description.valueType(id), p->isBoolean() ? LV2_ATOM__Bool : LV2_ATOM__Float) << id;
        switches += p->isBoolean() ? 1 : 0;
    }
    // Per slot: enable, ping-pong, reverse, octave enable and tempo sync; then spillover and
    // master bypass.
    EXPECT_EQ(switches, 2 * 5 + 2);
}

TEST_P(Lv2MetadataTest, IsFiledAsADelay)
{
    EXPECT_TRUE(description.pluginIsA(LV2_CORE__DelayPlugin));
    EXPECT_TRUE(description.pluginIsA(LV2_CORE__Plugin));

    // JUCE's hosting knows the LV2 classes and shows the class as the plug-in's category.
    const auto format = GetParam().hosted.makeFormat();
    const auto found = vexiltest::findDescription(GetParam().hosted, *format);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->category, "Delay Plugin");
}

// Without a company address the author has no mailbox at all: an empty one resolves to the path
// of the description file itself.
TEST_P(Lv2MetadataTest, NamesTheAuthorWithoutABogusMailbox)
{
    const auto text = [](LilvNode* node) {
        const std::string s = node != nullptr ? lilv_node_as_string(node) : "";
        lilv_node_free(node);
        return s;
    };
    EXPECT_EQ(text(lilv_plugin_get_author_name(description.plugin)), "Quelt Effects");
    EXPECT_EQ(text(lilv_plugin_get_author_homepage(description.plugin)), "https://quelteffects.com");
    EXPECT_EQ(text(lilv_plugin_get_author_email(description.plugin)), "");
}

// A host's preset menu lists the factory presets by the names in the bundle; choosing one asks
// the plug-in for that program.
TEST_P(Lv2MetadataTest, CarriesTheFactoryPresetsAsNamedPresets)
{
    const auto processor = std::make_unique<VexilAudioProcessor>();
    std::vector<std::string> expected;
    for (int i = 0; i < processor->getNumPrograms(); ++i)
        expected.push_back(processor->getProgramName(i).toStdString());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(expected.size(), 5u);
    EXPECT_EQ(description.presetLabels(), expected);
}

TEST_P(Lv2MetadataTest, HasTheAudioPortsOfItsLayout)
{
    EXPECT_EQ(description.audioPorts(LV2_CORE__InputPort), GetParam().audioInputs);
    EXPECT_EQ(description.audioPorts(LV2_CORE__OutputPort), GetParam().audioOutputs);
}

INSTANTIATE_TEST_SUITE_P(Plugins, Lv2MetadataTest, ::testing::ValuesIn(kLv2Plugins),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The built LV2 instantiated through JUCE's hosting classes, as a JUCE-based host does.
class Lv2InAJuceHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto found = vexiltest::findDescription(lv2Bundle(), *format);
        ASSERT_NE(found, nullptr) << "the bundle was not found";
        juce::String error;
        instance = format->createInstanceFromDescription(*found, 48000.0, 512, error);
        ASSERT_NE(instance, nullptr) << error;
    }

    juce::AudioProcessorParameter* byName(const juce::String& name) const
    {
        return vexiltest::parameterNamed(*instance, name);
    }

    std::unique_ptr<juce::AudioPluginFormat> format = lv2Bundle().makeFormat();
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// A JUCE-based host builds its parameter texts from the scale points: it must show the choice the
// plug-in plays, and find the value of a choice by its name.
TEST_F(Lv2InAJuceHost, ShowsAndSetsChoicesByName)
{
    auto* algo = byName("Delay A Algorithm");
    ASSERT_NE(algo, nullptr);
    EXPECT_EQ(algo->getText(2.0f / 8.0f, 100), "Reelio");
    EXPECT_EQ(algo->getText(1.0f, 100), "Swell");
    EXPECT_FLOAT_EQ(algo->getValueForText("Reelio"), 2.0f / 8.0f);
    EXPECT_EQ(algo->getAllValueStrings(), VexilAudioProcessor::algorithmNames);

    auto* subdiv = byName("Delay B Subdivision");
    ASSERT_NE(subdiv, nullptr);
    EXPECT_EQ(subdiv->getText(3.0f / 9.0f, 100), "1/8.");
    EXPECT_EQ(subdiv->getAllValueStrings(), VexilAudioProcessor::subdivNames);

    auto* channel = byName("MIDI Channel");
    ASSERT_NE(channel, nullptr);
    EXPECT_FLOAT_EQ(channel->getValueForText("Channel 16"), 1.0f);

    auto* enable = byName("Delay A Enable");
    ASSERT_NE(enable, nullptr);
    EXPECT_TRUE(enable->isBoolean());
    EXPECT_EQ(enable->getText(0.0f, 100), "Off");
    EXPECT_EQ(enable->getText(1.0f, 100), "On");
}

// A host sends a switch's value as a Bool atom; the plug-in must act on it both ways.
TEST_F(Lv2InAJuceHost, ASwitchSentAsABooleanActsOnThePlugin)
{
    auto* bypass = byName("Master Bypass");
    ASSERT_NE(bypass, nullptr);

    // The loudest sample after the first block of an impulse: slot A's first echo at 4811, or
    // nothing when the effect is bypassed.
    const auto loudestEcho = [this] {
        instance->prepareToPlay(48000.0, 512);
        juce::MidiBuffer midi;
        float loudest = 0.0f;
        for (int start = 0; start < 9600; start += 512)
        {
            juce::AudioBuffer<float> block(2, 512);
            block.clear();
            if (start == 0)
                for (int ch = 0; ch < 2; ++ch)
                    block.setSample(ch, 0, 1.0f);
            instance->processBlock(block, midi);
            if (start > 0)
                loudest = std::max(loudest, block.getMagnitude(0, 512));
        }
        instance->releaseResources();
        return loudest;
    };

    bypass->setValueNotifyingHost(1.0f);
    EXPECT_EQ(loudestEcho(), 0.0f);
    bypass->setValueNotifyingHost(0.0f);
    EXPECT_GT(loudestEcho(), 0.1f);
}
