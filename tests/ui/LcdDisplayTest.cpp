/*
 * Checks what the LCD paints by writing its public state, rendering it, and looking either at
 * single pixels of a snapshot or at the text DrawnText collects. Pixel checks use fixed points
 * worked out from the fixture's size, so a layout change moves them. The expected texts are
 * written without spaces, in the form DrawnText::of returns. Within one test the same state object
 * is reused from case to case, so each loop sets every field that its cases vary.
 */
#include <gtest/gtest.h>

#include "DrawnText.h"
#include "UiTestUtils.h"
#include "ui/CorvaneColours.h"
#include "ui/LcdDisplay.h"

using namespace uitest;

// The dual name is matched whatever its case; other names are only put in capitals. "Reelio" on
// its own guards against a match on part of the name.
TEST(LcdDisplay, FlowBlocksShortenOnlyTheDualTapeName)
{
    EXPECT_EQ(LcdDisplay::flowBlockText("Dual Reelio"), "DUAL TAPE");
    EXPECT_EQ(LcdDisplay::flowBlockText("dual reelio"), "DUAL TAPE");
    EXPECT_EQ(LcdDisplay::flowBlockText("Reelio"), "REELIO");
    EXPECT_EQ(LcdDisplay::flowBlockText("Lo-Fi"), "LO-FI");
}

namespace
{
// The LCD at its size in the centre column: content from (16, 10), 248 px wide, centre x 140.
class LcdPainting : public ::testing::Test
{
protected:
    // The pixel coordinates below hold only at this size: the content runs from x 16 to 16 + 248 =
    // 264, which leaves 16 px on the right and puts the centre at 280 / 2 = 140.
    void SetUp() override { lcd.setSize(280, 186); }

    // Lit blocks and badges are bright (both slot colours are high in green); the screen is near black.
    static bool lit(juce::Colour c) { return c.getGreen() > 100; }

    // Each test gets a fresh display with default state, and some rely on those defaults: the
    // status text test expects "LIVE" without switching a slot on.
    LcdDisplay lcd;
};
} // namespace

TEST_F(LcdPainting, FlowBlocksAreLitOnlyForEnabledSlots)
{
    struct Case
    {
        bool parallel;
        bool slotOn;
        // Each point lies 2 px in from its block's top left corner, so it meets the fill and not
        // the name: a block at (95, 104) is probed at (97, 106).
        juce::Point<int> insideA, insideB;
    };
    // Parallel: blocks stacked at x 95, y 104 and 126. Series: side by side at y 106, x 60 and 142.
    const Case cases[] = {
        { true, true, { 97, 106 }, { 97, 128 } },
        { true, false, { 97, 106 }, { 97, 128 } },
        { false, true, { 62, 108 }, { 144, 108 } },
        { false, false, { 62, 108 }, { 144, 108 } },
    };
    for (const auto& c : cases)
    {
        lcd.state.parallel = c.parallel;
        // Both slots are switched together, so one flag gives the expected answer at both points.
        lcd.state.slotOnA = lcd.state.slotOnB = c.slotOn;
        lcd.state.algoNameA = "Digital";
        lcd.state.algoNameB = "Dual Reelio";
        const auto image = snapshot(lcd);
        EXPECT_EQ(lit(image.getPixelAt(c.insideA.x, c.insideA.y)), c.slotOn) << "parallel " << c.parallel;
        EXPECT_EQ(lit(image.getPixelAt(c.insideB.x, c.insideB.y)), c.slotOn) << "parallel " << c.parallel;
    }
}

TEST_F(LcdPainting, ModifiedPresetBadgeIsOnlyOutlined)
{
    // The badge fills (16, 28, 34, 18); (18, 30) is inside it but clear of its outline and number.
    lcd.state.presetModified = false;
    // An unmodified preset has a filled badge, so this inner point is bright; once modified, only
    // the outline and number are drawn and the same point stays dark.
    EXPECT_TRUE(lit(snapshot(lcd).getPixelAt(18, 30)));
    lcd.state.presetModified = true;
    EXPECT_FALSE(lit(snapshot(lcd).getPixelAt(18, 30)));
}

TEST_F(LcdPainting, StatusDotStaysGreenUnderBypass)
{
    // The dot sits at (x0 + cw - 34, title top + 6) = (230, 16).
    for (bool bypass : { false, true })
    {
        lcd.state.masterBypass = bypass;
        const auto dot = snapshot(lcd).getPixelAt(230, 16);
        // The margin over red tells green from grey, white or amber, which a plain brightness
        // check would let through; the next check rules out a dimmed dot.
        EXPECT_GT(dot.getGreen(), dot.getRed() + 40) << "bypass " << bypass;
        EXPECT_GT(dot.getGreen(), 120) << "bypass " << bypass;
    }
}

