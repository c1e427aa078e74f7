#pragma once

#include "container/presets/QBPresetManager.h"
#include "container/presets/strip/QBPresetDialogs.h"
#include "container/presets/strip/QBPresetNavigation.h"
#include "container/presets/strip/QBScrollableLabel.h"

// The name of the loaded preset, and the preset menu behind it. It shows "No Preset Loaded", the
// name, or "*" and the name while the parameters differ from the stored preset. The menu, the
// arrows, loads and saves go through the label's own copy of the processor's preset manager,
// whose lists are read from disk again at every menu click.
class PresetLabel : public QBScrollableLabel,
                    private juce::ValueTree::Listener,
                    private juce::AsyncUpdater
{
public:
    static const juce::String noPresetText;
    static constexpr float fontHeightRatio = 0.625f;
    static constexpr float extraKerning = 0.15f;
    static const juce::Colour textColour;

    explicit PresetLabel (const QBPresetManager& processorManager);
    ~PresetLabel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;

    // Recomputes the font, the modified marker and the text, then calls onUpdate.
    void updatePresetLabel();

    // Called after every update, also when the text stays the same (a user preset loaded after
    // the factory preset of the same name), so that what follows the loaded preset never lags.
    std::function<void()> onUpdate;

    // Changes of the parameter state and of the preset's name and path reach the label as one
    // update on the message thread, once a load or a save has set all of them.
    using juce::AsyncUpdater::isUpdatePending;

    // The open and save dialogs.
    void getSaveFile();
    void getLoadFile();

    // The preset menu as it is shown, and the lists its ids refer to: a choice is mapped onto what
    // the menu showed, whatever changed on disk while it was open.
    struct MenuContents
    {
        juce::PopupMenu menu;
        juce::Array<juce::File> userFiles;
        juce::StringArray favourites;
    };

    MenuContents buildMenu();
    void handleMenuResult (int id, const MenuContents& shown);

    // The arrows: the neighbour of the loaded preset in the preset ring, or in the favourites.
    void loadNeighbour (QBPresetNavigation::Direction direction);

    bool isFavouritesMode() const noexcept { return favouritesMode; }
    const juce::String& getModifiedMarker() const noexcept { return modifiedMarker; }
    const juce::Font& getRegularFont() const noexcept { return regularFont; }
    const juce::Font& getItalicFont() const noexcept { return italicFont; }
    QBPresetManager& getManager() noexcept { return manager; }

private:
    // Listens to the copy's preset name and path.
    struct LabelListener : juce::Value::Listener
    {
        explicit LabelListener (PresetLabel& label) : owner (label) {}
        void valueChanged (juce::Value&) override { owner.requestUpdate(); }
        PresetLabel& owner;
    };

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { requestUpdate(); }
    void valueTreeRedirected (juce::ValueTree&) override { requestUpdate(); }
    void handleAsyncUpdate() override { updatePresetLabel(); }

    // A load replaces the tree, then sets the path and the name; updating at each step would show
    // the new values against the old preset. Changes from a host thread arrive the same way.
    void requestUpdate() { triggerAsyncUpdate(); }

    bool isModified() const;
    bool canSavePreset() const;
    juce::String favouriteText (const juce::String& key) const;
    juce::File fileForKey (const juce::String& key) const;
    void loadKey (const juce::String& key);
    void saveAs (juce::File file);

    juce::Font regularFont, italicFont;
    QBPresetManager manager;
    LabelListener labelListener { *this };
    juce::String modifiedMarker;
    bool favouritesMode = false;
    std::unique_ptr<QBPresetDialogs::PendingDialog> saveChooser, loadChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLabel)
};
