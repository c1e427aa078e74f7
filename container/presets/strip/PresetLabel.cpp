/*
 * Shows the loaded preset's name, prefixed with "*" and set in italic when the parameters differ
 * from the stored preset, and opens the preset menu on a click. It listens to the store's shared
 * presetName and presetPath values through labelListener and also polls every parameter through
 * ValueWatch; both paths end in requestUpdate. updatePresetLabel re-takes the parameter snapshot,
 * so later polls compare against what the label last showed. buildMenu copies the user files and
 * favourites into MenuContents, so handleMenuResult resolves ids against the lists the user saw
 * even if the store relists meanwhile. Menu and dialog callbacks hold SafePointers, so a label
 * deleted before they fire ignores the result.
 */
#include "container/presets/strip/PresetLabel.h"

#include "container/assets/QBAssets.h"
#include "container/presets/QBPresetFiles.h"
#include "container/presets/strip/QBPresetComparison.h"
#include "container/presets/strip/QBPresetMenuIds.h"

const juce::String PresetLabel::noPresetText ("No Preset Loaded");
const juce::Colour PresetLabel::textColour (0xffbcbcbc);

namespace
{
const juce::String loadDialogTitle ("Please enter the name of the preset to load");
const juce::String saveDialogTitle ("Please enter the name of the preset to save");
const juce::String presetFilter ("*.preset");

// Whether a file about to be written lies inside the folder, at any depth; the file itself need
// not exist yet, so its folder is resolved.
bool willLieInside (const juce::File& file, const juce::File& folder)
{
    // The first test catches a file directly in the folder (folder /U, file /U/a.preset);
    // isInsideFolder catches deeper ones (/U/x/a.preset). The isNotEmpty guard stops two
    // unresolvable paths, both empty, from comparing equal.
    const auto parent = file.getParentDirectory();
    const auto folderPath = QBPresetFiles::canonicalPath (folder);

    return (folderPath.isNotEmpty() && QBPresetFiles::canonicalPath (parent) == folderPath)
        || QBPresetFiles::isInsideFolder (parent, folder);
}
} // namespace

// Holds a reference to the store, which must outlive the label. The final updatePresetLabel shows
// the current name and takes the first parameter snapshot.
PresetLabel::PresetLabel (const QBPresetManager& processorManager)
    : manager (processorManager)
{
    setJustificationType (juce::Justification::centredLeft);
    regularFont = getFont().withExtraKerningFactor (extraKerning);
    // The face is the italic one, so the font reports the italic style without a lookup by name.
    italicFont = juce::Font (QBAssets::interLightItalic()).withExtraKerningFactor (extraKerning);
    setColour (juce::Label::textColourId, textColour);

    manager.presetName.addListener (&labelListener);
    manager.presetPath.addListener (&labelListener);
    valueWatch.startPolling();
    updatePresetLabel();
}

// The timer stops first so no poll queues an update during teardown; cancelPendingUpdate then
// drops any update already queued.
PresetLabel::~PresetLabel()
{
    valueWatch.stopTimer();
    manager.presetName.removeListener (&labelListener);
    manager.presetPath.removeListener (&labelListener);
    cancelPendingUpdate();
}

// Compares every parameter's normalised value with the snapshot and stores the new ones; a changed
// parameter count also counts as a change, so the first call with ten parameters and an empty
// snapshot returns true. The short-circuit skips only the comparison, never the store, so the
// whole snapshot is refreshed.
bool PresetLabel::ValueWatch::takeChanges()
{
    const auto& parameters = owner.manager.apvts.processor.getParameters();
    bool changed = lastValues.size() != (size_t) parameters.size();
    lastValues.resize ((size_t) parameters.size());

    for (int i = 0; i < parameters.size(); ++i)
    {
        const float value = parameters[i]->getValue();
        changed = changed || value != lastValues[(size_t) i];
        lastValues[(size_t) i] = value;
    }

    return changed;
}

// Requests an update only when some value moved; the result reports whether it did.
bool PresetLabel::ValueWatch::poll()
{
    if (! takeChanges())
        return false;

    owner.requestUpdate();
    return true;
}

// The font height follows the component height; the text is set again so the resized fonts apply.
void PresetLabel::resized()
{
    const auto height = fontHeightRatio * (float) getHeight();
    regularFont.setHeight (height);
    italicFont.setHeight (height);
    updatePresetLabel();
}

