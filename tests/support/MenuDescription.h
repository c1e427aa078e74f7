#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace testing_support
{
// What a PopupMenu shows, flattened: "id:text" for items (with " (disabled)" when greyed out),
// "text[...]" for submenus and "---" for separators.
inline std::string describeMenu (const juce::PopupMenu& menu)
{
    std::string text;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (! text.empty())
            text += ", ";

        if (item.isSeparator)
            text += "---";
        else if (item.subMenu != nullptr)
            text += item.text.toStdString() + "[" + describeMenu (*item.subMenu) + "]";
        else
            text += std::to_string (item.itemID) + ":" + item.text.toStdString() + (item.isEnabled ? "" : " (disabled)");
    }

    return text;
}
} // namespace testing_support
