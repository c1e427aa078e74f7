/*
 * Supplies the default launchers behind the strip's replaceable dialog and menu functions. Each
 * hands its answer to the caller's callback asynchronously. The file dialog's chooser lives inside
 * the returned PendingDialog, so whoever holds that handle keeps the chooser alive while it is
 * open.
 */
#include "container/presets/strip/QBPresetDialogs.h"

namespace QBPresetDialogs
{
FileDialogLauncher launchFileDialog = launchNativeFileDialog;
MenuLauncher showMenu = showPopupMenu;

namespace
{
struct NativeFileDialog : PendingDialog
{
    explicit NativeFileDialog (const FileRequest& request)
        : chooser (request.title, request.folder, request.filter)
    {
    }

    juce::FileChooser chooser;
};
} // namespace

std::unique_ptr<PendingDialog> launchNativeFileDialog (const FileRequest& request, FileResult result)
{
    auto dialog = std::make_unique<NativeFileDialog> (request);
    const auto flags = request.mode == FileRequest::Mode::save ? juce::FileBrowserComponent::saveMode
                                                               : juce::FileBrowserComponent::openMode;

    // Only files can be picked, not folders. The result callback is moved into the lambda so that
    // it outlives this call.
    dialog->chooser.launchAsync (flags | juce::FileBrowserComponent::canSelectFiles,
                                 [result = std::move (result)] (const juce::FileChooser& chooser)
                                 {
                                     result (chooser.getResult());
                                 });
    return dialog;
}

void showPopupMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options, MenuResult result)
{
    menu.showMenuAsync (options, std::move (result));
}
} // namespace QBPresetDialogs