//==============================================================================
void PresetLabel::updatePresetLabel()
{
    // The values compared here are the ones later changes are told from.
    valueWatch.takeChanges();

    const auto name = manager.presetName.toString();

    // An empty name shows the placeholder in italic without any comparison.
    if (name.isEmpty())
    {
        setFont (italicFont);
        setText (noPresetText, juce::sendNotification);
    }
    else
    {
        // modifiedMarker is kept because canSavePreset reads it: Save Preset is enabled only when
        // the label last showed the preset as modified.
        const bool modified = isModified();
        modifiedMarker = modified ? "*" : "";
        setFont (modified ? italicFont : regularFont);
        setText (modifiedMarker + name, juce::sendNotification);
    }

    if (onUpdate != nullptr)
        onUpdate();
}

bool PresetLabel::isModified()
{
    // A key that names no preset (a file gone, a folder, not a path at all) has nothing to compare with.
    const auto& stored = reference.find (manager.factory, manager.presetPath.toString(), manager.presetName.toString());
    // When no stored preset is found the result is true, so the name shows the asterisk and italic
    // font.
    return ! stored.isValid() || QBPresetComparison::differs (QBPresetComparison::currentValues (manager.apvts), stored);
}

//==============================================================================
juce::File PresetLabel::fileForKey (const juce::String& key) const
{
    // As the store reads favourites: a relative key lies under the user folder, an absolute one
    // names itself.
    return manager.userPresetFolder.getChildFile (key);
}

// A factory key shows its factory name; any other key shows its file name, so
// "/U/Bass/Deep.preset" shows "Deep".
juce::String PresetLabel::favouriteText (const juce::String& key) const
{
    if (manager.factory.isFactoryKey (key))
        return QBFactoryPresets::getFactoryName (key);

    return fileForKey (key).getFileNameWithoutExtension();
}

// All four must hold: not a factory key, shown as modified, an absolute path, and an existing file
// there. A relative key leaves Save disabled.
bool PresetLabel::canSavePreset() const
{
    const auto key = manager.presetPath.toString();

    return ! key.startsWith (QBFactoryPresets::keyPrefix)
        && modifiedMarker.isNotEmpty()
        && juce::File::isAbsolutePath (key)
        && juce::File (key).existsAsFile();
}

// Starts from a copy of the factory menu. Relisting the user folder from counter 0 keeps user ids
// after the factory ids, and re-reading the favourites file shows changes made by other instances.
PresetLabel::MenuContents PresetLabel::buildMenu()
{
    MenuContents contents;
    auto& menu = contents.menu;
    menu = manager.factory.menu;

    manager.refreshPresets (manager.userPresetFolder, manager.userMenu, 0);
    menu.addSubMenu ("User", manager.userMenu);

    manager.loadFavouritePresets();
    const auto& favourites = manager.favourites;

    if (! favourites.isEmpty())
    {
        juce::PopupMenu favouritesMenu;

        for (int i = 0; i < favourites.size(); ++i)
            favouritesMenu.addItem (QBPresetMenuIds::favouriteId (i, favourites.size()), favouriteText (favourites[i]), true, false);

        menu.addSeparator();
        menu.addSubMenu ("Favourites", favouritesMenu);
    }

    menu.addSeparator();
    menu.addItem (QBPresetMenuIds::loadPresetFrom, "Load Preset From...", true, false);
    menu.addItem (QBPresetMenuIds::savePreset, "Save Preset", canSavePreset(), false);
    menu.addItem (QBPresetMenuIds::savePresetAs, "Save Preset As...", true, false);

    // These copies let handleMenuResult index exactly the lists the menu was built from.
    contents.userFiles = manager.userFiles;
    contents.favourites = favourites;
    return contents;
}

void PresetLabel::mouseDown (const juce::MouseEvent&)
{
    // Shared so the callback's copy keeps the contents alive until the asynchronous menu result
    // arrives.
    auto contents = std::make_shared<MenuContents> (buildMenu());

    const auto* strip = getParentComponent();
    // The menu is aligned with the parent strip when there is one and is at least as wide as that
    // area.
    const auto area = strip != nullptr ? strip->getScreenBounds() : getScreenBounds();

    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea (area)
                             .withMinimumWidth (area.getWidth())
                             .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards)
                             .withDeletionCheck (*this);

    QBPresetDialogs::showMenu (contents->menu, options,
                               [safeThis = juce::Component::SafePointer<PresetLabel> (this), contents] (int id)
                               {
                                   if (safeThis != nullptr)
                                       safeThis->handleMenuResult (id, *contents);
                               });
}

