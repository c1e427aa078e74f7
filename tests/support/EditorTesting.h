#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Helpers for driving the editor as a host does, and for the user's files it touches.
namespace testing_support
{
// An editor opened the way a host opens one: made the processor's active editor, and announced to
// the processor before it is deleted.
class OpenedEditor
{
public:
    explicit OpenedEditor (juce::AudioProcessor& processorToEdit)
        : processor (processorToEdit), editor (processorToEdit.createEditorIfNeeded())
    {
    }

    ~OpenedEditor() { close(); }

    void close()
    {
        if (editor == nullptr)
            return;

        processor.editorBeingDeleted (editor);
        delete editor;
        editor = nullptr;
    }

    juce::AudioProcessorEditor* get() const noexcept { return editor; }
    juce::AudioProcessorEditor* operator->() const noexcept { return editor; }

    template <typename EditorType>
    EditorType& as() const { return dynamic_cast<EditorType&> (*editor); }

private:
    juce::AudioProcessor& processor;
    juce::AudioProcessorEditor* editor = nullptr;

    JUCE_DECLARE_NON_COPYABLE (OpenedEditor)
};

// Where the plug-in keeps the user's files (its container location), found as the plug-in finds it,
// so that tests of the built plug-ins, which do not link its code, reach the same files.
inline juce::File containerLocation()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support")
        .getChildFile ("Quillbird")
        .getChildFile ("Nimbra");
}

inline juce::File settingsFile() { return containerLocation().getChildFile ("QBNimbra.settings"); }
inline juce::File userPresetFolder() { return containerLocation().getChildFile ("Presets").getChildFile ("User"); }
inline juce::File favouritesFile() { return containerLocation().getChildFile ("FavouritePresets.qb"); }

// Removes the settings, the favourites and every user preset, as on a first start.
inline void resetUserFiles()
{
    settingsFile().deleteFile();
    favouritesFile().deleteFile();
    userPresetFolder().deleteRecursively();
}

// A key's text as the settings file on disk holds it; empty when the key is absent.
inline juce::String storedSetting (const juce::String& key)
{
    if (auto xml = juce::parseXML (settingsFile()))
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == key)
                return value->getStringAttribute ("val");

    return {};
}

} // namespace testing_support
