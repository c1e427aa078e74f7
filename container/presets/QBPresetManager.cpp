#include "container/presets/QBPresetManager.h"

#include "container/presets/QBDocumentReader.h"
#include "container/presets/QBPresetFiles.h"
#include "container/processor/QBProcessor.h"

const juce::String QBPresetManager::extension (".preset");
const juce::String QBPresetManager::presetNameProperty ("presetName");
const juce::String QBPresetManager::favouritesFileName ("FavouritePresets.qb");

QBPresetManager::FailureReporter QBPresetManager::reportFailure = QBPresetManager::showMessageBox;

namespace
{
const juce::Identifier presetPathProperty ("presetPath");

// A preset file's XML, or nullptr when it cannot be read, has another shape or is no preset.
std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! QBPresetFiles::readWholeFile (file, data))
        return {};

    auto xml = QBDocumentReader::readParameterDocument (data.getData(), data.getSize());

    if (xml == nullptr || xml->getTagName() != QBProcessor::stateType.toString())
        return {};

    return xml;
}

bool comesBefore (const juce::File& a, const juce::File& b)
{
    const auto& pathA = a.getFullPathName();
    const auto& pathB = b.getFullPathName();
    const int order = pathA.compareIgnoreCase (pathB);

    // Names that differ only in case still get a fixed order.
    return order != 0 ? order < 0 : pathA.compare (pathB) < 0;
}
} // namespace

void QBPresetManager::report (const juce::String& title, const juce::String& message)
{
    if (reportFailure != nullptr)
        reportFailure (title, message);
}

juce::String QBPresetManager::quoted (const juce::File& file)
{
    return "\"" + file.getFullPathName() + "\"";
}

void QBPresetManager::showMessageBox (const juce::String& title, const juce::String& message)
{
    juce::MessageManager::callAsync ([title, message]
    {
        juce::NativeMessageBox::showAsync (juce::MessageBoxOptions()
                                               .withIconType (juce::MessageBoxIconType::InfoIcon)
                                               .withTitle (title)
                                               .withMessage (message)
                                               .withButton ("OK"),
                                           [] (int) {});
    });
}

//==============================================================================
QBPresetManager::QBPresetManager (juce::AudioProcessorValueTreeState& state, juce::Value& processorPresetPath, juce::File containerLocation)
    : apvts (state),
      userPresetFolder (containerLocation.getChildFile ("Presets").getChildFile ("User")),
      location (containerLocation),
      owner (dynamic_cast<QBProcessor*> (&state.processor))
{
    // A store without a location (for a processor that is only described) touches no disk.
    if (location != juce::File())
    {
        if (userPresetFolder.getFullPathName().isEmpty() || ! userPresetFolder.exists())
            if (! QBPresetFiles::makeFolder (userPresetFolder))
                report ("Unable to create preset directory",
                        "Unable to create preset directory in the following location: " + quoted (userPresetFolder)
                            + " - please make sure the specified location is valid.");

        refreshPresets (userPresetFolder, userMenu, 0);
        loadFavouritePresets();
    }

    // The name of the parameter state: the processor keeps it beside the tree.
    if (owner != nullptr)
        presetName.referTo (owner->getPresetName());

    presetPath.referTo (processorPresetPath);
}

QBPresetManager::QBPresetManager (const QBPresetManager& other)
    : factory (other.factory),
      userFiles (other.userFiles),
      userMenu (other.userMenu),
      apvts (other.apvts),
      userPresetFolder (other.userPresetFolder),
      location (other.location),
      favourites (other.favourites),
      owner (other.owner),
      favouritesBeyondLimit (other.favouritesBeyondLimit)
{
    presetPath.referTo (other.presetPath);
    presetName.referTo (other.presetName);
}

//==============================================================================
int QBPresetManager::refreshPresets (const juce::File& folder, juce::PopupMenu& menu, int counter)
{
    if (counter == 0)
    {
        userMenu.clear();
        userFiles.clear();
        menu.clear();
    }

    Listing listing;
    listing.userFolderPath = QBPresetFiles::canonicalPath (userPresetFolder);
    listing.listedFolders.insert (QBPresetFiles::canonicalPath (folder));
    return listFolder (folder, menu, counter == 0 ? 1 : counter, 0, listing);
}