void PresetLabel::handleMenuResult (int id, const MenuContents& shown)
{
    const int numFactory = manager.factory.xml.size();

    // With N factory presets, ids up to N are factory items and ids above N are user items; with N
    // = 5, id 7 is the second user item.
    if (id >= QBPresetMenuIds::factoryId (0) && id <= numFactory)
    {
        manager.loadFactoryPreset (QBPresetMenuIds::factoryIndex (id));
        favouritesMode = false;
        requestUpdate();
    }
    else if (id > numFactory)
    {
        const auto index = QBPresetMenuIds::userIndex (id, numFactory);
        // An index outside the shown list passes an empty File rather than reading past the
        // snapshot.
        manager.loadPreset (juce::isPositiveAndBelow (index, shown.userFiles.size()) ? shown.userFiles[index] : juce::File());
        favouritesMode = false;
        requestUpdate();
    }
    else if (QBPresetMenuIds::isFavourite (id))
    {
        // The arrows then cycle through the favourites as the menu listed them.
        manager.favourites = shown.favourites;
        // Any id handled in this branch lies below factoryId (0), since the user branch takes
        // every id above numFactory.
        loadKey (shown.favourites[QBPresetMenuIds::favouriteIndex (id, shown.favourites.size())]);
        favouritesMode = true;
    }
    else if (id == QBPresetMenuIds::savePresetAs)
    {
        getSaveFile();
    }
    else if (id == QBPresetMenuIds::savePreset)
    {
        manager.savePreset();
        // The label is updated at once here rather than through requestUpdate.
        updatePresetLabel();
    }
    else if (id == QBPresetMenuIds::loadPresetFrom)
    {
        getLoadFile();
        // Favourites mode ends as soon as the dialog opens, even if it is then cancelled.
        favouritesMode = false;
    }
}

// Factory keys load by their factory index; any other key loads the file it names, relative keys
// resolving under the user folder.
void PresetLabel::loadKey (const juce::String& key)
{
    if (manager.factory.isFactoryKey (key))
        manager.loadFactoryPreset (manager.factory.getFactoryIndex (key));
    else
        manager.loadPreset (fileForKey (key));

    requestUpdate();
}

void PresetLabel::loadNeighbour (QBPresetNavigation::Direction direction)
{
    // The current key is put in stored form so it matches favourites entries; an empty result
    // means no neighbour, and nothing loads.
    const auto key = QBPresetNavigation::neighbourKey (manager.getStoredKey (manager.presetPath.toString()), direction,
                                                       favouritesMode, manager.factory, manager.userFiles, manager.favourites);

    if (key.isNotEmpty())
        loadKey (key);
}

//==============================================================================
void PresetLabel::getLoadFile()
{
    const QBPresetDialogs::FileRequest request { loadDialogTitle, manager.userPresetFolder, presetFilter,
                                                 QBPresetDialogs::FileRequest::Mode::open };

    // The chooser is kept in a member so it stays alive while the dialog is open; an empty File
    // means the dialog was cancelled.
    loadChooser = QBPresetDialogs::launchFileDialog (request, [safeThis = juce::Component::SafePointer<PresetLabel> (this)] (const juce::File& file)
    {
        if (safeThis != nullptr && file != juce::File())
        {
            safeThis->manager.loadPreset (file);
            safeThis->requestUpdate();
        }
    });
}

void PresetLabel::getSaveFile()
{
    const QBPresetDialogs::FileRequest request { saveDialogTitle, manager.userPresetFolder, presetFilter,
                                                 QBPresetDialogs::FileRequest::Mode::save };

    saveChooser = QBPresetDialogs::launchFileDialog (request, [safeThis = juce::Component::SafePointer<PresetLabel> (this)] (const juce::File& file)
    {
        if (safeThis != nullptr && file != juce::File())
            safeThis->saveAs (file);
    });
}

void PresetLabel::saveAs (juce::File file)
{
    // A name typed without the extension still makes a preset the menu lists.
    if (! file.getFileName().endsWith (QBPresetManager::extension))
        file = file.getSiblingFile (file.getFileName() + QBPresetManager::extension);

    // This is only a warning: the save still goes ahead outside the user folder.
    if (! willLieInside (file, manager.userPresetFolder))
        QBPresetManager::report ("Warning", "Custom presets will not be available unless saved in the \"User\" directory: "
                                                + QBPresetManager::quoted (file));

    // The store never overwrites; say so rather than leave the user believing it saved.
    if (file.exists() || file.isSymbolicLink())
    {
        QBPresetManager::report ("Unable to save preset",
                                 "The following preset already exists: " + QBPresetManager::quoted (file) + " - please choose another name.");
        return;
    }

    // Nothing is at the path here, so savePresetAs creates a new file.
    manager.savePresetAs (file);
}
