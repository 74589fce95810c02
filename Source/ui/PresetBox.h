#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

// The preset list. A plain ComboBox says nothing when the item already selected is picked again,
// but picking a preset again must recall it (to revert changes made to it): this box reports
// that pick through onReselected, and every other pick as any ComboBox does.
class PresetBox : public juce::ComboBox
{
public:
    std::function<void(int itemId)> onReselected;

    // What a pick from the list does.
    void choose(int itemId);

    void showPopup() override;
};
