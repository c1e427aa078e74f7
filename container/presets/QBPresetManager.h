#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "container/presets/QBFactoryPresets.h"

#include <functional>
#include <set>

class QBProcessor;

// The preset store: factory presets, the user preset folder, favourites, loading and saving.
// Every instance, the processor's and the preset strip's copy alike, shares the processor's preset
// path and name, so a copy never shows or saves a name from a replaced tree. None listens to the
// parameter state's tree: a host may replace it on another thread, and the processor hands the
// restored key and name over to the message thread.
class QBPresetManager
{
public:
    static const juce::String extension;            // ".preset"
    static const juce::String presetNameProperty;   // "presetName"
    static const juce::String favouritesFileName;   // "FavouritePresets.qb"

    // Listing the user folder stays bounded whatever it holds: sub-folders deeper than this are not
    // listed, and no more than this many entries (files and folders of any kind) are looked at.
    static constexpr int maximumFolderDepth = 16;
    static constexpr int maximumListedEntries = 32768;

    // How long a change of the favourites file waits for another process that is changing it.
    static constexpr int favouritesLockTimeoutMs = 2000;

    // Favourites that the store checks and sorts: the first entries of the file. Checking is
    // quadratic in the count; entries after these are kept as they are and written back.
    static constexpr int maximumFavourites = 4096;

    // Failures the user must know of: a title and a message. Shows an asynchronous native message
    // box with one "OK" button; tests replace it to capture the texts.
    using FailureReporter = std::function<void (const juce::String& title, const juce::String& message)>;
    static FailureReporter reportFailure;
    static void showMessageBox (const juce::String& title, const juce::String& message);

    // Reports through reportFailure, when one is set.
    static void report (const juce::String& title, const juce::String& message);

    // A path as the messages quote it: in double quotes.
    static juce::String quoted (const juce::File& file);

    // Creates the user folder, lists it and reads the favourites; with an empty location it does
    // none of this and lists nothing.
    QBPresetManager (juce::AudioProcessorValueTreeState& apvts, juce::Value& presetPath, juce::File location);
    QBPresetManager (const QBPresetManager& other);
    QBPresetManager& operator= (const QBPresetManager&) = delete;

    // Rebuilds the user list and menu (from outside: userPresetFolder, userMenu, 0); returns the
    // next counter. Menu ids are N + k, N the number of factory texts, k counting from 1.
    int refreshPresets (const juce::File& folder, juce::PopupMenu& menu, int counter);

    void loadFactoryPreset (int index);
    void loadPreset (const juce::File& file);

    // The preset in a file as a tree; invalid when the file cannot be read, does not parse or
    // holds no preset. Reads only.
    static juce::ValueTree readPresetFile (const juce::File& file);

    // Overwrites the loaded user preset's file: only an existing regular ".preset" file (not a
    // link) that lies inside the user folder or holds a preset is ever written.
    void savePreset();

    // Saves the state into a new file; nothing when anything exists at the path.
    void savePresetAs (const juce::File& file);

    void loadFavouritePresets();

    // Writes the list over the favourites file; true when it was written. A file that the store
    // cannot read as a list is never replaced: that refusal is reported.
    bool saveFavouritePresets();

    bool isFavouritePreset() const;

    // The heart: re-reads the favourites file, adds (once) or removes (every equal entry) the
    // loaded preset's key, and writes the file, so other instances' changes are kept. Instances in
    // other processes take turns through a lock file beside the favourites file. When the change
    // cannot be written the user is told, and the list is what the file holds.
    void setFavourite (bool shouldBeFavourite);
    void toggleFavourite();

    // The form in which a key is stored as a favourite: a factory key as it is, any other key as
    // the full path of the file that it names; empty stays empty.
    juce::String getStoredKey (const juce::String& key) const;

    juce::File getFavouritesFile() const { return location.getChildFile (favouritesFileName); }

    struct FavouritePresetsSorter
    {
        static int compareElements (juce::String a, juce::String b);
    };

    QBFactoryPresets factory;
    juce::Array<juce::File> userFiles;
    juce::PopupMenu userMenu;
    juce::AudioProcessorValueTreeState& apvts;
    juce::Value presetPath;
    juce::Value presetName;
    juce::File userPresetFolder;
    juce::File location;
    juce::StringArray favourites;

private:
    // What one listing of the user folder has used up, and where it may go.
    struct Listing
    {
        juce::String userFolderPath;           // resolved
        std::set<juce::String> listedFolders;  // resolved; each real folder is listed once
        int entriesLeft = maximumListedEntries;
    };

    int listFolder (const juce::File& folder, juce::PopupMenu& menu, int next, int depth, Listing& listing);

    // What is at the favourites file's path: nothing, a list the store can read (links followed),
    // or anything else, which the store never overwrites.
    enum class FavouritesFile { absent, list, unusable };
    FavouritesFile readFavouritesFile (juce::StringArray& keys) const;

    // Makes the list the kept keys among the first maximumFavourites, sorted, and keeps the rest as
    // they are; true when keys were dropped.
    bool keepFavourites (const juce::StringArray& keys);
    bool isKeptFavourite (const juce::String& key) const;

    // Makes the list what the favourites file holds now, without writing anything.
    void takeFavouritesOnDisk();

    bool writeFavourites (FavouritesFile onDisk);

    void applyPresetTree (juce::ValueTree tree);
    bool writeStateTo (const juce::File& file);

    // The processor whose state this is; nullptr for a parameter state of another processor.
    QBProcessor* owner = nullptr;

    void reportLoadFailure (const juce::File& file) const;
    void reportSaveFailure (const juce::File& file) const;
    void reportFavouritesRefusal() const;
    void reportFavouritesWriteFailure() const;

    // Entries of the file after the first maximumFavourites, unchecked, in file order.
    juce::StringArray favouritesBeyondLimit;
};
