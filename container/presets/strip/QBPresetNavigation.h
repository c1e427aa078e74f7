#pragma once

#include "container/presets/QBFactoryPresets.h"

// Previous and next for the preset strip's arrows. The presets form one ring: the factory presets
// in index order, then the user files in menu order, then the first factory preset again. In
// favourites mode the ring is the favourites list instead.
namespace QBPresetNavigation
{
enum class Direction { previous, next };

// The key to load after the loaded preset, given its stored form (a factory key as it is, a user
// preset as its full path, empty when nothing is loaded). Empty when there is nothing to load:
// in favourites mode, when the loaded preset is not a favourite.
juce::String neighbourKey (const juce::String& storedKey, Direction direction, bool favouritesMode,
                           const QBFactoryPresets& factory, const juce::Array<juce::File>& userFiles,
                           const juce::StringArray& favourites);
} // namespace QBPresetNavigation