TEST_F(LcdPainting, StatusAndSpilloverTextsFollowTheState)
{
    struct Case
    {
        bool bypass, spillover;
        const char* status;
        const char* tails;
    };
    const Case cases[] = {
        { false, true, "LIVE", "TAILSPRESERVED" },
        { true, true, "BYPASS", "TAILSPRESERVED" },
        { false, false, "LIVE", "OFF" },
        { true, false, "BYPASS", "OFF" },
    };
    for (const auto& c : cases)
    {
        lcd.state.masterBypass = c.bypass;
        lcd.state.spillover = c.spillover;
        lcd.state.presetName = "Tape Wash";
        const auto drawn = DrawnText::of(lcd);
        // The start and end of the text are pinned, so the order of painting counts: title, status
        // directly after it, and the spillover line last.
        EXPECT_TRUE(drawn.startsWith(juce::String("VEXILDUALDELAY") + c.status)) << drawn;
        EXPECT_TRUE(drawn.endsWith(juce::String("SPILLOVER:") + c.tails)) << drawn;
        EXPECT_TRUE(drawn.contains("TAPEWASH")) << drawn;
    }
}

TEST_F(LcdPainting, ASyncedSlotNamesTheHostTempoOrSaysThatNoneIsComing)
{
    struct Case
    {
        bool syncA, syncB;
        float tempo;
        const char* cellA;   // what follows "[A]" in its cell
        const char* cellB;
    };
    // Whole tempos are shown without decimals (120) while 97.5 keeps its fraction. A tempo of 0
    // stands for no tempo from the host. The tempo appears only in the cell of a slot that is
    // synced.
    const Case cases[] = {
        { false, false, 120.0f, "[A]Digital", "[B]Reelio" },
        { true, false, 120.0f, "[A]SYNC120BPMDigital", "[B]Reelio" },
        { false, true, 97.5f, "[A]Digital", "[B]SYNC97.5BPMReelio" },
        { true, true, 0.0f, "[A]NOHOSTTEMPODigital", "[B]NOHOSTTEMPOReelio" },
    };
    for (const auto& c : cases)
    {
        lcd.state.algoNameA = "Digital";
        lcd.state.algoNameB = "Reelio";
        lcd.state.syncA = c.syncA;
        lcd.state.syncB = c.syncB;
        lcd.state.hostTempo = c.tempo;
        const auto drawn = DrawnText::of(lcd);
        EXPECT_TRUE(drawn.contains(c.cellA)) << drawn;
        EXPECT_TRUE(drawn.contains(c.cellB)) << drawn;
    }
}

TEST_F(LcdPainting, TheTitleRowSaysWhenNothingIsLive)
{
    struct Case
    {
        bool slotOnA, slotOnB, masterBypass;
        const char* says;
        // Must be missing from all the text drawn, not just from the title row.
        const char* never;
    };
    // The last two rows fix the precedence: with both slots off the row says so, unless bypass is
    // on, which wins.
    const Case cases[] = {
        { true, true, false, "LIVE", "SLOTSOFF" },
        { false, true, false, "LIVE", "SLOTSOFF" },
        { true, false, false, "LIVE", "SLOTSOFF" },
        { false, false, false, "SLOTSOFF", "LIVE" },
        { false, false, true, "BYPASS", "SLOTSOFF" },
    };
    for (const auto& c : cases)
    {
        lcd.state.slotOnA = c.slotOnA;
        lcd.state.slotOnB = c.slotOnB;
        lcd.state.masterBypass = c.masterBypass;
        const auto drawn = DrawnText::of(lcd);
        // "DELAY" ends the title, so putting it in front ties the status to the title row.
        EXPECT_TRUE(drawn.contains(juce::String("DELAY") + c.says)) << drawn;
        EXPECT_FALSE(drawn.contains(c.never)) << drawn;
        // No green status dot when nothing is live (the dot's centre, left of the words).
        const bool live = c.slotOnA || c.slotOnB || c.masterBypass;
        const auto dot = snapshot(lcd).getPixelAt(16 + 248 - 34, 16);
        // The upper limit on red keeps a light grey or white pixel from counting as a green dot.
        // Bypass counts as live here because the dot stays green under it.
        EXPECT_EQ(dot.getGreen() > 150 && dot.getRed() < 150, live) << c.says << " " << dot.toDisplayString(false);
    }
}

