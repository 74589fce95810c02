/*
 * Builds one delay slot's controls, ties them to parameters and arranges them for the chosen
 * algorithm. Changes made by hand or through a parameter reach the same listener callbacks: a new
 * algorithm goes through updateAlgorithmLayout(), which sets visibility, captions and value
 * formats and then calls resized(), while the octave switch and footswitch lead to
 * updateRecededControls(). The panel keeps no copy of the algorithm or on/off states but reads
 * them from the controls each time. resized() stores the title and octave heading areas that
 * paint() draws into, so layout has to run before painting.
 */
#include "EnginePanel.h"

#include <array>
#include <cmath>

#include "CorvaneColours.h"
#include "CorvaneFonts.h"
#include "Fmt.h"
#include "PanelBackground.h"
#include "TrackedText.h"
#include "VexilLists.h"

namespace
{
juce::Font titleFont()
{
    return CorvaneFonts::sans(11.5f, true);
}
constexpr float kTitleTracking = 1.6f;
constexpr int kTitleGap = 6;   // between the title and the algorithm box

// Algorithm numbers as the engine knows them.
enum Algo
{
    // The order has to match the entries of VexilLists::algos, because the selected index of the
    // algorithm box is compared directly with these values.
    digital, bbd, reelio, dualReelio, granular, multitap, band, lofi, swell
};

// Expects lower case: 'a' gives engineA, and any other character, 'A' included, gives engineB.
Tone toneForSlot(char slot)
{
    return slot == 'a' ? Tone::engineA : Tone::engineB;
}
} // namespace

