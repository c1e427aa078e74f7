#include "source/editor/Pictures.h"

#include <future>

namespace pictures
{
juce::Image load (const char* data, int size)
{
    return juce::SoftwareImageType().convert (juce::ImageCache::getFromMemory (data, size));
}

namespace
{
// The key under which juce::ImageCache::getFromMemory keeps a compiled-in picture: its address.
// Were it another, `load` would only decode the picture again.
juce::int64 cacheKeyOf (const Resource& resource) noexcept
{
    return (juce::int64) (juce::pointer_sized_int) resource.data;
}
} // namespace

juce::Image decode (const Resource& resource)
{
    return juce::SoftwareImageType().convert (juce::ImageFileFormat::loadFrom (resource.data, (size_t) resource.size));
}

void offerToCache (const Resource& resource, const juce::Image& image)
{
    if (image.isValid() && ! juce::ImageCache::getFromHashCode (cacheKeyOf (resource)).isValid())
        juce::ImageCache::addImageToCache (image, cacheKeyOf (resource));
}

std::vector<juce::Image> preload (const std::vector<Resource>& resources)
{
    std::vector<juce::Image> images (resources.size());
    std::vector<std::future<juce::Image>> decoding (resources.size());

    for (size_t i = 0; i < resources.size(); ++i)
    {
        const auto resource = resources[i];
        images[i] = juce::ImageCache::getFromHashCode (cacheKeyOf (resource));

        // Decoding touches nothing shared; only the cache is, and only from this thread.
        if (! images[i].isValid())
            decoding[i] = std::async (std::launch::async,
                                      [resource] { return juce::ImageFileFormat::loadFrom (resource.data, (size_t) resource.size); });
    }

    for (size_t i = 0; i < resources.size(); ++i)
    {
        if (! decoding[i].valid())
            continue;

        images[i] = decoding[i].get();

        if (images[i].isValid())
            juce::ImageCache::addImageToCache (images[i], cacheKeyOf (resources[i]));
    }

    return images;
}

DecodedOnUse onFirstUse (const char* data, int size)
{
    return DecodedOnUse ([data, size] { return load (data, size); });
}

juce::Image faded (const juce::Image& picture, float amount)
{
    auto copy = picture.createCopy();

    if (copy.isValid())
        copy.multiplyAllAlphas (amount);

    return copy;
}

juce::Rectangle<int> contentBounds (const juce::Image& picture)
{
    if (! picture.isValid())
        return {};

    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);
    int left = data.width, right = -1, top = data.height, bottom = -1;

    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            if (alphaAt (data, x, y) != 0)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }

    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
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
