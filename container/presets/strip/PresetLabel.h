#pragma once

#include "container/presets/QBPresetManager.h"
#include "container/presets/strip/QBPresetDialogs.h"
#include "container/presets/strip/QBPresetNavigation.h"
#include "container/presets/strip/QBPresetReference.h"
#include "container/presets/strip/QBScrollableLabel.h"
#include "container/processor/QBSlowingPoll.h"

// The name of the loaded preset, and the preset menu behind it. It shows "No Preset Loaded", the
// name, or "*" and the name while the parameters differ from the stored preset. The menu, the
// arrows, loads and saves go through the label's own copy of the processor's preset manager,
// whose lists are read from disk again at every menu click.
//
// Everything it reads about the state it reads on the message thread: the preset's key and name
// from the processor's values (a host thread's restore is handed over to this thread), and the
// parameters from their own atomic values, never from the parameter state's tree, which a host
// thread may replace at any moment.
class PresetLabel : public QBScrollableLabel,
                    private juce::AsyncUpdater
{
public:
    // How often the parameters are looked at for a change, which re-checks the marker: every 40 ms
    // while they change, every 200 ms after a second without a change.
    static constexpr QBSlowingPoll::Pace valueCheckPace { 40, 200, 25 };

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

    // Changes of the parameters and of the preset's name and path reach the label as one update on
    // the message thread, once a load or a save has set all of them.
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

    // Looks at the parameters' values on the message thread; a change since the last update
    // requests another.
    struct ValueWatch : QBSlowingPoll
    {
        explicit ValueWatch (PresetLabel& label) : QBSlowingPoll (valueCheckPace), owner (label) {}

        // Whether a value differs from those taken last, which it then takes.
        bool takeChanges();
        bool poll() override;

        PresetLabel& owner;
        std::vector<float> lastValues;
    };

    void handleAsyncUpdate() override { updatePresetLabel(); }

    // A load replaces the tree, then sets the path and the name; updating at each step would show
    // the new values against the old preset. Changes from a host thread arrive the same way. A
    // load of the label's own asks at once: the same preset loaded again changes only values.
    void requestUpdate() { triggerAsyncUpdate(); }

    bool isModified();
    bool canSavePreset() const;
    juce::String favouriteText (const juce::String& key) const;
    juce::File fileForKey (const juce::String& key) const;
    void loadKey (const juce::String& key);
    void saveAs (juce::File file);

    juce::Font regularFont, italicFont;
    QBPresetManager manager;
    LabelListener labelListener { *this };
    ValueWatch valueWatch { *this };
    QBPresetReference reference;
    juce::String modifiedMarker;
    bool favouritesMode = false;
    std::unique_ptr<QBPresetDialogs::PendingDialog> saveChooser, loadChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLabel)
};
