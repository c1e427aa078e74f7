#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The pop-ups the preset strip opens: its menu and the open and save dialogs. Each goes through a
// replaceable function with JUCE's implementation as the default, so tests can answer them
// without a display. Message boxes go through the preset store's failure reporter.
namespace QBPresetDialogs
{
struct FileRequest
{
    enum class Mode { open, save };

    juce::String title;
    juce::File folder;
    juce::String filter;
    Mode mode = Mode::open;
};

// A file dialog being shown; destroying it closes the dialog without an answer.
struct PendingDialog
{
    virtual ~PendingDialog() = default;
};

// Receives the chosen file, or a default (empty) file when the dialog closed without one.
using FileResult = std::function<void (const juce::File&)>;
using FileDialogLauncher = std::function<std::unique_ptr<PendingDialog> (const FileRequest&, FileResult)>;

// Receives the chosen menu id, 0 when the menu closed without a choice.
using MenuResult = std::function<void (int)>;
using MenuLauncher = std::function<void (juce::PopupMenu, const juce::PopupMenu::Options&, MenuResult)>;

extern FileDialogLauncher launchFileDialog;
extern MenuLauncher showMenu;

// JUCE's native file chooser, opened asynchronously for one file.
std::unique_ptr<PendingDialog> launchNativeFileDialog (const FileRequest& request, FileResult result);

// JUCE's popup menu, shown asynchronously.
void showPopupMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options, MenuResult result);
} // namespace QBPresetDialogs
