#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's fixed palette.
namespace CorvaneColours
{
inline const juce::Colour ink { 0xff04121f };
inline const juce::Colour ink2 { 0xff071a2b };
inline const juce::Colour ink3 { 0xff0a1c2d };
inline const juce::Colour ink4 { 0xff0e2236 };
inline const juce::Colour lcd { 0xff050a12 };
inline const juce::Colour lineNavy { 0xff1c2f44 };
inline const juce::Colour track { 0xff1a2738 };
inline const juce::Colour lcdLine { 0xff1c2a39 };
inline const juce::Colour gold { 0xffbdb133 };
inline const juce::Colour goldDeep { 0xff80772f };
inline const juce::Colour goldLight { 0xffe0d462 };
inline const juce::Colour goldPale { 0xfff1ebad };
inline const juce::Colour text { 0xfff1ebad };
inline const juce::Colour textDim { 0xff8d9aac };
inline const juce::Colour textMute { 0xff5e6d80 };
inline const juce::Colour lcdText { 0xfff4f1d8 };
inline const juce::Colour engA { 0xffe6d74a };
inline const juce::Colour engB { 0xff5dc3d1 };
inline const juce::Colour ok { 0xff5dd39e };
inline const juce::Colour warn { 0xffe0a040 };

// Not a palette entry: the faint gold of panel borders and hairline rules.
inline const juce::Colour hairline = juce::Colour(0xffc7ba45).withAlpha(0.08f);

// The colour of a control tone (see Tone); any value outside the three accents is muted.
juce::Colour forTone(int tone);
} // namespace CorvaneColours
