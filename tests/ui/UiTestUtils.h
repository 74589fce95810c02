#pragma once

#include <memory>
#include <stdexcept>

#include <juce_gui_basics/juce_gui_basics.h>

#include "MessagePump.h"
#include "PluginProcessor.h"

namespace uitest
{
using vexiltest::dispatchPendingMessages;
using vexiltest::pumpFor;
using vexiltest::pumpUntil;

// The processor carries its delay memory inline (about 54 MiB): always on the heap.
inline std::unique_ptr<VexilAudioProcessor> makeProcessor()
{
    return std::make_unique<VexilAudioProcessor>();
}

inline void setPlain(VexilAudioProcessor& p, const juce::String& id, float plainValue)
{
    auto* param = p.apvts.getParameter(id);
    param->setValueNotifyingHost(param->convertTo0to1(plainValue));
}

// What the parameter plays, a value MIDI set on the audio thread included.
inline float plain(VexilAudioProcessor& p, const juce::String& id)
{
    return p.getParameterValue(id);
}

template <typename ComponentType>
ComponentType& child(juce::Component& parent, const juce::String& componentId)
{
    auto* c = dynamic_cast<ComponentType*>(parent.findChildWithID(componentId));
    if (c == nullptr)
        throw std::runtime_error(("no child " + componentId).toStdString());
    return *c;
}

// Paints a component and its children into an image, as the screen would show it.
inline juce::Image snapshot(juce::Component& c)
{
    return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
}
} // namespace uitest
