/*
 * Draws the whole screen from `state` in one pass: title, preset row, two slot cells, signal flow,
 * footer, and a glass shade over everything. Rows are cut one after another from the space that
 * remains, so a changed height moves the rows below it, and a row shrinks when space runs out.
 * Each slot's facts are gathered once and handed to both its cell and its flow block. The drawing
 * helpers leave their own font and colour set, so code after them sets its own again.
 */
#include "LcdDisplay.h"

#include "CorvaneColours.h"
#include "CorvaneFonts.h"
#include "FittedText.h"
#include "Fmt.h"
#include "TrackedText.h"

namespace
{
namespace C = CorvaneColours;

const juce::Colour statusGrey { 0xff8a8f9c };
const juce::Colour offBlockOutline { 0xff4a5a6c };

// One slot's share of the state. The name is a reference into `state`, so a view must not outlive
// the paint call that builds it.
struct SlotView
{
    const char* tag;
    const juce::String& name;
    bool on;
    bool octave;
    juce::Colour colour;
    bool sync;
    float hostTempo;
    bool longest;
};

// Cuts three lines of 10, 15 and 10 px from the cell. In a 48 px cell the 4 px margins leave 40,
// so they fit with 5 to spare. A slot that is off has its text drawn at 45 % opacity.
void drawSlotCell(juce::Graphics& g, juce::Rectangle<float> r, const SlotView& slot)
{
    g.setColour(C::lcdLine);
    g.drawRoundedRectangle(r.reduced(0.5f), 2.0f, 1.0f);

    auto inner = r.reduced(8.0f, 4.0f);
    const float dim = slot.on ? 1.0f : 0.45f;

    g.setFont(CorvaneFonts::mono(8.5f));
    g.setColour(C::textMute.withAlpha(dim));
    const auto tagLine = inner.removeFromTop(juce::jmin(10.0f, inner.getHeight()));
    g.drawText(slot.tag, tagLine, juce::Justification::left, true);

    // A synced slot names the tempo it follows, or says that none is coming and the knob rules;
    // "MAX" when the note value is longer than the slot can delay, so it plays its longest time.
    if (slot.sync)
    {
        // A tempo of zero means the host gives none. The read-out takes the ok colour only when
        // there is a tempo and the note value fits; a missing tempo and a time held at its longest
        // both take the warning colour.
        const bool tempo = slot.hostTempo > 0.0f;
        g.setColour((tempo && ! slot.longest ? C::ok : C::warn).withAlpha(dim));
        // The left 24 px of the line stay free for the slot's tag.
        g.drawText(tempo ? LcdDisplay::syncReadout(slot.hostTempo, slot.longest) : juce::String("NO HOST TEMPO"),
                   tagLine.withTrimmedLeft(24.0f), juce::Justification::right, true);
    }

    g.setFont(LcdDisplay::slotNameFont());
    g.setColour(slot.on ? slot.colour : C::textDim.withAlpha(0.45f));
    g.drawText(slot.name, inner.removeFromTop(juce::jmin(15.0f, inner.getHeight())), juce::Justification::left, true);

    g.setFont(CorvaneFonts::mono(8.0f));
    g.setColour(statusGrey.withAlpha(dim));
    static const juce::String statuses[] = { "MUTED", juce::String::fromUTF8("MUTED \xc2\xb7 OCT"), "ACTIVE",
                                             juce::String::fromUTF8("ACTIVE \xc2\xb7 OCT") };
    // The index is built from two switches: on adds 2, octave adds 1. Off with octave gives 1, and
    // on without it gives 2, "ACTIVE". The order of the table depends on this.
    const auto& status = statuses[(slot.on ? 2 : 0) + (slot.octave ? 1 : 0)];
    drawTracked(g, status, inner.removeFromTop(juce::jmin(10.0f, inner.getHeight())), 1.2f, juce::Justification::left);
}

// A slot that is on is a filled block with its name in the screen's background colour; one that is
// off is only an outline with a grey name.
void drawFlowBlock(juce::Graphics& g, juce::Rectangle<float> r, const SlotView& slot)
{
    if (slot.on)
    {
        g.setColour(slot.colour);
        g.fillRect(r);
    }
    else
    {
        g.setColour(offBlockOutline);
        g.drawRect(r, 1.0f);
    }

    const auto text = LcdDisplay::flowBlockText(slot.name);
    auto font = CorvaneFonts::sans(9.5f, true);
    float tracking = 0.5f;
    const float room = r.getWidth() - 4.0f;
    const float measured = trackedWidth(font, text, 0.5f);
    // The size shrinks in proportion to the overrun. With 80 px of room, a name measuring 100 gets
    // 7.6, while one measuring 120 would need 6.3 and is held at 7.5. The tighter tracking wins
    // back a little more width.
    if (measured > room)
    {
        // Squeeze long names to fit, but never below a legible size.
        font = CorvaneFonts::sans(juce::jmax(9.5f * room / measured, 7.5f), true);
        tracking = 0.2f;
    }
    g.setFont(font);
    g.setColour(slot.on ? C::lcd : statusGrey);
    drawTracked(g, text, r, tracking, juce::Justification::centred);
}

// The wire takes whatever colour is current, so the caller must set it first. It is 10 px long, a
// length the flow layout counts on.
void drawWire(juce::Graphics& g, float x, float cy)
{
    g.fillRect(juce::Rectangle<float>(x, cy - 0.75f, 10.0f, 1.5f));
}
} // namespace

