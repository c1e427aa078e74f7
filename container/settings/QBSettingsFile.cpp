/*
 * Keeps the property set in step with one file. The constructor reads the file, each change marks
 * it as pending and starts the save timer, and save writes every value under the set's lock. When
 * the file fails the check, reload snapshots the values into valuesWithoutTheUser, and changes
 * made inside AutomaticChanges scopes are copied into that snapshot. Save then refuses to write
 * while the values still equal the snapshot, so only a change of the user's replaces the
 * unreadable file.
 */
#include "container/settings/QBSettingsFile.h"

#include "container/presets/QBDocumentReader.h"
#include "container/presets/QBPresetFiles.h"
#include "container/settings/QBSettingsText.h"

QBSettingsFile::QBSettingsFile (const juce::File& fileToUse, const juce::PropertiesFile::Options& optionsToUse)
    : juce::PropertySet (optionsToUse.ignoreCaseOfKeyNames),
      file (fileToUse),
      options (optionsToUse),
      valuesWithoutTheUser (optionsToUse.ignoreCaseOfKeyNames),
      valuesBeforeAutomaticChanges (optionsToUse.ignoreCaseOfKeyNames)
{
    reload();
}

QBSettingsFile::~QBSettingsFile()
{
    stopTimer();
    saveIfNeeded();
}

QBSettingsFile::OnDisk QBSettingsFile::read (juce::StringPairArray& values) const
{
    // An unset or missing file counts as absent, not unreadable, so reload leaves the kept-file
    // state for it.
    if (file == juce::File() || ! file.exists())
        return OnDisk::absent;

    // Only a regular file of a bounded size is read at all: a pipe would block, a device or a huge
    // file would never end.
    juce::MemoryBlock data;

    if (! QBPresetFiles::readWholeFile (file, data))
        return OnDisk::unreadable;

    return QBDocumentReader::readSettings (data.getData(), data.getSize(), values) ? OnDisk::readable : OnDisk::unreadable;
}

bool QBSettingsFile::reload()
{
    const juce::ScopedLock guard (getLock());

    // The file is read straight into the set's own values, under the lock taken above.
    switch (read (getAllProperties()))
    {
        case OnDisk::absent:
        case OnDisk::readable:
            keepingUnreadableFile = false;
            return true;

        // std::exchange takes the snapshot only when keeping starts; a later failing reload while
        // the file is already kept leaves the snapshot as it was.
        case OnDisk::unreadable:
            // Nothing that the user has done since is in the values yet.
            if (! std::exchange (keepingUnreadableFile, true))
                valuesWithoutTheUser = getAllProperties();

            return false;
    }

    // Not reached for any enumerator; it gives the function a return on every path.
    return false;
}

bool QBSettingsFile::save()
{
    const juce::ScopedLock guard (getLock());
    // Stopping the timer first keeps a delayed save from running after this one, even when this
    // one writes nothing.
    stopTimer();

    if (options.doNotSave || file == juce::File() || file.isDirectory())
        return false;

    // Here only automatic changes have happened since the failed read, so nothing is written and
    // needsWriting stays set.
    if (keepingUnreadableFile && getAllProperties() == valuesWithoutTheUser)
        return false;

    // A failed folder or write leaves needsWriting and the kept-file state untouched, so a later
    // saveIfNeeded tries again.
    if (! QBPresetFiles::makeFolder (file.getParentDirectory())
        || ! QBPresetFiles::writeWholeFile (file, QBSettingsText::fileText (getAllProperties())))
        return false;

    needsWriting = false;
    keepingUnreadableFile = false;
    return true;
}

bool QBSettingsFile::saveIfNeeded()
{
    const juce::ScopedLock guard (getLock());
    // With nothing pending no write is tried and the answer is true.
    return ! needsWriting || save();
}

bool QBSettingsFile::needsToBeSaved() const
{
    const juce::ScopedLock guard (getLock());
    return needsWriting;
}

void QBSettingsFile::setNeedsToBeSaved (bool shouldBeSaved)
{
    const juce::ScopedLock guard (getLock());
    needsWriting = shouldBeSaved;
}

bool QBSettingsFile::isKeepingUnreadableFile() const
{
    const juce::ScopedLock guard (getLock());
    return keepingUnreadableFile;
}

// Called by the set with its lock held, after a value has changed.
void QBSettingsFile::propertyChanged()
{
    // Every change counts as pending, automatic or not; save decides whether a kept file may be
    // written.
    needsWriting = true;

    // Folding the change into the snapshot keeps the values equal to it, so the kept file stays as
    // it is.
    if (keepingUnreadableFile && automaticChangeScopes > 0)
        takeAutomaticChanges();

    // Above 0, each change restarts the delay; 0 saves at once under the lock already held; below
    // 0, only an explicit save writes.
    if (options.millisecondsBeforeSaving > 0)
        startTimer (options.millisecondsBeforeSaving);
    else if (options.millisecondsBeforeSaving == 0)
        saveIfNeeded();
}

void QBSettingsFile::timerCallback()
{
    saveIfNeeded();
}

void QBSettingsFile::takeAutomaticChanges()
{
    const auto& values = getAllProperties();
    const auto& before = valuesBeforeAutomaticChanges;

    // Compares against the values at the start of the outermost scope. For example, with scale at
    // 1 before and 2 now, scale 2 goes into the snapshot; a key that the user changed before the
    // scope is equal in both and is not copied.
    for (int i = 0; i < values.size(); ++i)
    {
        const auto& key = values.getAllKeys()[i];
        const auto& value = values.getAllValues()[i];

        if (! before.containsKey (key) || before[key] != value)
            valuesWithoutTheUser.set (key, value);
    }

    // Keys removed inside the scope are removed from the snapshot too.
    for (const auto& key : before.getAllKeys())
        if (! values.containsKey (key))
            valuesWithoutTheUser.remove (juce::StringRef (key));
}

//==============================================================================
QBSettingsFile::AutomaticChanges::AutomaticChanges (QBSettingsFile* fileToMark)
    : file (fileToMark)
{
    if (file != nullptr)
    {
        const juce::ScopedLock guard (file->getLock());

        // Only the outermost scope records the values; nested scopes share that record.
        if (file->automaticChangeScopes++ == 0)
            file->valuesBeforeAutomaticChanges = file->getAllProperties();
    }
}

QBSettingsFile::AutomaticChanges::~AutomaticChanges()
{
    if (file != nullptr)
    {
        const juce::ScopedLock guard (file->getLock());
        --file->automaticChangeScopes;
    }
}
