#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

// One settings file in the format of JUCE's properties files (XML: a root "PROPERTIES" with one
// "VALUE" per key, carrying "name" and "val"), read and written in place of juce::PropertiesFile.
//
// JUCE's class parses whatever the file holds: a processing instruction followed by text makes it
// loop for ever, deep nesting overflows the stack, a compressed binary file inflates without bound,
// many keys take quadratic time, and each time it writes it parses every stored value as XML again.
// Here the file's bytes pass the settings check (QBDocumentReader::readSettings) before anything
// parses them, and values are written as attributes (QBSettingsText), never parsed on the way out.
//
// A file that fails the check is treated as absent (every key at its default) and is kept as it is
// until the user changes a setting: changes made inside an AutomaticChanges scope (the scale an
// editor opens at, an answer of the update check) stay in memory, and a save writes the file only
// once the values differ from what those alone made them. A successful save replaces the file.
//
// The values are guarded by the set's own lock; reading and writing the file happen under it.
class QBSettingsFile : public juce::PropertySet,
                       private juce::Timer
{
public:
    // Reads the file. The options give the key comparison, whether the file is ever written, and
    // how long after a change it is saved unless a writer saves first (0: at once; below 0: only
    // when asked). The file is always read and written as XML.
    QBSettingsFile (const juce::File& file, const juce::PropertiesFile::Options& options);

    // Saves a pending change, as a save would.
    ~QBSettingsFile() override;

    const juce::File& getFile() const noexcept { return file; }

    // Reads the file again: its keys replace the values of the same keys, and other values stay, as
    // with JUCE's properties file. False when the file is there and fails the check.
    bool reload();

    // Writes every value (see above for a file that failed the check). False when nothing was
    // written.
    bool save();
    bool saveIfNeeded();

    bool needsToBeSaved() const;
    void setNeedsToBeSaved (bool shouldBeSaved);

    // Whether the file on disk failed the check and is being kept as it is.
    bool isKeepingUnreadableFile() const;

    // While one exists, changes to the file's values are not the user's; a change the user made
    // before it still is.
    class AutomaticChanges
    {
    public:
        // A null file makes this scope do nothing.
        explicit AutomaticChanges (QBSettingsFile* file);
        ~AutomaticChanges();

    private:
        QBSettingsFile* const file;

        JUCE_DECLARE_NON_COPYABLE (AutomaticChanges)
    };

private:
    enum class OnDisk { absent, readable, unreadable };
    OnDisk read (juce::StringPairArray& values) const;

    void propertyChanged() override;
    void timerCallback() override;

    // Takes the keys that changed inside the automatic scopes into the values without the user.
    void takeAutomaticChanges();

    const juce::File file;
    const juce::PropertiesFile::Options options;

    bool needsWriting = false;
    bool keepingUnreadableFile = false;
    int automaticChangeScopes = 0;

    // While an unreadable file is kept: the values that no change of the user's has touched.
    juce::StringPairArray valuesWithoutTheUser;

    // The values when the outermost automatic scope began.
    juce::StringPairArray valuesBeforeAutomaticChanges;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBSettingsFile)
};
