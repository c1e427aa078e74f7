/*
 * Keeps released software images in a list ordered oldest first and hands them back by exact
 * format and size. It tracks their bytes against capacityBytes, so the oldest are dropped to make
 * room.
 */
#include "source/editor/visualisers/FrameBuffers.h"

#include <algorithm>

size_t FrameBuffers::bytesOf (const juce::Image& image)
{
    // Counts width × height × pixel stride only, so any row padding is left out of the total.
    return (size_t) image.getWidth() * (size_t) image.getHeight() * (size_t) juce::Image::BitmapData (image, juce::Image::BitmapData::readOnly).pixelStride;
}

namespace
{
// Whether an image is of that format and size.
auto isOf (juce::Image::PixelFormat format, int width, int height)
{
    return [=] (const juce::Image& image) { return image.getFormat() == format && image.getWidth() == width && image.getHeight() == height; };
}
} // namespace

int FrameBuffers::countKept (juce::Image::PixelFormat format, int width, int height) const
{
    return (int) std::count_if (kept.begin(), kept.end(), isOf (format, width, height));
}

juce::Image FrameBuffers::take (juce::Image::PixelFormat format, int width, int height)
{
    const auto found = std::find_if (kept.begin(), kept.end(), isOf (format, width, height));

    // A miss is counted in made and yields a new image whose pixels are not cleared.
    if (found == kept.end())
    {
        ++made;
        return juce::Image (format, width, height, false, juce::SoftwareImageType());
    }

    auto image = std::move (*found);
    kept.erase (found);
    keptBytes -= bytesOf (image);
    return image;
}

void FrameBuffers::keep (juce::Image image)
{
    // Only a software image that nothing else holds: its pixels are the caller's to overwrite.
    if (! image.isValid() || image.getReferenceCount() != 1 || dynamic_cast<juce::SoftwareImageType*> (image.getPixelData()->createType().get()) == nullptr)
        return;

    const auto bytes = bytesOf (image);

    // An image larger than the whole capacity is dropped rather than emptying the list for it.
    if (bytes > capacityBytes)
        return;

    // Example: 1000 × 1000 ARGB images take 4,000,000 bytes each, so six fit under 25,165,824
    // bytes; keeping a seventh first drops the oldest.
    while (keptBytes + bytes > capacityBytes && ! kept.empty())
    {
        keptBytes -= bytesOf (kept.front());
        kept.erase (kept.begin());
    }

    keptBytes += bytes;
    kept.push_back (std::move (image));
}
