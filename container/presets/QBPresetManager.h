#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "container/presets/QBFactoryPresets.h"

#include <functional>
#include <set>

// The preset store: factory presets, the user preset folder, favourites, loading and saving.
// Every instance, the processor's and the preset strip's copy alike, follows the parameter state's
// current tree with its preset name, so a copy never shows or saves a name from a replaced tree.
class QBPresetManager : public juce::ValueTree::Listener
{
public:
    static const juce::String extension;            // ".preset"
    static const juce::String presetNameProperty;   // "presetName"
    static const juce::String favouritesFileName;   // "FavouritePresets.qb"

    // Sub-folders of the user folder deeper than this are not listed.
    static constexpr int maximumFolderDepth = 16;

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
    ~QBPresetManager() override;

    // Rebuilds the user list and menu (from outside: userPresetFolder, userMenu, 0); returns the
    // next counter. Menu ids are N + k, N the number of factory texts, k counting from 1.
    int refreshPresets (const juce::File& folder, juce::PopupMenu& menu, int counter);

    void loadFactoryPreset (int index);
    void loadPreset (const juce::File& file);

    // The preset in a file as a tree; invalid when the file cannot be read, does not parse or
    // holds no preset. Reads only.
    static juce::ValueTree readPresetFile (const juce::File& file);

    // Overwrites the loaded user preset's file; only an existing regular ".preset" file inside
    // the user folder is ever written.
    void savePreset();

    // Saves the state into a new file; nothing when anything exists at the path.
    void savePresetAs (const juce::File& file);

    void loadFavouritePresets();
    void saveFavouritePresets();
    bool isFavouritePreset() const;

    // The heart: re-reads the favourites file, adds (once) or removes (every equal entry) the
    // loaded preset's key, and writes the file, so other instances' changes are kept.
    void setFavourite (bool shouldBeFavourite);
    void toggleFavourite();

    // The form in which a key is stored as a favourite: a factory key as it is, any other key as
    // the full path of the file that it names; empty stays empty.
    juce::String getStoredKey (const juce::String& key) const;

    juce::File getFavouritesFile() const { return location.getChildFile (favouritesFileName); }

    void valueTreeRedirected (juce::ValueTree& tree) override;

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
    int listFolder (const juce::File& folder, juce::PopupMenu& menu, int next, int depth, std::set<juce::String>& listedFolders);

    // What is at the favourites file's path: nothing, a list the store can read (links followed),
    // or anything else, which the store never overwrites.
    enum class FavouritesFile { absent, list, unusable };
    FavouritesFile readFavouritesFile (juce::StringArray& keys) const;

    // Makes the list the kept keys, sorted; true when keys were dropped.
    bool keepFavourites (const juce::StringArray& keys);
    bool isKeptFavourite (const juce::String& key) const;

    void applyPresetTree (juce::ValueTree tree);
    bool writeStateTo (const juce::File& file);
    void bindPresetName();

    void reportLoadFailure (const juce::File& file) const;
    void reportSaveFailure (const juce::File& file) const;
    void reportFavouritesRefusal() const;
};