LcdDisplay::LcdDisplay()
{
    // It answers no click, but takes the mouse so that its tooltip shows.
    setInterceptsMouseClicks(true, false);
}

juce::Font LcdDisplay::slotNameFont()
{
    // The monospaced face: its i's dot stays clear of the stem at every zoom, which the sans
    // face's at this size does not.
    return CorvaneFonts::mono(12.0f).boldened();
}

// The comparison ignores case, so the short form applies however the name is capitalised. Other
// names are only raised: "Spring" becomes "SPRING".
juce::String LcdDisplay::flowBlockText(const juce::String& algorithmName)
{
    if (algorithmName.equalsIgnoreCase("Dual Reelio"))
        return "DUAL TAPE";
    return algorithmName.toUpperCase();
}

void LcdDisplay::paint(juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    g.setColour(C::lcd);
    g.fillRoundedRectangle(b, 3.0f);
    g.setColour(juce::Colours::black);
    g.drawRoundedRectangle(b.reduced(0.5f), 3.0f, 1.0f);

    auto content = b.reduced(16.0f, 10.0f);
    const float x0 = content.getX(), cw = content.getWidth(), cx = x0 + cw / 2.0f;
    // Cuts the next row from the top of `content`, never more than is left. Calls whose result is
    // dropped make the gaps between rows, so the order of the calls is the layout.
    const auto take = [&content](float height) { return content.removeFromTop(juce::jmin(height, content.getHeight())); };

    // Title row with the live / bypass indicator at its right end.
    const auto title = take(12.0f);
    g.setFont(CorvaneFonts::mono(9.0f));
    g.setColour(C::textMute);
    drawTracked(g, "VEXIL DUAL DELAY", title, 1.8f, juce::Justification::left);
    // Master bypass is tested first, so with both slots off and bypass on the screen reads
    // "BYPASS", not "SLOTS OFF".
    if (! state.masterBypass && ! state.slotOnA && ! state.slotOnB)
    {
        // Nothing plays but the dry signal: an unlit dot before the words, right-aligned.
        const juce::String text("SLOTS OFF");
        // The words are right-aligned, so their width is needed to put the dot's centre 8 px to
        // their left.
        const float width = trackedWidth(g.getCurrentFont(), text, 1.5f);
        g.setColour(C::warn);
        drawTracked(g, text, title, 1.5f, juce::Justification::right);
        g.setColour(C::textMute);
        g.drawEllipse(juce::Rectangle<float>(6.0f, 6.0f).withCentre({ x0 + cw - width - 8.0f, title.getY() + 6.0f }), 1.0f);
    }
    else
    {
        // The dot's centre is 34 px from the right edge and the word starts at 28, so both words
        // begin at the same place.
        g.setColour(C::ok);
        g.fillEllipse(juce::Rectangle<float>(6.0f, 6.0f).withCentre({ x0 + cw - 34.0f, title.getY() + 6.0f }));
        g.setColour(C::textMute);
        drawTracked(g, state.masterBypass ? "BYPASS" : "LIVE", title.withTrimmedLeft(juce::jmax(0.0f, cw - 28.0f)), 1.5f,
                    juce::Justification::left);
    }

    // Preset number badge, outlined instead of lit while the settings differ from the preset.
    take(6.0f);
    auto presetRow = take(18.0f);
    const auto badge = presetRow.removeFromLeft(juce::jmin(cw, 34.0f));
    g.setFont(CorvaneFonts::mono(11.0f).boldened());
    if (state.presetModified)
    {
        g.setColour(C::lcdText);
        g.drawRoundedRectangle(badge.reduced(0.75f), 2.0f, 1.5f);
    }
    else
    {
        g.setColour(C::lcdText);
        g.fillRoundedRectangle(badge, 2.0f);
        // On the filled badge the number takes the background colour; on the outlined one it keeps
        // the colour of the outline.
        g.setColour(C::lcd);
    }
    g.drawText(state.presetNumber, badge, juce::Justification::centred, true);
    const auto nameFont = CorvaneFonts::sans(14.0f, true);
    g.setFont(nameFont);
    g.setColour(C::lcdText);
    const auto nameArea = presetRow.withTrimmedLeft(8.0f);
    // The measure uses the same font and tracking as the drawing below. If they differed, the name
    // would be fitted to a width it is not drawn at.
    const auto name = FittedText::shortened(state.presetName, nameArea.getWidth(), [&nameFont](const juce::String& s) {
        return trackedWidth(nameFont, s, 1.4f);
    });
    drawTracked(g, name, nameArea, 1.4f, juce::Justification::left);

    // The initialisers follow the field order of SlotView. Several neighbours are bools, so a
    // swapped pair would still compile and show the wrong state.
    const SlotView slotA { "[A]", state.algoNameA, state.slotOnA, state.octaveOnA, C::engA, state.syncA, state.hostTempo, state.longestA };
    const SlotView slotB { "[B]", state.algoNameB, state.slotOnB, state.octaveOnB, C::engB, state.syncB, state.hostTempo, state.longestB };

    take(6.0f);
    const auto cells = take(48.0f);
    // Each cell gives up 4 px for the 8 px gap: a width of 300 makes 146 + 8 + 146.
    const float cellW = cw / 2.0f - 4.0f;
    drawSlotCell(g, cells.withWidth(cellW), slotA);
    drawSlotCell(g, cells.withX(cells.getX() + cellW + 8.0f).withWidth(cellW), slotB);

    // Signal flow: IN, the two blocks stacked (parallel) or chained (series), OUT.
    take(6.0f);
    const auto flow = take(state.parallel ? 36.0f : 18.0f);
    const float cy = flow.getCentreY();
    g.setFont(CorvaneFonts::mono(10.0f));
    g.setColour(C::lcdText);
    // These are the total widths, used to centre the drawing. Parallel is 20 + 10 + 84 + 10 + 26 =
    // 150; in series the blocks and the wire between them take 72 + 10 + 72, which makes 220. A
    // changed part must be changed here too.
    float x = cx - (state.parallel ? 150.0f : 220.0f) / 2.0f;
    g.drawText("IN", juce::Rectangle<float>(x, cy - 8.0f, 20.0f, 16.0f), juce::Justification::centredLeft, false);
    x += 20.0f;
    drawWire(g, x, cy);
    x += 10.0f;
    if (state.parallel)
    {
        // The two 18 px blocks lie 2 px above and below the centre line, so the wires meet the
        // middle of the pair.
        drawFlowBlock(g, { x, cy - 20.0f, 84.0f, 18.0f }, slotA);
        drawFlowBlock(g, { x, cy + 2.0f, 84.0f, 18.0f }, slotB);
        x += 84.0f;
    }
    else
    {
        drawFlowBlock(g, { x, cy - 9.0f, 72.0f, 18.0f }, slotA);
        // The first block has left its own text colour set, which the wire would otherwise take.
        g.setColour(C::lcdText);
        drawWire(g, x + 72.0f, cy);
        drawFlowBlock(g, { x + 82.0f, cy - 9.0f, 72.0f, 18.0f }, slotB);
        x += 154.0f;
    }
    g.setFont(CorvaneFonts::mono(10.0f));
    g.setColour(C::lcdText);
    drawWire(g, x, cy);
    x += 10.0f;
    g.drawText("OUT", juce::Rectangle<float>(x, cy - 8.0f, 26.0f, 16.0f), juce::Justification::centredLeft, false);

    // Footer: the spillover state, split around a point just left of centre.
    const auto footer = content.removeFromBottom(juce::jmin(14.0f, content.getHeight()));
    g.setColour(C::lcdLine);
    g.fillRect(juce::Rectangle<float>(x0, footer.getY() - 4.0f, cw, 1.0f));
    g.setFont(CorvaneFonts::mono(8.5f));
    // The label ends at this point and the state begins there, so the label stays in place
    // whichever state is shown.
    const float split = cx - 22.0f;
    g.setColour(C::textMute);
    drawTracked(g, "SPILLOVER: ", footer.withRight(split), 1.4f, juce::Justification::right);
    g.setColour(state.spillover ? C::ok : C::textMute);
    drawTracked(g, state.spillover ? "TAILS PRESERVED" : "OFF", footer.withLeft(split), 1.4f,
                juce::Justification::left);

    // Glass: darker towards the top-left corner.
    g.setGradientFill(juce::ColourGradient(juce::Colours::transparentBlack, b.getCentreX(), b.getCentreY(),
                                           juce::Colours::black.withAlpha(0.35f), b.getX(), b.getY(), true));
    // Painted last so that the shade covers the text too, with the same corner radius as the
    // screen.
    g.fillRoundedRectangle(b, 3.0f);
}

juce::String LcdDisplay::syncReadout(float hostTempo, bool longest)
{
    // A tempo of zero would read "SYNC 0 BPM", so drawSlotCell calls this only for a positive one.
    return "SYNC " + Fmt::bpm(hostTempo) + (longest ? juce::String::fromUTF8(" \xc2\xb7 MAX") : juce::String());
}
