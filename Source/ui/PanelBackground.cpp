/*
 * Paints a panel's body and its section titles straight into the bounds given, keeping no state
 * but leaving the graphics colour changed.
 */
#include "PanelBackground.h"

#include "CorvaneColours.h"
#include "CorvaneFonts.h"
#include "TrackedText.h"

void PanelBackground::body(juce::Graphics& g, juce::Rectangle<int> bounds)
{
    // The body is a pixel short so the border fits: at width 100 the outline runs from 0.5 to
    // 99.5, and its 1 px stroke fills whole pixels up to the edge.
    const auto area = bounds.toFloat().withSize((float) bounds.getWidth() - 1.0f, (float) bounds.getHeight() - 1.0f);
    g.setColour(CorvaneColours::ink3);
    g.fillRoundedRectangle(area, 3.0f);
    g.setColour(CorvaneColours::hairline);
    g.drawRoundedRectangle(area.translated(0.5f, 0.5f), 3.0f, 1.0f);
}

void PanelBackground::groupHead(juce::Graphics& g, const juce::String& title, juce::Rectangle<int> area)
{
    const auto font = CorvaneFonts::sans(9.5f, true);
    g.setFont(font);
    g.setColour(CorvaneColours::textMute);
    drawTracked(g, title, area.toFloat(), 2.0f, juce::Justification::left);

    // The rule starts a little after the tracked title: its plain width plus the 2 px per letter.
    const float titleWidth = trackedWidth(font, title, 0.0f) + 2.0f * (float) title.length();
    const float ruleX = (float) area.getX() + titleWidth + 10.0f;
    g.setColour(CorvaneColours::hairline);
    // A title that reaches the right edge leaves a rule of zero width, never a negative one.
    g.fillRect(juce::Rectangle<float>(ruleX, (float) (area.getY() + area.getHeight() / 2),
                                      juce::jmax(0.0f, (float) area.getRight() - ruleX), 1.0f));
}