// The class declares panelTone ahead of the controls, so it is already set when their initialisers
// read it; moving it below them would hand them an unset value. The slot letter is also the
// parameter prefix and, in upper case, the end of the footswitch's name.
EnginePanel::EnginePanel(juce::AudioProcessorValueTreeState& state, char slotChar)
    : apvts(state),
      slot(slotChar),
      panelTone(toneForSlot(slotChar)),
      modRateKnob("Mod Rate", panelTone, Fmt::modRateHz, false),
      modDepthKnob("Mod Depth", panelTone, Fmt::pct, false),
      feedbackKnob("Feedback", panelTone, Fmt::pct, false),
      toneKnob("Tone", panelTone, Fmt::pct, false),
      dryKnob("Dry", panelTone, Fmt::pct, false),
      wetKnob("Wet", panelTone, Fmt::pct, false),
      lowCutKnob("Low cut", panelTone, Fmt::lowCut, false),
      highCutKnob("High cut", panelTone, Fmt::highCut, false),
      panKnob("Pan", panelTone, Fmt::pan, true),
      feedbackBKnob("Feed B", panelTone, Fmt::pct, false),
      filterKnob("Filter", panelTone, Fmt::pct, false),
      headsKnob("Heads", panelTone, Fmt::heads, false),
      outputKnob("Output", panelTone, Fmt::outputTrim, true),
      pitchKnob("Pitch", panelTone, Fmt::pitchSt, true),
      densityKnob("Density", panelTone, Fmt::density, false),
      patternKnob("Pattern", panelTone, Fmt::pattern, false),
      sweepKnob("Sweep", panelTone, Fmt::sweep, false),
      duckKnob("Ducking", panelTone, Fmt::duck, false),
      saturationKnob("Saturat.", panelTone, Fmt::pct, false),
      syncSwitch(panelTone),
      octaveLevelKnob("Level", panelTone, Fmt::pct, false),
      octaveFeedbackKnob("Feedback", panelTone, Fmt::pct, false),
      octaveDryKnob("Dry Input", panelTone, Fmt::pct, false),
      footswitch("DELAY " + juce::String::charToString(slotChar).toUpperCase(), panelTone)
{
    // One table drives child setup, parameter binding and double-click reset. Zero is a real reset
    // position, used by sweep and duck, which is why a negative number stands for no override.
    struct KnobBinding
    {
        LabeledKnob& knob;
        const char* suffix;
        bool alwaysVisible;
        double resetValue;   // negative: keep the parameter's default
    };
    const KnobBinding slotKnobs[] = {
        { modRateKnob, "mod_rate", true, -1.0 },     { modDepthKnob, "mod_depth", true, -1.0 },
        { feedbackKnob, "feedback", true, -1.0 },    { toneKnob, "tone", true, -1.0 },
        { dryKnob, "dry", true, -1.0 },              { wetKnob, "wet", true, -1.0 },
        { lowCutKnob, "lowcut", false, -1.0 },       { highCutKnob, "highcut", false, -1.0 },
        { panKnob, "pan", false, -1.0 },             { feedbackBKnob, "feedback_b", false, -1.0 },
        { filterKnob, "filter", false, -1.0 },       { headsKnob, "delay_mix", false, -1.0 },
        { outputKnob, "output", false, 2.0 / 3.0 },  { pitchKnob, "pitch", false, 0.5 },
        { densityKnob, "density", false, -1.0 },     { patternKnob, "pattern", false, -1.0 },
        { sweepKnob, "sweep", false, 0.0 },          { duckKnob, "duck", false, 0.0 },
        { saturationKnob, "saturation", false, 0.3 },
    };

    for (const auto& b : slotKnobs)
    {
        b.knob.setComponentID(b.suffix);
        // Conditional knobs are children from the start, only hidden; updateAlgorithmLayout()
        // later flips their visibility and never adds or removes any.
        if (b.alwaysVisible)
            addAndMakeVisible(b.knob);
        else
            addChildComponent(b.knob);
    }
    for (auto* knob : { &octaveLevelKnob, &octaveFeedbackKnob, &octaveDryKnob })
        addAndMakeVisible(*knob);

    for (const auto& b : slotKnobs)
    {
        // Binding comes before the reset value, since a JUCE slider attachment installs the
        // parameter's default as the double-click value when it is created and would overwrite an
        // earlier one.
        b.knob.attachTo(apvts, parameterId(b.suffix));
        // A few knobs return to a musically neutral spot rather than to the parameter's default.
        if (b.resetValue >= 0.0)
            b.knob.slider.setDoubleClickReturnValue(true, b.resetValue);
    }

    for (auto* toggle : { &pingPongButton, &reverseButton })
    {
        toggle->getProperties().set("tone", static_cast<int>(panelTone));
        toggle->addListener(this);
        addChildComponent(*toggle);
    }
    pingPongButton.setComponentID("pingpong");
    reverseButton.setComponentID("reverse");
    pingPongAttachment = std::make_unique<ButtonAttachment>(apvts, parameterId("pingpong"), pingPongButton);
    reverseAttachment = std::make_unique<ButtonAttachment>(apvts, parameterId("reverse"), reverseButton);

    algoBox.setComponentID("algo");
    // Items go in before the attachment is made, because the attachment selects one of them from
    // the parameter's value straight away. IDs start at 1 as JUCE reserves 0 for no selection.
    algoBox.addItemList(VexilLists::algos, 1);
    algoBox.addListener(this);
    addAndMakeVisible(algoBox);
    algoAttachment = std::make_unique<ComboAttachment>(apvts, parameterId("algo"), algoBox);

    subdivBox.setComponentID("subdiv");
    subdivBox.addItemList(VexilLists::subdivs, 1);
    subdivBox.setTooltip("Subdivision (Head A in Dual Reelio)");
    addAndMakeVisible(subdivBox);
    subdivAttachment = std::make_unique<ComboAttachment>(apvts, parameterId("subdiv"), subdivBox);

    syncSwitch.setComponentID("sync");
    syncSwitch.addListener(this);
    addAndMakeVisible(syncSwitch);
    syncAttachment = std::make_unique<ButtonAttachment>(apvts, parameterId("sync"), syncSwitch);

    subdivBBox.setComponentID("subdiv_b");
    subdivBBox.addItemList(VexilLists::subdivs, 1);
    subdivBBox.setTooltip("Subdivision Head B (Dual Reelio)");
    addChildComponent(subdivBBox);
    subdivBAttachment = std::make_unique<ComboAttachment>(apvts, parameterId("subdiv_b"), subdivBBox);

    octaveModeBox.setComponentID("oct_mode");
    octaveModeBox.addItemList(VexilLists::intervals, 1);
    addAndMakeVisible(octaveModeBox);
    octaveModeAttachment = std::make_unique<ComboAttachment>(apvts, parameterId("oct_mode"), octaveModeBox);

    octaveSwitch.setComponentID("oct_enable");
    octaveSwitch.setButtonText("Off");
    octaveSwitch.getProperties().set("tone", static_cast<int>(panelTone));
    octaveSwitch.addListener(this);
    addAndMakeVisible(octaveSwitch);
    octaveAttachment = std::make_unique<ButtonAttachment>(apvts, parameterId("oct_enable"), octaveSwitch);

    octaveLevelKnob.setComponentID("oct_level");
    octaveFeedbackKnob.setComponentID("oct_feedback");
    octaveDryKnob.setComponentID("oct_dry");
    octaveLevelKnob.attachTo(apvts, parameterId("oct_level"));
    octaveFeedbackKnob.attachTo(apvts, parameterId("oct_feedback"));
    octaveDryKnob.attachTo(apvts, parameterId("oct_dry"));

    footswitch.setComponentID("enable");
    footswitch.addListener(this);
    addAndMakeVisible(footswitch);
    footswitch.attachment = std::make_unique<ButtonAttachment>(apvts, parameterId("enable"), footswitch);

    // Run once by hand: an attachment's first update sends no callback when the control already
    // holds the parameter's value, so layout, On/Off text and dimming could otherwise stay unset.
    // onChange is still empty here, so nobody outside is told.
    updateAlgorithmLayout();
    updateOctaveState();
    buttonClicked(&footswitch);
}

