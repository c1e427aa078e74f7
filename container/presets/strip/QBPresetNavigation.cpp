/*
 * Walks the preset ring for the strip's arrows, turning the loaded preset's stored key into the
 * key of its neighbour. Factory keys are rebuilt from names by index, and user keys are full paths
 * matched without regard to case. An index outside its list gives an empty key, so an empty
 * factory or user list yields empty strings at its ends instead of an out-of-range read.
 */
#include "container/presets/strip/QBPresetNavigation.h"

namespace QBPresetNavigation
{
namespace
{
juce::String factoryKeyAt (const QBFactoryPresets& factory, int index)
{
    return juce::isPositiveAndBelow (index, factory.names.size()) ? QBFactoryPresets::makeFactoryKey (factory.names[index])
                                                                  : juce::String();
}

juce::String userKeyAt (const juce::Array<juce::File>& userFiles, int index)
{
    return juce::isPositiveAndBelow (index, userFiles.size()) ? userFiles.getReference (index).getFullPathName()
                                                              : juce::String();
}

int indexOfUserFile (const juce::Array<juce::File>& userFiles, const juce::String& path)
{
    for (int i = 0; i < userFiles.size(); ++i)
        if (userFiles.getReference (i).getFullPathName().equalsIgnoreCase (path))
            return i;

    return -1;
}

juce::String favouriteNeighbour (const juce::String& storedKey, Direction direction, const juce::StringArray& favourites)
{
    // An empty key, or one that is not in the list, gives -1, and then nothing is loaded.
    const int index = favourites.indexOf (storedKey);

    if (index < 0)
        return {};

    const int count = favourites.size();
    // Stepping back adds count - 1 instead of subtracting 1, so the modulo never sees a negative
    // number: with 5 favourites at index 0, (0 + 4) % 5 = 4, the last favourite.
    const int step = direction == Direction::next ? 1 : count - 1;
    return favourites[(index + step) % count];
}
} // namespace

juce::String neighbourKey (const juce::String& storedKey, Direction direction, bool favouritesMode,
                           const QBFactoryPresets& factory, const juce::Array<juce::File>& userFiles,
                           const juce::StringArray& favourites)
{
    if (favouritesMode)
        return favouriteNeighbour (storedKey, direction, favourites);

    const int numFactory = factory.names.size();
    const int numUser = userFiles.size();
    const bool next = direction == Direction::next;

    const auto firstFactory = factoryKeyAt (factory, 0);
    const auto lastFactory = factoryKeyAt (factory, numFactory - 1);

    // Where the ring leaves the factory presets: into the user files, or round to the factory ones.
    const auto afterLastFactory = numUser > 0 ? userKeyAt (userFiles, 0) : firstFactory;
    const auto beforeFirstFactory = numUser > 0 ? userKeyAt (userFiles, numUser - 1) : lastFactory;

    // With nothing loaded, next starts at the first factory preset and previous at the preset just
    // before it in the ring.
    if (storedKey.isEmpty())
        return next ? firstFactory : beforeFirstFactory;

    if (factory.isFactoryKey (storedKey))
    {
        const int index = factory.getFactoryIndex (storedKey);

        if (next)
            return index + 1 < numFactory ? factoryKeyAt (factory, index + 1) : afterLastFactory;

        return index > 0 ? factoryKeyAt (factory, index - 1) : beforeFirstFactory;
    }

    const int userIndex = indexOfUserFile (userFiles, storedKey);

    // A path missing from the user list goes to the first user file on next and to the last on
    // previous. When there are no user files, it goes to the factory ends.
    if (userIndex < 0)
        return next ? afterLastFactory : beforeFirstFactory;

    if (next)
        return userIndex + 1 < numUser ? userKeyAt (userFiles, userIndex + 1) : firstFactory;

    return userIndex > 0 ? userKeyAt (userFiles, userIndex - 1) : lastFactory;
}
} // namespace QBPresetNavigation
