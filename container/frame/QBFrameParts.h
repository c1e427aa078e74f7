#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class QBProcessor;

// The frame's logo menu and its two dialogs (About, update). They are built on their own; the
// frame only creates them through these functions, places them, and shows or hides them. A
// function that returns nullptr leaves its slot empty, and the frame then goes without that part.
namespace QBFrameParts
{
// What the logo menu's rows do; the frame supplies them.
struct MenuActions
{
    std::function<void()> showUpdateDialog, openManual, showAbout;
};

std::unique_ptr<juce::Component> createAboutModal (QBProcessor& processor);
std::unique_ptr<juce::Component> createUpdateModal (QBProcessor& processor);
std::unique_ptr<juce::Component> createMenu (QBProcessor& processor, MenuActions actions);

// Opens the menu: it becomes visible and closes again at the next mouse press anywhere in the
// program's windows.
void openMenu (juce::Component& menu);

// Opens the manual page in the default browser.
void openManual();

// The menu hangs from the header's left end, its rounded top corners behind the header.
juce::Rectangle<int> menuBounds (juce::Rectangle<int> header);

// The setting that opens the update dialog with the next editor.
inline const juce::String notificationSettingKey ("notification_menu_show");
} // namespace QBFrameParts
