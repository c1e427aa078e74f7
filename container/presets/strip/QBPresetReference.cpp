/*
 * Caches the stored preset that the modified marker compares against. The cache is keyed on the
 * key, the state's name and, for files, the file's stamp, so repeated calls while controls move
 * return the same tree without reading it again.
 */
#include "container/presets/strip/QBPresetReference.h"

#include "container/presets/QBPresetManager.h"

const juce::ValueTree& QBPresetReference::find (const QBFactoryPresets& factory, const juce::String& key,
                                                const juce::String& stateName)
{
    // A factory key counts only when the state's name is a known factory preset. Any other key
    // falls through to the file path.
    const bool isFactory = key.startsWith (QBFactoryPresets::keyPrefix) && factory.names.contains (stateName);

    // A key that is no absolute path names no file; the stamp is left empty then.
    const auto stamp = isFactory || ! juce::File::isAbsolutePath (key) ? std::nullopt
                                                                        : QBPresetFiles::regularFileStamp (juce::File (key));

    if (cached && key == cachedKey && stateName == cachedName && stamp == cachedStamp)
        return reference;

    cached = true;
    cachedKey = key;
    cachedName = stateName;
    cachedStamp = stamp;

    if (isFactory)
        reference = factory.getFactoryPreset (factory.getFactoryIndex (QBFactoryPresets::makeFactoryKey (stateName)));
    else if (stamp.has_value())
        reference = QBPresetManager::readPresetFile (juce::File (key));
    else
        reference = {};

    return reference;
}
