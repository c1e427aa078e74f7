/*
 * Ties the preset store to the processor's state: presetName follows the state's presetName
 * property, presetPath shares the value the processor passes in, and a copy shares both values
 * with the object it was copied from.
 */
#include "QBPresetManager.h"

const juce::String QBPresetManager::extension (".preset");
const juce::String QBPresetManager::presetNameProperty ("presetName");

QBPresetManager::QBPresetManager (juce::AudioProcessorValueTreeState& state, juce::Value& processorPresetPath, juce::File containerLocation)
    : apvts (state),
      userPresetFolder (containerLocation.getChildFile ("Presets").getChildFile ("User")),
      location (containerLocation)
{
    if (! userPresetFolder.exists())
        userPresetFolder.createDirectory();

    // The flag lets the destructor remove only a listener it added; the copy constructor never
    // adds one, so copies leave it false.
    apvts.state.addListener (this);
    listening = true;
    presetName.referTo (apvts.state.getPropertyAsValue (presetNameProperty, nullptr));
    presetPath.referTo (processorPresetPath);
}

QBPresetManager::QBPresetManager (const QBPresetManager& other)
    : juce::ValueTree::Listener(),
      factory (other.factory),
      userFiles (other.userFiles),
      userMenu (other.userMenu),
      apvts (other.apvts),
      userPresetFolder (other.userPresetFolder),
      location (other.location),
      favourites (other.favourites)
{
    presetPath.referTo (other.presetPath);
    presetName.referTo (other.presetName);
}

QBPresetManager::~QBPresetManager()
{
    if (listening)
        apvts.state.removeListener (this);
}

// Called when apvts.state is assigned another tree; rebinding moves presetName onto the new tree's
// property instead of the old one.
void QBPresetManager::valueTreeRedirected (juce::ValueTree& tree)
{
    presetName.referTo (tree.getPropertyAsValue (presetNameProperty, nullptr));
}
