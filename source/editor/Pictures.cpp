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

ScaledPicture::ScaledPicture (juce::Image pictureToDraw)
    : picture (std::move (pictureToDraw))
{
}

void ScaledPicture::draw (juce::Graphics& g, juce::Point<float> origin)
{
    if (! picture.isValid())
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto width = juce::roundToInt ((float) picture.getWidth() * scale);
    const auto height = juce::roundToInt ((float) picture.getHeight() * scale);

    if (juce::approximatelyEqual (scale, 1.0f) || width < 1 || height < 1)
    {
        g.drawImageAt (picture, juce::roundToInt (origin.x), juce::roundToInt (origin.y));
        return;
    }

    if (! juce::approximatelyEqual (scale, scaledFor))
    {
        scaled = picture.rescaled (width, height, juce::Graphics::mediumResamplingQuality);
        scaledFor = scale;
    }

    // Scaled back by the context, the copy lands on whole window pixels: low quality means no
    // interpolation, only the offset rounded.
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (scaled, juce::AffineTransform::scale ((float) picture.getWidth() / (float) width,
                                                                  (float) picture.getHeight() / (float) height)
                                        .translated (origin));
}
} // namespace pictures