juce::String EnginePanel::parameterId(const juce::String& suffix) const
{
    // Slot 'a' with suffix "feedback" gives "a_feedback".
    return juce::String::charToString(slot) + "_" + suffix;
}

int EnginePanel::currentAlgorithm() const
{
    // With nothing selected the box reports -1, which is read as 0, the digital algorithm.
    return juce::jmax(0, algoBox.getSelectedItemIndex());
}

// The visible set chosen here and the cells filled by layOutKnobGrid() must agree for each
// algorithm. A knob shown but not placed there would keep the bounds of an earlier layout and
// could cover another control.
void EnginePanel::updateAlgorithmLayout()
{
    const int a = currentAlgorithm();
    const bool dual = a == dualReelio;

    for (auto* c : std::initializer_list<juce::Component*> { &lowCutKnob, &highCutKnob, &panKnob })
        c->setVisible(! dual);
    for (auto* c : std::initializer_list<juce::Component*> { &feedbackBKnob, &filterKnob, &headsKnob, &outputKnob,
                                                             &subdivBBox })
        c->setVisible(dual);
    duckKnob.setVisible(a == digital || a == bbd || a == reelio);
    saturationKnob.setVisible(a == reelio);
    pitchKnob.setVisible(a == granular);
    densityKnob.setVisible(a == granular);
    patternKnob.setVisible(a == multitap);
    sweepKnob.setVisible(a == band);
    pingPongButton.setVisible(! dual && a != multitap);
    reverseButton.setVisible(! dual && a != multitap);

    // Only the captions change. The knobs stay bound to the same "feedback" and "tone" parameters
    // under either name.
    feedbackKnob.caption.setText(dual ? "Feed A" : "Feedback", juce::dontSendNotification);
    toneKnob.caption.setText(dual ? "Saturat." : "Tone", juce::dontSendNotification);
    modRateKnob.caption.setText(VexilAudioProcessor::getPot1Label(a), juce::dontSendNotification);
    modDepthKnob.caption.setText(VexilAudioProcessor::getPot2Label(a), juce::dontSendNotification);

    LabeledKnob::Formatter rate = Fmt::pct, depth = Fmt::pct;
    // Algorithms without a case here, reelio and dualReelio, show both knobs in percent; lofi is
    // the only one that changes the depth format too.
    switch (a)
    {
        case digital:
        case bbd: rate = Fmt::modRateHz; break;
        case granular: rate = Fmt::grainSize; break;
        case multitap: rate = Fmt::taps; break;
        case band: rate = Fmt::bandFreq; break;
        case lofi: rate = Fmt::lofiBits; depth = Fmt::lofiRate; break;
        case swell: rate = Fmt::swellAttack; break;
        default: break;
    }
    feedbackKnob.setFormatter(Fmt::pct);
    toneKnob.setFormatter(Fmt::pct);
    modRateKnob.setFormatter(rate);
    modDepthKnob.setFormatter(depth);

    // Called directly because the panel's own size has not changed, so JUCE would not trigger a
    // layout by itself.
    resized();
}