namespace
{
// Whether every dotted letter (i, j) of `text`, drawn in `font` at `zoom`, shows its dot apart
// from its stem: some pixel column through the letter crosses two separate lit runs.
bool dotsStandApart(const juce::Font& font, const juce::String& text, float zoom, float baseline)
{
    juce::Image image(juce::Image::ARGB, 900, 80, true);
    {
        // The inner block ends the Graphics before any pixel is read, so that all drawing has
        // reached the image.
        juce::Graphics g(image);
        g.fillAll(juce::Colours::black);
        g.addTransform(juce::AffineTransform::scale(zoom));
        g.setFont(font);
        g.setColour(juce::Colours::white);
        g.drawSingleLineText(text, 2, (int) baseline);
    }
    juce::GlyphArrangement glyphs;
    // The same start x and the same truncated baseline as the drawing above, or the glyph boxes
    // would not lie over the painted letters.
    glyphs.addLineOfText(font, text, 2.0f, (float) (int) baseline);
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = glyphs.getGlyph(i);
        if (glyph.getCharacter() != 'i' && glyph.getCharacter() != 'j')
            continue;
        // The arrangement is laid out before zooming, so its boxes are scaled to image pixels: x
        // 10 to 14 at zoom 1.5 becomes 15 to 21.
        const auto box = glyph.getBounds().transformedBy(juce::AffineTransform::scale(zoom));
        int mostRuns = 0;
        for (int x = (int) box.getX(); x <= (int) box.getRight(); ++x)
        {
            int runs = 0;
            bool inRun = false;
            for (int y = 0; y < image.getHeight(); ++y)
            {
                const bool lit = image.getPixelAt(x, y).getBrightness() > 0.5f;
                // A run starts where a lit pixel follows an unlit one. A column lit at y 5 to 6
                // and again at 9 to 18 counts two runs; if the gap fills in, it counts one.
                runs += lit && ! inRun ? 1 : 0;
                inRun = lit;
            }
            // The best column decides, since columns at the letter's edge may miss the dot or the
            // stem.
            mostRuns = juce::jmax(mostRuns, runs);
        }
        if (mostRuns < 2)
            return false;
    }
    // Also the result for a text with no i or j, such as "Granular".
    return true;
}
} // namespace

TEST(LcdDisplay, TheAlgorithmNamesDottedLettersStayDistinctAtEveryZoom)
{
    // Zoom and baseline together shift where the dot falls on the pixel grid: at zoom 1.1 a
    // baseline of 20 lands on 22.0, but 21 lands on 23.1.
    const auto font = LcdDisplay::slotNameFont();
    for (const char* name : { "Digital", "Reelio", "Dual Reelio", "Granular", "Multitap", "Lo-Fi" })
        for (const float zoom : { 0.8f, 0.9f, 0.96f, 1.0f, 1.1f, 1.25f, 1.4f, 1.5f })
            for (const float baseline : { 20.0f, 21.0f, 22.0f })
                EXPECT_TRUE(dotsStandApart(font, name, zoom, baseline)) << name << " at " << zoom << ", y " << baseline;
}

// A synced note value longer than the longest delay time plays the longest time: the read-out
// says so beside the tempo.
TEST_F(LcdPainting, ASyncedSlotAtItsLongestTimeSaysMax)
{
    lcd.state.algoNameA = "Digital";
    lcd.state.algoNameB = "Reelio";
    lcd.state.syncA = lcd.state.syncB = true;
    lcd.state.hostTempo = 50.0f;
    // Only slot A is at its limit, so slot B shows that the mark belongs to one slot and not to
    // the shared tempo.
    lcd.state.longestA = true;
    lcd.state.longestB = false;
    const auto drawn = DrawnText::of(lcd);
    // The two escaped bytes are the UTF-8 form of the middle dot, so the literal has to go through
    // fromUTF8.
    EXPECT_TRUE(drawn.contains(juce::String::fromUTF8("[A]SYNC50BPM\xc2\xb7MAXDigital"))) << drawn;
    EXPECT_TRUE(drawn.contains("[B]SYNC50BPMReelio")) << drawn;
    EXPECT_EQ(LcdDisplay::syncReadout(50.0f, true), juce::String::fromUTF8("SYNC 50 BPM \xc2\xb7 MAX"));
    EXPECT_EQ(LcdDisplay::syncReadout(120.0f, false), "SYNC 120 BPM");
}