int QBPresetManager::listFolder (const juce::File& folder, juce::PopupMenu& menu, int next, int depth, Listing& listing)
{
    juce::Array<juce::File> children;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        if (listing.entriesLeft <= 0)
            break;

        --listing.entriesLeft;
        children.add (entry.getFile());
    }

    std::sort (children.begin(), children.end(), comesBefore);

    for (const auto& child : children)
    {
        const auto name = child.getFileName();

        if (name.isEmpty())
            continue;

        if (child.isDirectory())
        {
            // A folder is followed only where it really lies inside the user folder, so a link
            // cannot lead the listing across the disk; and each real folder is listed once, so a
            // link back up the tree cannot loop.
            const auto realPath = QBPresetFiles::canonicalPath (child);

            if (depth >= maximumFolderDepth || realPath.isEmpty() || listing.userFolderPath.isEmpty()
                || ! realPath.startsWith (listing.userFolderPath + juce::File::getSeparatorString())
                || ! listing.listedFolders.insert (realPath).second)
                continue;

            juce::PopupMenu subMenu;
            next = listFolder (child, subMenu, next, depth + 1, listing);
            menu.addSubMenu (name, subMenu);
        }
        else if (child.existsAsFile() && child.getFileExtension() == extension && ! QBPresetFiles::isTemporaryFileName (name))
        {
            // Listing only looks: a file is never rewritten here, however its stored name reads.
            userFiles.add (child);
            menu.addItem (factory.xml.size() + next, child.getFileNameWithoutExtension(), true, false);
            ++next;
        }
    }

    return next;
}

//==============================================================================
void QBPresetManager::applyPresetTree (juce::ValueTree tree)
{
    tree.removeProperty (presetPathProperty, nullptr);
    QBProcessor::sanitiseParameterValues (tree, apvts, QBProcessor::NonFiniteValue::keepsCurrent);
    apvts.replaceState (tree);
}

void QBPresetManager::loadFactoryPreset (int index)
{
    if (factory.xml.isEmpty())
        return;

    auto tree = factory.getFactoryPreset (index);

    if (! tree.hasType (QBProcessor::stateType))
        return;

    const auto name = tree.getProperty (presetNameProperty).toString();
    applyPresetTree (tree);
    presetPath.setValue (QBFactoryPresets::makeFactoryKey (name));
    presetName.setValue (name);
}