void EnginePanel::updateOctaveState()
{
    const bool on = octaveSwitch.getToggleState();
    octaveSwitch.setButtonText(on ? "On" : "Off");
    updateRecededControls();
}

void EnginePanel::updateRecededControls()
{
    // A switched-off slot, and an octave section switched off, stay operable but recede.
    const bool slotOn = footswitch.getToggleState();
    const bool octaveOn = octaveSwitch.getToggleState();
    // Hidden children are visited as well, so a knob revealed by a later algorithm change already
    // has the right strength and updateAlgorithmLayout() need not dim anything.
    for (auto* c : getChildren())
    {
        if (c == &footswitch)
            continue;
        // The octave switch and interval box are not in this set: they dim with the slot but not
        // with the octave section, so the section can be set up and switched on at full strength.
        const bool octaveKnob = c == &octaveLevelKnob || c == &octaveFeedbackKnob || c == &octaveDryKnob;
        const bool receded = ! slotOn || (octaveKnob && ! octaveOn);
        if (auto* knob = dynamic_cast<LabeledKnob*>(c))
            knob->setReceded(receded, panelTone);
        else
            c->setAlpha(receded ? 0.4f : 1.0f);
    }
}

void EnginePanel::comboBoxChanged(juce::ComboBox* box)
{
    if (box == &algoBox)
        updateAlgorithmLayout();
    repaint();
    if (onChange)
        onChange();
}

// Ping-pong, reverse and sync need no update of their own and only reach the repaint and onChange.
// The repaint matters for the footswitch, since paint() draws the veil from its state. onChange is
// tested because calling an empty std::function throws.
void EnginePanel::buttonClicked(juce::Button* b)
{
    if (b == &octaveSwitch)
        updateOctaveState();
    else if (b == &footswitch)
        updateRecededControls();
    repaint();
    if (onChange)
        onChange();
}

// Strips are cut off the remaining rectangle from the outside in, so the order of the calls is the
// layout. Margins take 28 px of height, the header 30 and everything below the grid 242, so a 600
// px panel leaves 300 px for the knobs.
void EnginePanel::resized()
{
    auto r = getLocalBounds().reduced(18, 14);
    const int width = r.getWidth();

    auto header = r.removeFromTop(30);
    header.removeFromLeft(26 + 8);   // the slot badge
    // Rounded up so that a fraction of a pixel cannot cut off the last letter.
    const int titleWidth = (int) std::ceil(trackedWidth(titleFont(), footswitch.label, kTitleTracking));
    titleArea = header.withWidth(juce::jmin(titleWidth, header.getWidth()));
    // The selectors sit right: algorithm, the sync switch, then the subdivision box (or both
    // heads' boxes), which sync turns into note values. In a narrow panel the algorithm box gives
    // up width rather than cover the badge.
    const int algo = currentAlgorithm();
    const bool dual = algo == dualReelio;
    const int gap = dual ? 5 : 6;
    if (dual)
    {
        // Head B's box is taken first because cutting from the right starts at the outer edge;
        // head A's box then lands to its left.
        subdivBBox.setBounds(header.removeFromRight(52));
        header.removeFromRight(gap);
    }
    subdivBox.setBounds(header.removeFromRight(dual ? 52 : 56));
    header.removeFromRight(gap);
    syncSwitch.setBounds(header.removeFromRight(SyncSwitch::preferredWidth));
    header.removeFromRight(gap);
    // titleArea was made from a copy of the header, so its width still has to be removed here. The
    // algorithm box then gets what is left, up to its cap: 90 px left gives a 90 px box, 200 px
    // gives 140, or 100 in dualReelio.
    header.removeFromLeft(titleArea.getWidth() + kTitleGap);
    algoBox.setBounds(header.removeFromRight(juce::jmin(dual ? 100 : 140, juce::jmax(0, header.getWidth()))));

    footswitch.setBounds(r.removeFromBottom(100).withSizeKeepingCentre(180, 100));

    r.removeFromBottom(8);
    auto octaveKnobs = r.removeFromBottom(72);
    octaveLevelKnob.setBounds(octaveKnobs.removeFromLeft(width / 3));
    octaveFeedbackKnob.setBounds(octaveKnobs.removeFromLeft(width / 3));
    // The last knob takes the rest of the row, so rounding leaves no gap: 400 px splits into 133,
    // 133 and 134.
    octaveDryKnob.setBounds(octaveKnobs);

    r.removeFromBottom(6);
    auto octaveControls = r.removeFromBottom(26);
    octaveSwitch.setBounds(octaveControls.removeFromLeft(96));
    octaveControls.removeFromLeft(8);
    octaveModeBox.setBounds(octaveControls);

    r.removeFromBottom(6);
    octaveHeadArea = r.removeFromBottom(14);
    r.removeFromBottom(10);

    layOutKnobGrid(r, algo);
}

