/*
 * Checks the geometry of the whole editor at several window sizes, and the zoom setting that picks
 * a size. Two kinds of coordinates are in play: panels and controls keep their design positions,
 * while a transform scales them to the window, so tests convert with onScreen() when they need
 * window pixels. Changing a slot's algorithm changes its set of controls, which is why the fitting
 * tests run through the algorithms as well as the sizes. The zoom choice lives in a settings file
 * outside the editor, and the fixture deletes it after each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UiTestUtils.h"
#include "ui/EditorZoom.h"
#include "ui/EnginePanel.h"
#include "ui/LabeledKnob.h"
#include "ui/VexilAudioProcessorEditor.h"

using namespace uitest;

// The editor is laid out once at its design size and scaled to the window: at every size the
// window allows, every control shows whole, nothing covers anything else, and the knobs stay
// large enough to grab.
namespace
{
struct WindowSize
{
    int width, height;
};

// The smallest and largest sizes the window allows, the design size, and an uneven one between
// them: 1133 x 730 is about 96 %, where scaled edges fall between pixels.
const WindowSize kSizes[] = { { 944, 608 }, { 1133, 730 }, { 1180, 760 }, { 1770, 1140 } };

class EditorLayoutTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The editor goes first because it refers to the processor. Deleting the file after that
        // keeps a zoom chosen in one test from deciding the size at which the next one opens.
        editor.reset();
        EditorZoom::settingsFile().deleteFile();
    }

    // A component's area in window pixels, whatever transforms lie between.
    juce::Rectangle<int> onScreen(juce::Component& c) { return editor->getLocalArea(&c, c.getLocalBounds()); }

    // Hidden controls may share a place with visible ones, so they are left out. Children without
    // an ID are skipped too, so a new control needs one to be checked here.
    std::vector<juce::Component*> visibleChildren(juce::Component& parent)
    {
        std::vector<juce::Component*> shown;
        for (auto* c : parent.getChildren())
            if (c->isVisible() && c->getComponentID().isNotEmpty())
                shown.push_back(c);
        return shown;
    }

    // Every visible control lies inside its parent and covers no sibling; a knob's caption, dial
    // and read-out, too.
    void expectControlsFit(juce::Component& parent, const juce::String& where)
    {
        // Works in the parent's own coordinates, so the window's scale plays no part in these
        // comparisons.
        const auto shown = visibleChildren(parent);
        for (size_t i = 0; i < shown.size(); ++i)
        {
            auto* c = shown[i];
            const auto what = where + "/" + c->getComponentID();
            EXPECT_TRUE(parent.getLocalBounds().contains(c->getBounds())) << what << " " << c->getBounds().toString();
            EXPECT_FALSE(c->getBounds().isEmpty()) << what;
            // Starting at i + 1 compares each pair once. Rectangles that merely share an edge do
            // not intersect, so controls may touch.
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(c->getBounds().intersects(shown[j]->getBounds()))
                    << what << " covers " << shown[j]->getComponentID();

            // A knob is made of several parts placed relative to itself, so its own bounds fitting
            // says nothing about them.
            if (auto* knob = dynamic_cast<LabeledKnob*>(c))
            {
                const juce::Component* parts[] = { &knob->caption, &knob->slider, &knob->valueLabel };
                for (auto* part : parts)
                    EXPECT_TRUE(knob->getLocalBounds().contains(part->getBounds())) << what;
                EXPECT_FALSE(knob->caption.getBounds().intersects(knob->slider.getBounds())) << what;
                EXPECT_FALSE(knob->slider.getBounds().intersects(knob->valueLabel.getBounds())) << what;
            }
        }
    }

    // Declared before the editor, which refers to it, so that it is destroyed after it.
    std::unique_ptr<VexilAudioProcessor> processor = makeProcessor();
    std::unique_ptr<VexilAudioProcessorEditor> editor =
        std::make_unique<VexilAudioProcessorEditor>(*processor, processor->apvts);
};
} // namespace

TEST_F(EditorLayoutTest, EveryAlgorithmFitsAtEverySizeTheWindowAllows)
{
    for (const auto size : kSizes)
    {
        editor->setSize(size.width, size.height);
        for (int algo = 0; algo < 9; ++algo)
        {
            // Both slots get the algorithm, so the two engine panels show their controls for it at
            // the same time.
            setPlain(*processor, "a_algo", (float) algo);
            setPlain(*processor, "b_algo", (float) algo);
            const auto where = juce::String(size.width) + "x" + juce::String(size.height) + " algo " + juce::String(algo);
            SCOPED_TRACE(where.toStdString());

            // The editor's own children (the panels, the header buttons) and the controls in them.
            std::vector<juce::Component*> top;
            // "setupOverlay" is not in this list: it spans the whole editor and would count as
            // covering the rest.
            for (const char* id : { "panelA", "centre", "panelB", "setup", "zoom" })
                top.push_back(editor->findChildWithID(id));
            for (size_t i = 0; i < top.size(); ++i)
            {
                // These children carry the scaling transform, so their plain bounds would be
                // design pixels and could not be compared with the window's.
                EXPECT_TRUE(editor->getLocalBounds().contains(onScreen(*top[i]))) << top[i]->getComponentID();
                for (size_t j = i + 1; j < top.size(); ++j)
                    EXPECT_FALSE(onScreen(*top[i]).intersects(onScreen(*top[j])))
                        << top[i]->getComponentID() << " covers " << top[j]->getComponentID();
            }
            for (const char* id : { "panelA", "centre", "panelB" })
                expectControlsFit(*editor->findChildWithID(id), where + " " + id);

            // The slot titles and the octave heading stay uncovered.
            for (const char* id : { "panelA", "panelB" })
            {
                auto& panel = child<EnginePanel>(*editor, id);
                for (auto* c : visibleChildren(panel))
                {
                    // The title and the octave heading are areas rather than child components, so
                    // the check between siblings does not see them.
                    EXPECT_FALSE(c->getBounds().intersects(panel.getTitleArea()))
                        << id << ": " << c->getComponentID() << " covers the title";
                    EXPECT_FALSE(c->getBounds().intersects(panel.getOctaveHeadArea()))
                        << id << ": " << c->getComponentID() << " covers the octave heading";
                }
                EXPECT_TRUE(panel.getLocalBounds().contains(panel.getTitleArea())) << id;
            }
        }
    }
}

TEST_F(EditorLayoutTest, KnobsAreLargeEnoughToGrabAtTheSmallestSize)
{
    // The scale is 944 / 1180 = 0.8 here, so 36 px on screen takes a dial of about 45 px in the
    // design.
    editor->setSize(944, 608);
    for (int algo = 0; algo < 9; ++algo)
    {
        setPlain(*processor, "a_algo", (float) algo);
        for (const char* id : { "panelA", "centre" })
            for (auto* c : editor->findChildWithID(id)->getChildren())
                if (auto* knob = dynamic_cast<LabeledKnob*>(c); knob != nullptr && knob->isVisible())
                {
                    // Measured in window pixels, as the pointer meets it; the smaller side
                    // decides.
                    const auto dial = onScreen(knob->slider);
                    EXPECT_GE(juce::jmin(dial.getWidth(), dial.getHeight()), 36)
                        << "algo " << algo << ": " << knob->getComponentID() << " " << dial.toString();
                }
    }
}

TEST_F(EditorLayoutTest, EverythingScalesWithTheWindow)
{
    // The design at 1180 x 760, the panels where they are at that size.
    const juce::Rectangle<int> design[] = { { 22, 92, 398, 624 }, { 434, 92, 312, 624 }, { 760, 92, 398, 624 } };
    const char* ids[] = { "panelA", "centre", "panelB" };
    for (const auto size : kSizes)
    {
        editor->setSize(size.width, size.height);
        // The width alone gives the scale. At 944 it is 0.8, so panel B's left edge is expected at
        // 760 * 0.8 = 608.
        const double scale = size.width / 1180.0;
        for (size_t i = 0; i < std::size(ids); ++i)
        {
            auto& part = *editor->findChildWithID(ids[i]);
            const auto shown = onScreen(part);
            EXPECT_NEAR(shown.getX(), design[i].getX() * scale, 1.0) << ids[i] << " at " << size.width;
            EXPECT_NEAR(shown.getY(), design[i].getY() * scale, 1.0) << ids[i] << " at " << size.width;
            // A width depends on two rounded edges, so it gets a little more room than a position
            // does.
            EXPECT_NEAR(shown.getWidth(), design[i].getWidth() * scale, 1.5) << ids[i] << " at " << size.width;
            EXPECT_NEAR(shown.getHeight(), design[i].getHeight() * scale, 1.5) << ids[i] << " at " << size.width;
        }
        // The knobs grow with the window too.
        auto& feedback = child<LabeledKnob>(*editor->findChildWithID("panelA"), "feedback");
        // The slider's own width stays in design pixels, so multiplying it by the scale gives the
        // expected width on screen.
        EXPECT_NEAR(onScreen(feedback.slider).getWidth(), feedback.slider.getWidth() * scale, 1.5) << size.width;
    }
}

TEST_F(EditorLayoutTest, TheZoomMenuSizesTheWindowAndTheNextEditorOpensAtTheChoice)
{
    auto& zoom = child<juce::Button>(*editor, "zoom");
    EXPECT_EQ(zoom.getButtonText(), "100 %");

    // Sizes are the design size times the percentage: 125 % gives 1180 * 1.25 = 1475 by 760 * 1.25
    // = 950.
    const std::pair<int, WindowSize> steps[] = {
        { 80, { 944, 608 } }, { 125, { 1475, 950 } }, { 150, { 1770, 1140 } }, { 100, { 1180, 760 } },
    };
    for (const auto& [percent, size] : steps)
    {
        editor->setZoom(percent);
        EXPECT_EQ(editor->getWidth(), size.width) << percent;
        EXPECT_EQ(editor->getHeight(), size.height) << percent;
        EXPECT_EQ(zoom.getButtonText(), juce::String(percent) + " %");
        // The choice must be stored as soon as it is made, not when the editor closes.
        EXPECT_EQ(EditorZoom::remembered(), percent);
    }

    // Not one of the steps: nothing changes.
    editor->setZoom(125);
    // Had 90 been accepted, the window would be 1062 wide. Setting 125 first makes a fall back to
    // 100 show as well.
    editor->setZoom(90);
    EXPECT_EQ(editor->getWidth(), 1475);
    EXPECT_EQ(EditorZoom::remembered(), 125);

    editor.reset();
    // The new editor shares nothing with the closed one but the processor and the stored setting,
    // so its size must come from the latter.
    editor = std::make_unique<VexilAudioProcessorEditor>(*processor, processor->apvts);
    EXPECT_EQ(editor->getWidth(), 1475);
    EXPECT_EQ(editor->getHeight(), 950);
}

TEST_F(EditorLayoutTest, AnUnreadableOrStrangeZoomSettingOpensAtTheDesignSize)
{
    const auto file = EditorZoom::settingsFile();
    // The folder may not exist yet, and writing the file below depends on it.
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    // The first text cannot be parsed at all; the second is well formed but holds 333, which is
    // not one of the zoom steps. Both must give 100.
    for (const char* text : { "not xml at all", "<PROPERTIES><VALUE name=\"zoomPercent\" val=\"333\"/></PROPERTIES>" })
    {
        ASSERT_TRUE(file.replaceWithText(text));
        EXPECT_EQ(EditorZoom::remembered(), 100) << text;
        VexilAudioProcessorEditor fresh(*processor, processor->apvts);
        EXPECT_EQ(fresh.getWidth(), 1180) << text;
    }
}

TEST_F(EditorLayoutTest, AHostDisplayScaleScalesTheWholeEditor)
{
    // A host that reports a display scale of 2 gets every pixel of the editor doubled, the
    // window's logical size unchanged.
    editor->setScaleFactor(2.0f);
    EXPECT_EQ(editor->getWidth(), 1180);
    // Global coordinates include the editor's own transform, which getWidth() leaves out: 1180 * 2
    // = 2360.
    const auto onDesktop = editor->localAreaToGlobal(editor->getLocalBounds());
    EXPECT_EQ(onDesktop.getWidth(), 2360);
    auto& centre = *editor->findChildWithID("centre");
    // onScreen() gives 312 in the editor's coordinates, and the display scale doubles that to 624.
    EXPECT_EQ(editor->localAreaToGlobal(onScreen(centre)).getWidth(), 624);
}
