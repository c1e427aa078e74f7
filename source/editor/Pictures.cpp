#include "source/editor/Pictures.h"

namespace pictures
{
juce::Image load (const char* data, int size)
{
    return juce::SoftwareImageType().convert (juce::ImageCache::getFromMemory (data, size));
}

juce::Image faded (const juce::Image& picture, float amount)
{
    auto copy = picture.createCopy();

    if (copy.isValid())
        copy.multiplyAllAlphas (amount);

    return copy;
}

juce::Image masked (const juce::Image& picture, const juce::Image& mask, juce::Point<int> pictureOffset)
{
    if (! picture.isValid() || ! mask.isValid())
        return {};

    // A new image: the result never shares pixels with the cache.
    juce::Image result (juce::Image::ARGB, mask.getWidth(), mask.getHeight(), true, juce::SoftwareImageType());

    {
        juce::Graphics g (result);
        g.reduceClipRegion (mask, {});
        g.drawImageAt (picture, pictureOffset.x, pictureOffset.y);
    }

    return result;
}

juce::Point<int> centredOrigin (const juce::Image& picture, juce::Rectangle<int> area) noexcept
{
    return { area.getX() + (area.getWidth() - picture.getWidth()) / 2,
             area.getY() + (area.getHeight() - picture.getHeight()) / 2 };
}
} // namespace pictures
