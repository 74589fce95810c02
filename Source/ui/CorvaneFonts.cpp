#include "CorvaneFonts.h"

#include "BinaryData.h"

namespace
{
juce::Typeface::Ptr load(const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return nullptr;

    // FreeType hands back an empty face rather than nothing when the file is unreadable;
    // a face without a name is treated as missing so the family-name fallback applies.
    auto typeface = juce::Typeface::createSystemTypefaceFor(data, (size_t) size);
    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;
    return typeface;
}

const juce::Typeface::Ptr& ubuntuRegular()
{
    static const auto typeface = load(BinaryData::UbuntuRegular_ttf, BinaryData::UbuntuRegular_ttfSize);
    return typeface;
}

const juce::Typeface::Ptr& ubuntuBold()
{
    static const auto typeface = load(BinaryData::UbuntuBold_ttf, BinaryData::UbuntuBold_ttfSize);
    return typeface;
}

const juce::Typeface::Ptr& rokkittBlack()
{
    static const auto typeface = load(BinaryData::RokkittBlack_ttf, BinaryData::RokkittBlack_ttfSize);
    return typeface;
}

juce::Font fromTypeface(const juce::Typeface::Ptr& typeface, const char* family, float size, int style)
{
   #if JUCE_MAJOR_VERSION >= 8
    if (typeface != nullptr)
        return juce::Font(juce::FontOptions().withTypeface(typeface)).withHeight(size);
    return juce::Font(juce::FontOptions(family, size, style));
   #else
    // JUCE 7 has no FontOptions; the typeface and name constructors do the same job.
    if (typeface != nullptr)
        return juce::Font(typeface).withHeight(size);
    return juce::Font(family, size, style);
   #endif
}
} // namespace

juce::Font CorvaneFonts::sans(float size, bool bold)
{
    return fromTypeface(bold ? ubuntuBold() : ubuntuRegular(), "Ubuntu", size,
                        bold ? juce::Font::bold : juce::Font::plain);
}

juce::Font CorvaneFonts::mono(float size)
{
   #if JUCE_MAJOR_VERSION >= 8
    return juce::Font(juce::FontOptions(juce::Font::getDefaultMonospacedFontName(), size, juce::Font::plain));
   #else
    return juce::Font(juce::Font::getDefaultMonospacedFontName(), size, juce::Font::plain);
   #endif
}

juce::Font CorvaneFonts::display(float size)
{
    return fromTypeface(rokkittBlack(), "Rokkitt", size, juce::Font::bold);
}
