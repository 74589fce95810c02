/*
 * Treats the processor as a host would: takes its state as a blob, feeds blobs back and compares
 * the normalised values of its parameters before and after. Tests of refused blobs first move the
 * parameters off their defaults, so a reset shows up as well as a partial read. The last two tests
 * check what the processor declares about itself: channel layouts, tail, MIDI, programs and bus
 * names. Each test builds its own processor, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "ParameterProbes.h"
#include "ProcessorTestUtils.h"

using namespace vexiltest;

namespace
{

// A legal non-default value for every parameter.
void scramble(VexilAudioProcessor& p)
{
    // Seeded anew on each call, so runs repeat and two scrambled processors hold the same values.
    juce::Random random(42);
    for (auto* param : p.getParameters())
    {
        // The conversions below belong to the ranged type, and the result is used unchecked: every
        // parameter of the processor must be a RangedAudioParameter.
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(param);
        // Going to the plain value and back snaps the random position to one the range allows.
        // Without it a stepped parameter could sit between two steps, where a restore would not
        // reproduce it exactly.
        const float plain = ranged->convertFrom0to1(random.nextFloat());
        param->setValueNotifyingHost(ranged->convertTo0to1(plain));
    }
}
} // namespace

TEST(ProcessorState, SaveAndRestoreIntoAFreshProcessorReproducesEveryParameter)
{
    auto source = makeProcessor();
    scramble(*source);
    juce::MemoryBlock blob;
    source->getStateInformation(blob);

    auto restored = makeProcessor();
    // Without this a restore that did nothing could pass, because the two processors might already
    // agree.
    ASSERT_NE(allNormalised(*restored), allNormalised(*source));
    restored->setStateInformation(blob.getData(), (int) blob.getSize());
    // Compared without tolerance: the values must survive the trip through text bit for bit.
    EXPECT_EQ(allNormalised(*restored), allNormalised(*source));
}

// A host may leave a switch anywhere between 0 and 1; the restored state puts it back on the
// position it saved, and tells the host, even where the position it plays did not change.
TEST(ProcessorState, RestoreSetsSwitchesLeftBetweenPositionsExactly)
{
    // Collects the indices the host is told of. As a set it ignores repeats, so the count of 1
    // below means at least one announcement.
    struct Listener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override { told.insert(index); }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
        std::set<int> told;
    };

    // The first two pairs stay on one side of 0.5, so the position played is the same before and
    // after the restore; 0.3 to 0.8 crosses over. The exact values expected are 0, 1 and 0.
    for (const auto& [saved, disturbed] : { std::pair { 0.3f, 0.1f }, { 0.7f, 0.9f }, { 0.3f, 0.8f } })
    {
        auto p = makeProcessor();
        std::vector<juce::AudioProcessorParameter*> switches;
        for (auto* param : p->getParameters())
            if (param->isBoolean())
                switches.push_back(param);
        // Keeps the loops below from passing on an empty list. Adding or removing a switch means
        // changing this number.
        ASSERT_EQ(switches.size(), 12u);

        for (auto* param : switches)
            param->setValueNotifyingHost(saved);
        juce::MemoryBlock blob;
        p->getStateInformation(blob);
        for (auto* param : switches)
            param->setValueNotifyingHost(disturbed);

        Listener host;
        // Attached only after both rounds of writes, so it hears nothing but the restore. It is
        // removed straight afterwards, so the announcements must arrive before setStateInformation
        // returns.
        p->addListener(&host);
        p->setStateInformation(blob.getData(), (int) blob.getSize());
        p->removeListener(&host);
        for (auto* param : switches)
        {
            EXPECT_EQ(param->getValue(), saved < 0.5f ? 0.0f : 1.0f) << param->getName(100) << " " << saved << " " << disturbed;
            EXPECT_EQ(host.told.count(param->getParameterIndex()), 1u) << param->getName(100);
        }
    }
}

TEST(ProcessorState, BlobIsTheParameterTreeAsXmlUnderParametersPlusThePresetSource)
{
    auto processor = makeProcessor();
    juce::MemoryBlock blob;
    processor->getStateInformation(blob);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int) blob.getSize());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "Parameters");
    // 73 parameters plus the one PresetSource element; a new parameter raises both this number and
    // the one below.
    ASSERT_EQ(xml->getNumChildElements(), 74);
    int parameters = 0;
    for (auto* child : xml->getChildIterator())
        parameters += child->hasTagName("PARAM") && child->hasAttribute("id") ? 1 : 0;
    EXPECT_EQ(parameters, 73);
    ASSERT_NE(xml->getChildByName("PresetSource"), nullptr);
    EXPECT_FALSE(xml->getChildByName("PresetSource")->hasAttribute("id")) << "the parameter tree must pass it over";
}

TEST(ProcessorState, ForeignEmptyOrGarbageBlobsChangeNothing)
{
    auto processor = makeProcessor();
    scramble(*processor);
    const auto before = allNormalised(*processor);

    juce::MemoryBlock foreign;
    juce::XmlElement other("OtherPlugin");
    // A real parameter id under a foreign root: a reader that looked only at the PARAM children
    // would take this blob for its own.
    other.createNewChildElement("PARAM")->setAttribute("id", "a_time");
    juce::AudioProcessor::copyXmlToBinary(other, foreign);
    processor->setStateInformation(foreign.getData(), (int) foreign.getSize());
    EXPECT_EQ(allNormalised(*processor), before);

    processor->setStateInformation(nullptr, 0);
    EXPECT_EQ(allNormalised(*processor), before);

    const char garbage[] = "not a state blob at all";
    // With its closing zero the text is 24 bytes, longer than the wrapper's 8-byte header, so its
    // content has to be what rules it out.
    processor->setStateInformation(garbage, (int) sizeof garbage);
    EXPECT_EQ(allNormalised(*processor), before);
}

TEST(ProcessorState, ValuesThatAreNotFiniteFallBackToTheParameterDefault)
{
    auto source = makeProcessor();
    scramble(*source);
    juce::MemoryBlock blob;
    source->getStateInformation(blob);
    auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int) blob.getSize());
    ASSERT_NE(xml, nullptr);

    // Covers both signs and two kinds of overflow: 1e999 is too large even for a double, while
    // 1e300 fits a double and becomes infinite only when narrowed to float.
    const std::map<juce::String, juce::String> poisoned = {
        { "a_time", "nan" }, { "b_feedback", "-nan" }, { "master_level", "inf" }, { "a_algo", "-inf" },
        { "spill_tail_ms", "1e999" }, { "b_pan", "1e300" },
    };
    for (auto* param : xml->getChildIterator())
        if (const auto it = poisoned.find(param->getStringAttribute("id")); it != poisoned.end())
            param->setAttribute("value", it->second);
    juce::MemoryBlock poisonedBlob;
    juce::AudioProcessor::copyXmlToBinary(*xml, poisonedBlob);

    auto restored = makeProcessor();
    // Scrambled first, so a poisoned parameter that was merely skipped would keep its old value
    // instead of its default.
    scramble(*restored);
    restored->setStateInformation(poisonedBlob.getData(), (int) poisonedBlob.getSize());
    for (auto* param : restored->getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*>(param)->getParameterID();
        // One bad value costs only its own parameter; the rest must still match the source.
        const float expected = poisoned.count(id) != 0 ? param->getDefaultValue()
                                                       : source->apvts.getParameter(id)->getValue();
        EXPECT_EQ(param->getValue(), expected) << id;
        EXPECT_TRUE(std::isfinite(restored->getParameterValue(id))) << id;
    }
}

TEST(ProcessorState, DeeplyNestedBlobsDocumentTypeDeclarationsAndBrokenUtf8AreRefused)
{
    auto processor = makeProcessor();
    scramble(*processor);
    const auto before = allNormalised(*processor);

    // The wrapper copyXmlToBinary writes: magic number, length, the text's bytes.
    const auto blobOf = [](const std::string& text) {
        juce::MemoryBlock blob;
        juce::MemoryOutputStream out(blob, false);
        out.writeInt(0x21324356);
        // The length leaves out the closing zero written below.
        out.writeInt((int) text.size());
        out.write(text.data(), text.size());
        out.writeByte(0);
        // Trims the block to the bytes written. The stream's destructor would do so too, but only
        // after the return value has been formed.
        out.flush();
        return blob;
    };
    // Comes ahead of the fault in the first and third cases, so applying values before the whole
    // text has parsed would move a_time.
    const std::string valid = "<PARAM id=\"a_time\" value=\"0.9\"/>";
    const auto repeated = [](const std::string& piece, int times) {
        std::string s;
        for (int i = 0; i < times; ++i)
            s += piece;
        return s;
    };
    const int levels = 200000; // far past the stack of any thread restoring state
    const std::string cases[] = {
        "<Parameters>" + valid + repeated("<a>", levels) + repeated("</a>", levels) + "</Parameters>",
        "<!DOCTYPE Parameters [ <!ENTITY e \"0.9\"> ]><Parameters>" + valid + "</Parameters>",
        "<Parameters>" + valid + "<PARAM id=\"b_time\" value=\xfe\"", // a lead byte with nothing to lead
    };
    for (const auto& text : cases)
    {
        const auto blob = blobOf(text);
        processor->setStateInformation(blob.getData(), (int) blob.getSize());
        // The message is cut short because the nested case runs to about 1.4 MB: 200000 times 7
        // characters.
        EXPECT_EQ(allNormalised(*processor), before) << text.substr(0, 60);
    }

    // The control: it shows that blobOf's wrapper is accepted, so the refusals above come from the
    // texts.
    const auto accepted = blobOf("<Parameters>" + valid + "</Parameters>");
    processor->setStateInformation(accepted.getData(), (int) accepted.getSize());
    EXPECT_FLOAT_EQ(processor->getParameterValue("a_time"), 0.9f) << "the same state without those faults is read";
}

TEST(ProcessorLayouts, MonoToMonoStereoToStereoAndMonoIntoStereo)
{
    auto processor = makeProcessor();
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    // Equal channel counts are not enough, as the 5.1 and quadraphonic rows show, and mono may
    // widen to stereo but stereo may not fold down.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
    };
    for (const auto& c : cases)
    {
        // The check only asks and does not apply the layout, so one processor serves all the rows.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.outputBuses.add(c.out);
        EXPECT_EQ(processor->checkBusesLayoutSupported(layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST(ProcessorIdentity, NameTailAndMidi)
{
    auto processor = makeProcessor();
    EXPECT_EQ(processor->getName(), "Vexil Delay");
    EXPECT_EQ(processor->getTailLengthSeconds(), 10.0);
    EXPECT_TRUE(processor->acceptsMidi());
    EXPECT_FALSE(processor->producesMidi());
    EXPECT_FALSE(processor->isMidiEffect());
    EXPECT_EQ(processor->getLatencySamples(), 0);
    // Programs count from 0, so these are 0 to 4; the real-time test expects its user preset at
    // program 5.
    EXPECT_EQ(processor->getNumPrograms(), 5);
    EXPECT_EQ(processor->getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor->getBus(false, 0)->getName(), "Output");
}
