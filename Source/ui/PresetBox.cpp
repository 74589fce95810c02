/*
 * Opens the drop-down list itself, so that the menu's answer comes to choose(), where it is
 * compared with the current ID before anything is set.
 */
#include "PresetBox.h"

void PresetBox::choose(int itemId)
{
    // A menu dismissed without a pick answers 0, which leaves the selection alone.
    if (itemId == 0)
        return;
    if (itemId == getSelectedId())
    {
        if (onReselected)
            onReselected(itemId);
        return;
    }
    setSelectedId(itemId);
}

void PresetBox::showPopup()
{
    // A copy, so the ticks and the look-and-feel set below stay out of the box's own list.
    auto menu = *getRootMenu();
    if (menu.getNumItems() == 0)
    {
        juce::ComboBox::showPopup();
        return;
    }

    // As juce::ComboBox shows its list, with the current item ticked; only the answer differs.
    const int selected = getSelectedId();
    for (juce::PopupMenu::MenuItemIterator items(menu, true); items.next();)
        if (auto& item = items.getItem(); item.itemID != 0)
            item.isTicked = item.itemID == selected;

    juce::Label* textLabel = nullptr;
    for (auto* child : getChildren())
        if (auto* l = dynamic_cast<juce::Label*>(child))
            textLabel = l;
    if (textLabel == nullptr)
    {
        juce::ComboBox::showPopup();
        return;
    }

    auto& lf = getLookAndFeel();
    menu.setLookAndFeel(&lf);
    menu.showMenuAsync(lf.getOptionsForComboBoxPopupMenu(*this, *textLabel),
                       [self = SafePointer<PresetBox>(this)](int result) {
                           // The menu is asynchronous, so the box may have been deleted before the
                           // answer arrives.
                           if (self == nullptr)
                               return;
                           // Resets the base class's record of an open menu, which would otherwise
                           // keep the next click from opening the list.
                           self->hidePopup();
                           self->choose(result);
                       });
}
