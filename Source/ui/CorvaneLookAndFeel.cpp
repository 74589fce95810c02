/*
 * Draws the editor's buttons, switches, menus, combo boxes, labels, sliders and knobs in the
 * shared palette. The constructor fills the colour ids that JUCE looks up, while many of the draw
 * methods take palette entries directly, so a change of colour may be needed in both places.
 * Switches and knobs choose their accent through a "tone" property, and a knob's "bipolar"
 * property moves the start of its arc; both are read at each paint. Buttons, switches, combo boxes
 * and knobs show keyboard focus with the same ring.
 */
#include "CorvaneLookAndFeel.h"

#include "CorvaneColours.h"
#include "CorvaneFonts.h"
#include "FittedText.h"
#include "Tone.h"

namespace
{
namespace C = CorvaneColours;

// Local bounds pulled in half a pixel so 1 px outlines land on pixel centres.
juce::Rectangle<float> insetBounds(const juce::Component& c)
{
    return c.getLocalBounds().toFloat().reduced(0.5f);
}

// The resting outline of every framed control.
juce::Colour dimGold()
{
    return C::gold.withAlpha(0.16f);
}

// Angles are in radians, clockwise from twelve o'clock. The final argument starts a new sub-path;
// without it a line would run to the arc from the origin.
juce::Path arc(juce::Point<float> centre, float radius, float from, float to)
{
    juce::Path p;
    p.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    return p;
}

juce::PathStrokeType roundStroke(float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}
} // namespace

CorvaneLookAndFeel::CorvaneLookAndFeel()
{
    setColour(juce::ResizableWindow::backgroundColourId, C::ink);
    setColour(juce::Label::textColourId, C::text);
    setColour(juce::ComboBox::backgroundColourId, C::ink);
    setColour(juce::ComboBox::textColourId, C::text);
    setColour(juce::ComboBox::outlineColourId, dimGold());
    setColour(juce::ComboBox::arrowColourId, C::textDim);
    setColour(juce::PopupMenu::backgroundColourId, C::ink2);
    setColour(juce::PopupMenu::textColourId, C::textDim);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, C::ink4);
    setColour(juce::PopupMenu::highlightedTextColourId, C::text);
    // The button drawing below does not look up these four ids but uses palette colours itself, so
    // a new button colour has to be set there too.
    setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    setColour(juce::TextButton::buttonOnColourId, C::gold.withAlpha(0.12f));
    setColour(juce::TextButton::textColourOffId, C::text);
    setColour(juce::TextButton::textColourOnId, C::goldLight);
    setColour(juce::Slider::textBoxTextColourId, C::text);
    setColour(juce::TooltipWindow::backgroundColourId, C::ink2);
}

// A control without the property counts as tone 0. forTone accepts any number, so the value needs
// no check here.
int CorvaneLookAndFeel::toneOf(const juce::Component& c)
{
    return (int) c.getProperties().getWithDefault("tone", 0);
}

// The wide, faint stroke goes first and the narrow, bright one over it, leaving 0.75 px of glow on
// either side.
void CorvaneLookAndFeel::drawFocusRing(juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    g.setColour(C::gold.withAlpha(0.35f));
    g.drawRoundedRectangle(area, cornerRadius, 3.0f);
    g.setColour(C::goldLight);
    g.drawRoundedRectangle(area, cornerRadius, 1.5f);
}

void CorvaneLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool highlighted, bool down)
{
    const auto r = insetBounds(button);
    juce::Colour outline = dimGold();

    // A toggled button looks the same hovered or pressed. Otherwise a press fills it and a hover
    // lights its outline. At rest nothing is filled, and the toggled fill is faint, so what the
    // parent paints beneath stays visible, as CenterPanel's status light needs.
    if (button.getToggleState())
    {
        g.setColour(C::gold.withAlpha(0.12f));
        g.fillRoundedRectangle(r, 2.0f);
        outline = C::gold;
    }
    else
    {
        if (down)
        {
            g.setColour(C::ink4);
            g.fillRoundedRectangle(r, 2.0f);
        }
        if (highlighted)
            outline = C::gold;
    }

    g.setColour(outline);
    g.drawRoundedRectangle(r, 2.0f, 1.0f);
    // The ring's centre line is 1.5 px inside the component (0.5 from insetBounds and 1 here), so
    // its 3 px stroke just reaches the edge without being clipped.
    if (button.hasKeyboardFocus(false))
        drawFocusRing(g, r.reduced(1.0f), 2.0f);
}

juce::Font CorvaneLookAndFeel::getTextButtonFont(juce::TextButton&, int)
{
    return CorvaneFonts::sans(11.0f, true);
}

void CorvaneLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    g.setFont(getTextButtonFont(button, button.getHeight()));
    g.setColour(button.getToggleState() || highlighted ? C::goldLight : C::text);
    // Capitals are made only for drawing, so the button's own text is unchanged. The false
    // argument means a caption that is too long is cut off without an ellipsis.
    g.drawText(button.getButtonText().toUpperCase(), button.getLocalBounds(), juce::Justification::centred, false);
}

void CorvaneLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& toggle, bool highlighted, bool)
{
    const auto c = C::forTone(toneOf(toggle));
    const bool on = toggle.getToggleState();
    const auto r = insetBounds(toggle);

    g.setColour(on ? c : (highlighted ? C::gold : dimGold()));
    g.drawRoundedRectangle(r, 2.0f, 1.0f);
    if (toggle.hasKeyboardFocus(false))
        drawFocusRing(g, r.reduced(1.0f), 2.0f);

    // The track is 26 by 14 px. The thumb's centre sits 7 px from either end, at 7 when off and 26
    // - 7 = 19 when on, which leaves its 10 px disc a margin of 2 px.
    const juce::Rectangle<float> track(r.getX() + 8.0f, r.getCentreY() - 7.0f, 26.0f, 14.0f);
    g.setColour(on ? c.withAlpha(0.25f) : C::lineNavy);
    g.fillRoundedRectangle(track, 7.0f);

    const juce::Point<float> thumb(track.getX() + (on ? 19.0f : 7.0f), track.getY() + 7.0f);
    if (on)
    {
        g.setColour(c.withAlpha(0.45f));
        g.fillEllipse(juce::Rectangle<float>(16.0f, 16.0f).withCentre(thumb));
    }
    g.setColour(on ? c : C::textDim);
    g.fillEllipse(juce::Rectangle<float>(10.0f, 10.0f).withCentre(thumb));

    g.setFont(CorvaneFonts::sans(10.5f, true));
    g.setColour(on ? c : C::textDim);
    // The track ends at 0.5 + 8 + 26 = 34.5, so the caption starts 7.5 px after it and stops 10 px
    // before the right edge. The lower bound of 0 keeps a very narrow switch from giving a
    // negative width.
    auto caption = toggle.getLocalBounds().withTrimmedLeft(42);
    caption.setWidth(juce::jmax(0, caption.getWidth() - 10));
    g.drawText(toggle.getButtonText().toUpperCase(), caption, juce::Justification::centredLeft, false);
}

void CorvaneLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(C::ink2);
    g.setColour(dimGold());
    g.drawRect(0, 0, width, height, 1);
}

juce::Font CorvaneLookAndFeel::getPopupMenuFont()
{
    return CorvaneFonts::sans(12.0f, false);
}

void CorvaneLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox& box)
{
    const juce::Rectangle<float> r(0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);
    g.setColour(C::ink);
    g.fillRoundedRectangle(r, 2.0f);
    // The true argument counts child components as well. The text label covers much of the box, so
    // without it the outline would go dim with the mouse over the text.
    g.setColour(box.isMouseOver(true) || box.isPopupActive() ? C::gold : dimGold());
    g.drawRoundedRectangle(r, 2.0f, 1.0f);
    if (box.hasKeyboardFocus(true))
        drawFocusRing(g, r.reduced(1.0f), 2.0f);

    // The middle of the 7 px wide chevron. The 65 px limit is the one positionComboBoxText uses,
    // and the two must change together or the text may run into the chevron.
    const float x0 = (float) width - (width < 65 ? 10.0f : 14.0f);
    const float cy = (float) height / 2.0f;
    juce::Path chevron;
    chevron.startNewSubPath(x0 - 3.5f, cy - 2.0f);
    chevron.lineTo(x0, cy + 2.0f);
    chevron.lineTo(x0 + 3.5f, cy - 2.0f);
    g.setColour(C::textDim);
    g.strokePath(chevron, roundStroke(1.5f));
}

juce::Font CorvaneLookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    return CorvaneFonts::sans(12.5f, false);
}

void CorvaneLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // Narrow boxes (the subdivision selectors) trade padding for room to show their text.
    if (box.getWidth() >= 65)
    {
        // In a 200 px box the text spans 10 to 174 and the chevron starts at 182.5. In a 60 px
        // box, by the other branch, it spans 5 to 43 and the chevron starts at 46.5.
        label.setBounds(10, 0, box.getWidth() - 36, box.getHeight());
        label.setFont(getComboBoxFont(box));
    }
    else
    {
        label.setBounds(5, 0, box.getWidth() - 22, box.getHeight());
        label.setFont(CorvaneFonts::sans(11.5f, false));
    }
}

juce::Font CorvaneLookAndFeel::getLabelFont(juce::Label& label)
{
    return label.getFont();
}

void CorvaneLookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    // Only the resting text of a combo box is drawn here. Other labels, and one being edited, are
    // left to JUCE's own drawing.
    if (dynamic_cast<juce::ComboBox*>(label.getParentComponent()) == nullptr || label.isBeingEdited())
    {
        juce::LookAndFeel_V4::drawLabel(g, label);
        return;
    }

    g.fillAll(label.findColour(juce::Label::backgroundColourId));
    const auto font = getLabelFont(label);
    const auto area = getLabelBorderSize(label).subtractedFrom(label.getLocalBounds());
    g.setFont(font);
    g.setColour(label.findColour(juce::Label::textColourId).withMultipliedAlpha(label.isEnabled() ? 1.0f : 0.5f));

    // A text a little too long is narrowed as JUCE narrows it ("Dual Reelio" in its small box);
    // a longer one keeps its letters and ends in "…".
    const float leastScale = label.getMinimumHorizontalScale() > 0.0f ? label.getMinimumHorizontalScale()
                                                                       : juce::Font::getDefaultMinimumHorizontalScaleFactor();
    const auto text = label.getText();
    // Measures the text at its narrowest allowed width. With a least scale of 0.7 and 100 px of
    // room, a 140 px text needs 98 and is squeezed in, while a 150 px text would need 105 and is
    // shortened instead.
    if (font.getStringWidthFloat(text) * leastScale <= (float) area.getWidth())
        g.drawFittedText(text, area, label.getJustificationType(), 1, leastScale);
    else
        g.drawText(FittedText::shortened(text, (float) area.getWidth(), font), area, label.getJustificationType(), false);
}

// The style is not consulted, so a linear slider is drawn horizontally whatever it is set to.
// sliderPos is a pixel position, not a proportion, which is why x is subtracted to get the length
// of the filled part.
void CorvaneLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float, float, juce::Slider::SliderStyle, juce::Slider&)
{
    const float cy = (float) y + (float) height / 2.0f;
    g.setColour(C::lineNavy);
    g.fillRoundedRectangle((float) x, cy - 1.5f, (float) width, 3.0f, 1.5f);
    g.setColour(C::gold);
    g.fillRoundedRectangle((float) x, cy - 1.5f, juce::jmax(0.0f, sliderPos - (float) x), 3.0f, 1.5f);

    const juce::Point<float> thumb(sliderPos, cy);
    g.setColour(C::goldLight.withAlpha(0.4f));
    g.fillEllipse(juce::Rectangle<float>(18.0f, 18.0f).withCentre(thumb));
    g.setColour(C::goldLight);
    g.fillEllipse(juce::Rectangle<float>(12.0f, 12.0f).withCentre(thumb));
}

void CorvaneLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float pos,
                                          float start, float end, juce::Slider& slider)
{
    const int tone = toneOf(slider);
    const auto c = C::forTone(tone);
    const bool bipolar = slider.getProperties().getWithDefault("bipolar", false);

    // The 4 px margin makes room for the value arc's glow, whose 7 px stroke reaches 3.5 px beyond
    // the radius.
    const auto area = juce::Rectangle<int>(x, y, width, height).toFloat().reduced(4.0f);
    const float radius = juce::jmin(area.getWidth(), area.getHeight()) / 2.0f;
    const auto centre = area.getCentre();

    g.setColour(C::track);
    g.strokePath(arc(centre, radius, start, end), roundStroke(3.0f));

    // pos is a proportion from 0 to 1. With start 3.8 and end 8.8, a pos of 0.25 gives the angle
    // 5.05. A bipolar knob measures from the middle, 6.3, so its arc covers 5.05 to 6.3; an
    // ordinary one covers 3.8 to 5.05.
    const float angle = start + pos * (end - start);
    const float origin = bipolar ? (start + end) / 2.0f : start;
    // A value at the origin gets no arc, because the rounded stroke ends would still show as a dot
    // there.
    if (std::abs(angle - origin) > 0.01f)
    {
        // Below the middle of a bipolar knob the angle is smaller than the origin, so the two are
        // put in order to draw the arc clockwise.
        const auto valueArc = arc(centre, radius, juce::jmin(angle, origin), juce::jmax(angle, origin));
        if (tone != static_cast<int>(Tone::muted))
        {
            g.setColour(c.withAlpha(0.35f));
            g.strokePath(valueArc, roundStroke(7.0f));
        }
        g.setColour(c);
        g.strokePath(valueArc, roundStroke(3.0f));
    }

    // Stays 7 px inside the arc's centre line, and is held at 0 so a tiny knob does not get a body
    // of negative size.
    const float bodyRadius = juce::jmax(0.0f, radius - 7.0f);
    const auto body = juce::Rectangle<float>(2.0f * bodyRadius, 2.0f * bodyRadius).withCentre(centre);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff34404d), centre.x - 0.25f * bodyRadius,
                                           centre.y - 0.4f * bodyRadius, juce::Colour(0xff0d151f),
                                           centre.x + bodyRadius, centre.y + bodyRadius, true));
    g.fillEllipse(body);
    g.setColour(juce::Colours::black);
    g.drawEllipse(body, 1.0f);

    if (slider.hasKeyboardFocus(false))
    {
        const float ring = radius + 3.0f;
        // A corner radius of half the square's side turns the rounded rectangle into a circle
        // around the knob.
        drawFocusRing(g, juce::Rectangle<float>(2.0f * ring, 2.0f * ring).withCentre(centre), ring);
    }

    // With angles clockwise from twelve o'clock, x follows the sine and y the negative cosine, so
    // angle 0 points straight up. At a radius of 30 the pointer runs from 14 to 21 px out, ending
    // 2 px inside the body's edge at 23.
    const float s = std::sin(angle), co = std::cos(angle);
    g.setColour(c);
    g.drawLine(centre.x + (radius - 16.0f) * s, centre.y - (radius - 16.0f) * co, centre.x + (radius - 9.0f) * s,
               centre.y - (radius - 9.0f) * co, 2.2f);
}
