// A plug-in instance in a process of its own that toggles one factory preset's heart, as a user
// of another instance in another host would:
//   nimbra_toggle_favourites <factory index> <on/off pairs>
// It turns the heart on and off the given number of times, then leaves it on, and prints how many
// failures the store reported ("reports: N"). Several of these run side by side against one
// favourites file in the tests.

#include "container/presets/QBPresetManager.h"
#include "source/PluginProcessor.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " <factory index> <on/off pairs>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    int reports = 0;

    QBPresetManager::reportFailure = [&reports] (const juce::String& title, const juce::String& message)
    {
        ++reports;
        std::cerr << title << ": " << message << "\n";
    };

    {
        PluginProcessor processor;
        auto& manager = processor.getPresetManager();
        manager.loadFactoryPreset (juce::String (argv[1]).getIntValue());

        for (int pair = juce::String (argv[2]).getIntValue(); pair > 0; --pair)
        {
            manager.setFavourite (true);
            manager.setFavourite (false);
        }

        manager.setFavourite (true);
    }

    std::cout << "reports: " << reports << std::endl;
    return 0;
}