// Takes the area by value and eats it from the top. takeRows() cuts three knob rows and leaves the
// remainder in r, where granular's fourth row and the switch row of the later branch are found;
// the calls must therefore keep this order.
void EnginePanel::layOutKnobGrid(juce::Rectangle<int> r, int algo)
{
    const int x = r.getX(), w = r.getWidth(), h = r.getHeight();
    const int quarter = w / 4, half = w / 2, third = w / 3;

    // Cells run left to right from the grid's left edge, each one column unit wide.
    const auto placeRow = [x](juce::Rectangle<int> row, int unit, std::initializer_list<LabeledKnob*> knobs) {
        // Units are whole pixels, so a few may stay free at the right: a 402 px grid has quarters
        // of 100 and leaves 2.
        int cellX = x;
        for (auto* knob : knobs)
        {
            knob->setBounds(cellX, row.getY(), unit, row.getHeight());
            cellX += unit;
        }
    };
    // Centres the content but keeps at least minPadding above it. For 274 px of content, a height
    // of 300 gives 13 px of padding; a height of 280 would give 3, so 12 is used and the last row
    // shrinks from 82 to 76. The outer jmin keeps the padding within the area.
    const auto takeRows = [&r, h](int contentHeight, int minPadding, int rowHeight, int gap) {
        r.removeFromTop(juce::jmin(h, juce::jmax((h - contentHeight) / 2, minPadding)));
        std::array<juce::Rectangle<int>, 3> rows;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            rows[i] = r.removeFromTop(rowHeight);
            if (i + 1 < rows.size())
                r.removeFromTop(gap);
        }
        return rows;
    };

    if (algo == dualReelio || algo == multitap)
    {
        // 274 is three rows of 82 plus two gaps of 14. Change a row height or gap and this sum
        // must follow, or the block sits off centre.
        const auto rows = takeRows(274, 12, 82, 14);
        if (algo == dualReelio)
        {
            placeRow(rows[0], quarter, { &feedbackKnob, &feedbackBKnob, &filterKnob, &wetKnob });
            placeRow(rows[1], quarter, { &modRateKnob, &modDepthKnob, &dryKnob, &toneKnob });
            placeRow(rows[2], half, { &headsKnob, &outputKnob });
        }
        else
        {
            placeRow(rows[0], quarter, { &feedbackKnob, &toneKnob, &wetKnob, &dryKnob });
            placeRow(rows[1], quarter, { &modRateKnob, &modDepthKnob, &lowCutKnob, &highCutKnob });
            placeRow(rows[2], half, { &patternKnob, &panKnob });
        }
        return;
    }

    if (algo == granular)
    {
        // 312 counts four rows of 72 and three gaps of 8, although takeRows() cuts only the first
        // three; the fourth is cut below.
        const auto rows = takeRows(312, 10, 72, 8);
        placeRow(rows[0], quarter, { &feedbackKnob, &toneKnob, &wetKnob, &dryKnob });
        placeRow(rows[1], quarter, { &modRateKnob, &modDepthKnob, &pitchKnob, &densityKnob });
        placeRow(rows[2], half, { &lowCutKnob, &highCutKnob });

        // The fourth row shares its width between the pan knob and the two switches.
        r.removeFromTop(8);
        const auto row = r.removeFromTop(72);
        panKnob.setBounds(x, row.getY(), third, row.getHeight());
        const int toggleX = x + third + 12;
        // The 12 px after the pan knob and the 8 px between the switches come off first. A 402 px
        // grid gives (402 - 134 - 20) / 2 = 124 each, ending exactly at the right edge. jmax stops
        // a narrow grid from giving a negative width.
        const int toggleW = juce::jmax(0, (w - third - 12 - 8) / 2);
        const int toggleY = row.getY() + (row.getHeight() - 26) / 2;
        pingPongButton.setBounds(toggleX, toggleY, toggleW, 26);
        reverseButton.setBounds(toggleX + toggleW + 8, toggleY, toggleW, 26);
        return;
    }

    // 292 is three rows of 78, two gaps of 10, and the 12 px gap and 26 px switch row cut at the
    // end.
    const auto rows = takeRows(292, 12, 78, 10);
    placeRow(rows[0], quarter, { &feedbackKnob, &toneKnob, &wetKnob, &dryKnob });
    placeRow(rows[1], quarter, { &modRateKnob, &modDepthKnob, &lowCutKnob, &highCutKnob });
    switch (algo)
    {
        case reelio: placeRow(rows[2], third, { &saturationKnob, &duckKnob, &panKnob }); break;
        case band: placeRow(rows[2], half, { &sweepKnob, &panKnob }); break;
        case lofi:
        // With no partner in the row, pan gets a centred 78 px square.
        case swell: panKnob.setBounds(rows[2].withSizeKeepingCentre(78, 78)); break;
        default: placeRow(rows[2], half, { &duckKnob, &panKnob }); break;
    }

    // The switch pair is centred with 30 px margins and 8 px between.
    r.removeFromTop(12);
    const auto row = r.removeFromTop(26);
    // The 68 is both margins plus the gap. A 400 px grid gives switches of 166 px, at 30 to 196
    // and 204 to 370 from its left edge; below 68 px they shrink to nothing.
    const int toggleW = juce::jmax(0, (juce::jmax(w, 60) - 68) / 2);
    pingPongButton.setBounds(x + 30, row.getY(), toggleW, row.getHeight());
    reverseButton.setBounds(x + 38 + toggleW, row.getY(), toggleW, row.getHeight());
}