juce::ValueTree QBPresetManager::readPresetFile (const juce::File& file)
{
    const auto xml = readPresetXml (file);
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

void QBPresetManager::loadPreset (const juce::File& file)
{
    auto tree = readPresetFile (file);

    if (! tree.isValid())
    {
        reportLoadFailure (file);
        return;
    }

    // A user preset is named after its file, whatever name it stores.
    tree.setProperty (presetNameProperty, file.getFileNameWithoutExtension(), nullptr);
    applyPresetTree (tree);
    presetPath.setValue (file.getFullPathName());
    presetName.setValue (file.getFileNameWithoutExtension());
}

bool QBPresetManager::writeStateTo (const juce::File& file)
{
    const auto xml = (owner != nullptr ? owner->saveableState() : apvts.copyState()).createXml();

    if (xml == nullptr)
        return false;

    // A saved preset is named after its file, whatever name the state carried.
    xml->setAttribute (presetNameProperty, file.getFileNameWithoutExtension());
    return QBPresetFiles::writeWholeFile (file, QBPresetFiles::presetFileText (*xml));
}

void QBPresetManager::savePreset()
{
    const auto path = presetPath.toString();

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return;

    const juce::File file (path);

    if (! file.exists())
        return;

    // A path from a host's project may name a file anywhere: outside the user folder only a preset
    // (one the user saved there) is replaced by a preset.
    const bool isUserPresetFile = QBPresetFiles::isRegularFileNotLink (file)
                               && QBPresetFiles::isWritable (file)
                               && file.getFileExtension() == extension
                               && (QBPresetFiles::isInsideFolder (file, userPresetFolder) || readPresetFile (file).isValid());

    if (! isUserPresetFile || ! writeStateTo (file))
        reportSaveFailure (file);

    refreshPresets (userPresetFolder, userMenu, 0);
}

void QBPresetManager::savePresetAs (const juce::File& file)
{
    if (file.exists() || file.isSymbolicLink())
        return;

    presetName.setValue (file.getFileNameWithoutExtension());

    if (! writeStateTo (file))
        reportSaveFailure (file);

    presetPath.setValue (file.getFullPathName());
    refreshPresets (userPresetFolder, userMenu, 0);
}

void QBPresetManager::reportLoadFailure (const juce::File& file) const
{
    report ("Unable to load preset",
            "Unable to load the following preset: " + quoted (file) + " - please make sure the preset file exists on your disk.");
}

void QBPresetManager::reportSaveFailure (const juce::File& file) const
{
    report ("Unable to save preset",
            "Unable to save the following preset: " + quoted (file) + " - please make sure the specified location is valid.");
}

void QBPresetManager::reportFavouritesRefusal() const
{
    report ("Unable to save favourite presets",
            "Unable to save the favourite presets in the following file: " + quoted (getFavouritesFile())
                + " - it cannot be read as a list of favourite presets, so it was left as it is.");
}

void QBPresetManager::reportFavouritesWriteFailure() const
{
    report ("Unable to save favourite presets",
            "Unable to save the favourite presets in the following file: " + quoted (getFavouritesFile())
                + " - please make sure the specified location is valid.");
}

//==============================================================================
void QBPresetManager::loadFavouritePresets()
{
    juce::StringArray keys;
    const auto onDisk = readFavouritesFile (keys);

    if (onDisk == FavouritesFile::absent || getFavouritesFile().isDirectory())
        return;

    favourites.clear();
    favouritesBeyondLimit.clear();

    if (onDisk != FavouritesFile::list || ! keepFavourites (keys))
        return;

    // Entries to drop: the file is read again and rewritten while no other process changes it.
    // Nobody asked for this clean-up, so a failed write is tried again at the next reading.
    const QBPresetFiles::ScopedFileLock lock (getFavouritesFile(), favouritesLockTimeoutMs);

    if (lock.isHeld() && readFavouritesFile (keys) == FavouritesFile::list && keepFavourites (keys))
        writeFavourites (FavouritesFile::list);
}

QBPresetManager::FavouritesFile QBPresetManager::readFavouritesFile (juce::StringArray& keys) const
{
    const auto file = getFavouritesFile();
    keys.clear();

    if (! QBPresetFiles::existsOrIsLink (file))
        return FavouritesFile::absent;

    juce::MemoryBlock data;

    if (QBPresetFiles::readWholeFile (file, data) && QBDocumentReader::readFavourites (data.getData(), data.getSize(), keys))
        return FavouritesFile::list;

    return FavouritesFile::unusable;
}

bool QBPresetManager::keepFavourites (const juce::StringArray& keys)
{
    favourites.clear();
    favouritesBeyondLimit.clear();

    FavouritePresetsSorter sorter;
    bool dropped = false;

    for (int i = 0; i < keys.size(); ++i)
    {
        const auto& key = keys[i];

        if (i >= maximumFavourites)
        {
            favouritesBeyondLimit.add (key);
            continue;
        }

        if (! isKeptFavourite (key) || favourites.contains (key))
        {
            dropped = true;
            continue;
        }

        favourites.strings.addSorted (sorter, key);
    }

    return dropped;
}

void QBPresetManager::takeFavouritesOnDisk()
{
    juce::StringArray keys;

    if (readFavouritesFile (keys) == FavouritesFile::list)
    {
        keepFavourites (keys);
        return;
    }

    favourites.clear();
    favouritesBeyondLimit.clear();
}

bool QBPresetManager::isKeptFavourite (const juce::String& key) const
{
    if (factory.isFactoryKey (key))
        return true;

    // The processor's manager reads the file before its factory texts are stored; a factory key
    // cannot be judged then, and dropping it would erase it from the file at every start.
    if (factory.xml.isEmpty() && key.startsWith (QBFactoryPresets::keyPrefix))
        return true;

    // Only looked at, never created or written. An entry goes only when it is known that its
    // preset is not there: inside the user folder that folder must be readable, elsewhere the
    // preset's own folder (a drive not mounted now keeps its favourites).
    const auto file = userPresetFolder.getChildFile (key);
    return ! QBPresetFiles::isKnownAbsent (file, file.isAChildOf (userPresetFolder) ? userPresetFolder : file.getParentDirectory());
}

bool QBPresetManager::saveFavouritePresets()
{
    juce::StringArray onDisk;
    const auto state = readFavouritesFile (onDisk);

    // Only a list the store can read is replaced: anything else at the path is the user's.
    if (state == FavouritesFile::unusable)
    {
        reportFavouritesRefusal();
        return false;
    }

    return writeFavourites (state);
}

bool QBPresetManager::writeFavourites (FavouritesFile onDisk)
{
    // A link is followed, so that it stays a link and the list lands in the file it names.
    const auto file = getFavouritesFile();
    const auto target = onDisk == FavouritesFile::list ? QBPresetFiles::canonicalPath (file) : file.getFullPathName();

    auto keys = favourites;
    keys.addArray (favouritesBeyondLimit);

    return target.isNotEmpty() && QBPresetFiles::writeWholeFile (juce::File (target), QBPresetFiles::favouritesFileText (keys));
}

juce::String QBPresetManager::getStoredKey (const juce::String& key) const
{
    if (key.isEmpty() || factory.isFactoryKey (key))
        return key;

    return juce::File::getCurrentWorkingDirectory().getChildFile (key).getFullPathName();
}

bool QBPresetManager::isFavouritePreset() const
{
    const auto key = getStoredKey (presetPath.toString());
    return key.isNotEmpty() && (favourites.contains (key) || favouritesBeyondLimit.contains (key));
}

void QBPresetManager::setFavourite (bool shouldBeFavourite)
{
    const auto key = getStoredKey (presetPath.toString());

    // No preset loaded: nothing to mark.
    if (key.isEmpty())
        return;

    juce::StringArray keys;

    // Nothing is created beside a file that the store will not replace.
    if (readFavouritesFile (keys) == FavouritesFile::unusable)
    {
        reportFavouritesRefusal();
        return;
    }

    // Read, changed and written while no other process changes the file.
    const QBPresetFiles::ScopedFileLock lock (getFavouritesFile(), favouritesLockTimeoutMs);
    const auto onDisk = readFavouritesFile (keys);

    if (onDisk == FavouritesFile::unusable)
    {
        reportFavouritesRefusal();
        return;
    }

    if (onDisk == FavouritesFile::list)
        keepFavourites (keys);

    if (! shouldBeFavourite)
    {
        favourites.removeString (key);
        favouritesBeyondLimit.removeString (key);
    }
    else if (! favourites.contains (key) && ! favouritesBeyondLimit.contains (key))
    {
        favourites.add (key);
    }

    // Not written (a full disk, a folder that cannot be written, another process holding the
    // lock too long): the heart shows what the file holds, and the user is told.
    if (! lock.isHeld() || ! writeFavourites (onDisk))
    {
        takeFavouritesOnDisk();
        reportFavouritesWriteFailure();
    }
}

void QBPresetManager::toggleFavourite()
{
    setFavourite (! isFavouritePreset());
}

int QBPresetManager::FavouritePresetsSorter::compareElements (juce::String a, juce::String b)
{
    const auto folder = juce::File::getCurrentWorkingDirectory();
    const auto fileA = folder.getChildFile (a);
    const auto fileB = folder.getChildFile (b);

    const int byName = fileA.getFileNameWithoutExtension().compareNatural (fileB.getFileNameWithoutExtension(), false);

    if (byName != 0)
        return byName;

    return fileA.getFullPathName().compare (fileB.getFullPathName());
}
