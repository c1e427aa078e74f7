#include "source/editor/Pictures.h"

namespace pictures
{
juce::Image load (const char* data, int size)
{
    return juce::SoftwareImageType().convert (juce::ImageCache::getFromMemory (data, size));
}

juce::Image loadPrivate (const char* data, int size)
{
    return load (data, size).createCopy();
}

juce::Image faded (const juce::Image& picture, float amount)
{
    auto copy = picture.createCopy();

    if (copy.isValid())
        copy.multiplyAllAlphas (amount);

    return copy;
}

void drawThroughMask (juce::Graphics& g, const juce::Image& picture, const juce::Image& mask,
                      juce::Point<int> maskOrigin, juce::Rectangle<int> area)
{
    if (! picture.isValid() || ! mask.isValid())
        return;

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (mask, juce::AffineTransform::translation ((float) maskOrigin.x, (float) maskOrigin.y));
    g.drawImage (picture, area.toFloat(), juce::RectanglePlacement::centred | juce::RectanglePlacement::doNotResize);
}
} // namespace pictures