void EnginePanel::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto c = CorvaneColours::forTone(static_cast<int>(panelTone));

    PanelBackground::body(g, bounds);

    // Repeats the margins and the 26 by 30 px slot that resized() leaves free at the header's
    // left, so the two must change together.
    const juce::Rectangle<float> badge((float) bounds.getX() + 18.0f, (float) bounds.getY() + 14.0f,
                                       (float) juce::jmin(bounds.getWidth() - 36, 26),
                                       (float) juce::jmin(bounds.getHeight() - 28, 30));
    g.setColour(c.withAlpha(0.3f));
    g.fillRoundedRectangle(badge.expanded(3.0f), 4.0f);
    g.setColour(c);
    g.fillRoundedRectangle(badge, 2.0f);
    g.setColour(CorvaneColours::ink);
    g.setFont(CorvaneFonts::display(19.0f));
    g.drawText(footswitch.label.getLastCharacters(1), badge, juce::Justification::centred, false);

    g.setColour(c);
    g.setFont(titleFont());
    drawTracked(g, footswitch.label, titleArea.toFloat(), kTitleTracking, juce::Justification::centredLeft);

    g.setColour(CorvaneColours::hairline);
    g.fillRect(bounds.getX() + 18, bounds.getY() + 56, bounds.getWidth() - 36, 1);

    PanelBackground::groupHead(g, "Octave / Shimmer", octaveHeadArea);

    // A bypassed slot veils its badge and title; its controls recede on their own.
    if (! footswitch.getToggleState())
    {
        g.setColour(CorvaneColours::ink3.withAlpha(0.45f));
        // Children paint over their parent, so this covers only what was drawn above, not the
        // controls. It stops 110 px from the bottom, near the top of the footswitch: on a 600 px
        // panel the veil ends at 490 and the footswitch starts at 486.
        g.fillRoundedRectangle(bounds.withHeight(juce::jmax(bounds.getHeight() - 110, 0)).toFloat(), 3.0f);
    }
}
