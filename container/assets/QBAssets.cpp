/*
 * Hands out the container's typefaces and decoded pictures from the compiled-in data, with each
 * typeface built from its font bytes on its first request.
 */
#include "container/assets/QBAssets.h"

#include "ContainerBinaryData.h"

namespace QBAssets
{
juce::Typeface::Ptr interMedium()
{
    // A function-local static is initialised once, even if first calls arrive concurrently, and
    // every later call returns the same reference-counted typeface.
    static const auto typeface = juce::Typeface::createSystemTypefaceFor (ContainerBinaryData::QBFontInterMedium_otf,
                                                                          (size_t) ContainerBinaryData::QBFontInterMedium_otfSize);
    return typeface;
}

juce::Typeface::Ptr interLight()
{
    static const auto typeface = juce::Typeface::createSystemTypefaceFor (ContainerBinaryData::QBFontInterLight_otf,
                                                                          (size_t) ContainerBinaryData::QBFontInterLight_otfSize);
    return typeface;
}

juce::Typeface::Ptr interLightItalic()
{
    static const auto typeface = juce::Typeface::createSystemTypefaceFor (ContainerBinaryData::QBFontInterLightItalic_otf,
                                                                          (size_t) ContainerBinaryData::QBFontInterLightItalic_otfSize);
    return typeface;
}

juce::Typeface::Ptr interBold()
{
    static const auto typeface = juce::Typeface::createSystemTypefaceFor (ContainerBinaryData::InterBold_ttf,
                                                                          (size_t) ContainerBinaryData::InterBold_ttfSize);
    return typeface;
}

juce::Image image (const char* data, int size)
{
    // The cache may return an image it already decoded from the same data; the conversion makes
    // the result ARGB whatever format the file decoded to.
    return juce::ImageCache::getFromMemory (data, size).convertedToFormat (juce::Image::ARGB);
}
} // namespace QBAssets
