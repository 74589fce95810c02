#pragma once

#include <array>

#include <juce_core/juce_core.h>

// The editor is laid out once at its design size and scaled as a whole to the window. The zoom
// steps the editor's menu offers, and the one the user picked last, kept in a small settings
// file of the user's own so every new editor window opens at it.
namespace EditorZoom
{
constexpr int designWidth = 1180;
constexpr int designHeight = 760;

// Percentages of the design size, all within the window's size limits.
constexpr std::array<int, 4> choices { 80, 100, 125, 150 };

// <user application data>/Quelt Effects/Vexil Delay/Editor.settings
juce::File settingsFile();

// The zoom picked last, in percent; 100 when none was, or the file names none of the choices.
int remembered();

// Keeps `percent` for the next editor; anything but one of the choices is not kept.
void remember(int percent);

// The zoom a window of this width shows, in whole percent.
int percentForWidth(int width);
} // namespace EditorZoom
