#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "container/settings/QBSettingsStore.h"

// The Standalone application: JUCE's own plug-in window and holder, as JUCE's default application
// builds them, with one difference: the settings file that the holder keeps under ~/.config (audio
// set-up, window position and the plug-in's state) is read through QBSettingsFile. JUCE's
// properties file would parse it unchecked at launch, where a damaged file hangs or crashes the
// application before its window appears.
//
// A file that fails the check opens as a first launch and is kept as it is until the user changes
// a setting: what the holder would store for this launch untouched is recorded as the values
// without the user, the window's position is not counted as a setting, and quitting writes the
// file only when the values differ from them.
class NimbraStandaloneApp : public juce::JUCEApplication
{
public:
    NimbraStandaloneApp()
    {
        // The file JUCE's application uses: ~/.config/<plug-in name>.settings.
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = "~/.config";
        settings.setStorageParameters (options);
    }

    const juce::String getApplicationName() override    { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override          { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        auto* userSettings = settings.getUserSettings();

        window = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            userSettings, false);

        window->setVisible (true);

        if (userSettings != nullptr && userSettings->isKeepingUnreadableFile())
            recordValuesWithoutTheUser (*userSettings);
    }

    void shutdown() override
    {
        {
            // The window stores its position as it goes.
            const QBSettingsFile::AutomaticChanges closing (settings.getUserSettings());
            window = nullptr;
        }

        settings.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        // A modal dialog that is still open closes first; the quit is asked for again after it.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    // What the holder stores when it quits (the plug-in's state and the audio set-up), as they
    // stand at launch.
    void recordValuesWithoutTheUser (QBSettingsFile& userSettings)
    {
        const QBSettingsFile::AutomaticChanges launch (&userSettings);

        auto& holder = *window->pluginHolder;
        holder.savePluginState();
        holder.saveAudioDeviceState();
    }

    QBSettingsStore settings;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
};

JUCE_CREATE_APPLICATION_DEFINE (NimbraStandaloneApp)
