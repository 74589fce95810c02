// Draws the application icon, Resources/icon/vexil-icon-256.png, and the desktop's icon sizes
// (scripts/make-icons.sh):
//   build/Resources/icon/vexil-icon OUTPUT.png [SIZE]
// A gold tile with a navy line drawing: arches receding into the distance between two sets of
// echo arcs, a small star above and the product name below. The drawing is designed on a
// 256-pixel grid and scaled to SIZE (default 256); below 48 pixels the name and the star would
// be a smudge, so the small sizes show the arches and arcs alone, fewer and bolder.

#include <cmath>
#include <iostream>

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include "ui/CorvaneColours.h"
#include "ui/CorvaneFonts.h"
#include "ui/TrackedText.h"

namespace
{
constexpr int kSize = 256;
constexpr float kCentreX = kSize / 2.0f;
constexpr int kSmallestDetailed = 48;

// What a size of icon shows.
struct Detail
{
    int arches = 5;
    int arcs = 3;
    float strokeScale = 1.0f;
};

void drawTile(juce::Graphics& g)
{
    const juce::Rectangle<float> tile(8.0f, 8.0f, kSize - 16.0f, kSize - 16.0f);
    g.setGradientFill(juce::ColourGradient(CorvaneColours::goldLight, 0.0f, tile.getY(), CorvaneColours::gold, 0.0f,
                                           tile.getBottom(), false));
    g.fillRoundedRectangle(tile, 48.0f);
    g.setColour(CorvaneColours::goldDeep.withAlpha(0.7f));
    g.drawRoundedRectangle(tile.reduced(1.5f), 46.5f, 3.0f);
}

// Five arches, each smaller and standing a little higher, like a colonnade seen end-on.
void drawArches(juce::Graphics& g, const Detail& detail)
{
    constexpr float ground = 158.0f;
    for (int i = 0; i < detail.arches; ++i)
    {
        const float s = std::pow(0.74f, (float) i);
        const float halfWidth = 50.0f * s;
        const float foot = ground - 24.0f * (1.0f - s);
        const float spring = foot - 44.0f * s;

        juce::Path arch;
        arch.startNewSubPath(kCentreX - halfWidth, foot);
        arch.lineTo(kCentreX - halfWidth, spring);
        arch.addCentredArc(kCentreX, spring, halfWidth, halfWidth, 0.0f, -juce::MathConstants<float>::halfPi,
                           juce::MathConstants<float>::halfPi);
        arch.lineTo(kCentreX + halfWidth, foot);
        g.strokePath(arch, juce::PathStrokeType(detail.strokeScale * juce::jmax(2.0f, 6.0f * std::sqrt(s)),
                                                juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    g.fillRoundedRectangle(kCentreX - 62.0f, ground - 1.5f, 124.0f, 4.0f, 2.0f);
}

// Echo arcs left and right, all centred on one horizontal line through the arches.
void drawEchoArcs(juce::Graphics& g, const Detail& detail)
{
    constexpr float centreY = 118.0f;
    constexpr float spread = 0.42f;
    const float radii[] = { 74.0f, 88.0f, 102.0f };
    for (int i = 0; i < detail.arcs; ++i)
    {
        for (const float side : { juce::MathConstants<float>::halfPi, 1.5f * juce::MathConstants<float>::pi })
        {
            juce::Path arc;
            arc.addCentredArc(kCentreX, centreY, radii[i], radii[i], 0.0f, side - spread, side + spread, true);
            g.strokePath(arc, juce::PathStrokeType(detail.strokeScale * (5.0f - 1.0f * (float) i), juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
        }
    }
}

void drawStar(juce::Graphics& g)
{
    juce::Path star;
    star.addStar({ kCentreX, 36.0f }, 4, 3.0f, 12.0f);
    g.fillPath(star);
}

void drawName(juce::Graphics& g)
{
    g.setFont(CorvaneFonts::display(46.0f));
    drawTracked(g, "VEXIL", { 8.0f, 178.0f, kSize - 16.0f, 44.0f }, 3.0f, juce::Justification::centred);
}
} // namespace

int main(int argc, char** argv)
{
    const int size = argc == 3 ? juce::String(argv[2]).getIntValue() : kSize;
    if (argc < 2 || argc > 3 || size < 16 || size > 1024)
    {
        std::cerr << "usage: vexil-icon OUTPUT.png [SIZE, 16 to 1024 pixels]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::Image icon(juce::Image::ARGB, size, size, true);
    {
        juce::Graphics g(icon);
        g.addTransform(juce::AffineTransform::scale((float) size / (float) kSize));
        const bool detailed = size >= kSmallestDetailed;
        drawTile(g);
        g.setColour(CorvaneColours::ink);
        if (detailed)
        {
            const Detail full;
            drawEchoArcs(g, full);
            drawArches(g, full);
            drawStar(g);
            drawName(g);
        }
        else
        {
            // Without the name below, the drawing moves down to the tile's centre.
            g.addTransform(juce::AffineTransform::translation(0.0f, 12.0f));
            const Detail small { 3, 2, 1.8f };
            drawEchoArcs(g, small);
            drawArches(g, small);
        }
    }

    juce::File out(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    out.deleteFile();
    juce::FileOutputStream stream(out);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream(icon, stream))
    {
        std::cerr << "vexil-icon: cannot write " << out.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
