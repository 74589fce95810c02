#pragma once

#include <map>

#include <juce_gui_basics/juce_gui_basics.h>

namespace uitest
{

// Paints a component as the screen would and reads back the text it drew, glyph by glyph, in
// drawing order. Whitespace draws nothing, so it is not in the result either: compare with
// withoutSpaces(expected).
class DrawnText
{
public:
    static juce::String of(juce::Component& component)
    {
        juce::Image image(juce::Image::ARGB, juce::jmax(1, component.getWidth()), juce::jmax(1, component.getHeight()), true);
        Recorder recorder(image);
        juce::Graphics g(recorder);
        component.paintEntireComponent(g, true);
        return recorder.text;
    }

    static juce::String withoutSpaces(const juce::String& text)
    {
        return text.removeCharacters(" \t\r\n");
    }

private:
    // The software renderer, noting each glyph it is asked to draw as the character it stands for.
    struct Recorder : juce::LowLevelGraphicsSoftwareRenderer
    {
        using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

        void drawGlyph(int glyphNumber, const juce::AffineTransform& transform) override
        {
            text += characterFor(getFont(), glyphNumber);
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph(glyphNumber, transform);
        }

        static juce::String characterFor(const juce::Font& font, int glyph)
        {
            auto typeface = font.getTypefacePtr();
            if (typeface == nullptr)
                return "?";

            static std::map<juce::Typeface*, std::map<int, juce::juce_wchar>> glyphsOf;
            auto& glyphs = glyphsOf[typeface.get()];
            if (glyphs.empty())
            {
                juce::String candidates;
                for (juce::juce_wchar c = 33; c < 127; ++c)
                    candidates += juce::String::charToString(c);
                candidates += juce::String::fromUTF8("\xc2\xb7\xe2\x80\xa2\xe2\x80\xa6\xe2\x80\x94\xc3\xa3\xc3\xa7\xc3\xb5\xc3\xa9"
                                                     "\xc3\xad\xc3\xb3\xc3\xba\xc3\xa2\xc3\xaa\xc3\xb4\xc3\xa0\xc3\x83\xc3\x87");
                for (auto p = candidates.getCharPointer(); ! p.isEmpty();)
                {
                    const auto c = p.getAndAdvance();
                    juce::Array<int> ids;
                    juce::Array<float> offsets;
                    typeface->getGlyphPositions(juce::String::charToString(c), ids, offsets);
                    if (ids.size() == 1 && glyphs.count(ids[0]) == 0)
                        glyphs[ids[0]] = c;
                }
            }
            const auto found = glyphs.find(glyph);
            return found == glyphs.end() ? juce::String("?") : juce::String::charToString(found->second);
        }

        juce::String text;
    };
};

} // namespace uitest
