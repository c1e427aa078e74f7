#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
// Where the tests leave the pictures they draw, for a person to look at: the build folder's
// "screenshots".
inline juce::File screenshotFolder()
{
    return juce::File (NIMBRA_SCREENSHOT_DIR);
}

// Writes the picture as a PNG named `name`. Returns the file, or an empty file when writing failed.
// The picture is written beside it first and then moved into place, so that a reader never finds
// half a PNG, even while tests running side by side write into the same folder.
inline juce::File saveScreenshot (const juce::Image& image, const juce::String& name)
{
    const auto file = screenshotFolder().getChildFile (name + ".png");

    screenshotFolder().createDirectory();

    juce::TemporaryFile partial (file);

    {
        juce::FileOutputStream stream (partial.getFile());
        juce::PNGImageFormat png;

        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
            return {};
    }

    if (! partial.overwriteTargetFileWithTemporary())
        return {};

    return file;
}

// Draws the component as it would appear on screen, at `scale` of its size, and writes it as a
// PNG named `name`. Returns the file, or an empty file when writing failed.
inline juce::File saveScreenshot (juce::Component& component, const juce::String& name, float scale = 1.0f)
{
    return saveScreenshot (component.createComponentSnapshot (component.getLocalBounds(), true, scale), name);
}
} // namespace testing_support
