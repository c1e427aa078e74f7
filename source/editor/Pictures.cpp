/*
 * Decodes compiled-in pictures, shares them through JUCE's image cache, and derives private images
 * from them. preload looks each picture up under its address key and starts an asynchronous decode
 * for each one that is missing. It then waits for those decodes in order on the calling thread and
 * offers each result to the cache, so the load calls that follow find it there. rowContent scans
 * each row's alpha from both ends, and contentBounds unites those spans. masked and faded draw
 * into fresh images, so cached pixels are never altered.
 */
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
    // Checking first leaves a picture the cache already holds under that key in place, rather than
    // replacing it.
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
        // An invalid image here marks the picture as still to decode; a cached one gets no future.
        images[i] = juce::ImageCache::getFromHashCode (cacheKeyOf (resource));

        // Decoding touches nothing shared; only the cache is, and only from this thread.
        if (! images[i].isValid())
            decoding[i] = std::async (std::launch::async, [resource] { return decode (resource); });
    }

    for (size_t i = 0; i < resources.size(); ++i)
    {
        // A future left default-constructed belongs to a picture the cache already held.
        if (! decoding[i].valid())
            continue;

        // get() blocks until this decode finishes; the others keep running meanwhile, so the waits
        // overlap.
        images[i] = decoding[i].get();
        offerToCache (resources[i], images[i]);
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

std::vector<juce::Range<int>> rowContent (const juce::Image& picture)
{
    if (! picture.isValid())
        return {};

    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);
    std::vector<juce::Range<int>> rows ((size_t) data.height);

    for (int y = 0; y < data.height; ++y)
    {
        int left = 0, right = data.width;

        // In a fully clear row, left walks all the way to right: a width of 8 gives the empty
        // range {8, 8}, and the second loop does nothing.
        while (left < right && alphaAt (data, left, y) == 0)
            ++left;

        while (right > left && alphaAt (data, right - 1, y) == 0)
            --right;

        rows[(size_t) y] = { left, right };
    }

    return rows;
}

juce::Rectangle<int> contentBounds (const juce::Image& picture)
{
    juce::Rectangle<int> bounds;
    int y = 0;

    for (const auto& columns : rowContent (picture))
    {
        if (! columns.isEmpty())
        {
            const juce::Rectangle<int> row (columns.getStart(), y, columns.getLength(), 1);
            // The first row with content seeds the bounds, and each later one widens them to cover
            // its span and its row.
            bounds = bounds.isEmpty() ? row : bounds.getUnion (row);
        }

        ++y;
    }

    return bounds;
}

juce::Image masked (const juce::Image& picture, const juce::Image& mask, juce::Point<int> pictureOffset)
{
    if (! picture.isValid() || ! mask.isValid())
        return {};

    // A new image: the result never shares pixels with the cache.
    juce::Image result (juce::Image::ARGB, mask.getWidth(), mask.getHeight(), true, juce::SoftwareImageType());

    {
        juce::Graphics g (result);
        // Clipping to the mask's alpha at offset zero keeps the picture's pixels only where the
        // mask is not fully transparent.
        g.reduceClipRegion (mask, {});
        g.drawImageAt (picture, pictureOffset.x, pictureOffset.y);
    }

    return result;
}

juce::Point<int> centredOrigin (const juce::Image& picture, juce::Rectangle<int> area) noexcept
{
    // For example, an area at x 10 and 100 wide with a picture 40 wide gives x 40; a picture wider
    // than the area gets an origin left of it.
    return { area.getX() + (area.getWidth() - picture.getWidth()) / 2,
             area.getY() + (area.getHeight() - picture.getHeight()) / 2 };
}
} // namespace pictures
