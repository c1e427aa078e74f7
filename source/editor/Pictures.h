#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The editor's pictures: decoded once through JUCE's image cache when their owner is built, and
// held as software images so that painting is a plain copy of pixels.
namespace pictures
{
// The software image of a compiled-in picture. Its pixels are shared with JUCE's image cache (a
// software conversion of a software image is the same image), so they must never be changed.
juce::Image load (const char* data, int size);

// A compiled-in picture, as the catalogue gives it.
struct Resource
{
    const char* data;
    int size;
};

// The software image of a compiled-in picture, decoded without JUCE's image cache: the cache starts
// its own timer when it is first filled, which belongs to the message thread, so worker threads
// decode with this and hand the result over with `offerToCache` there.
juce::Image decode (const Resource& resource);

// Puts a picture decoded by `decode` into JUCE's image cache under the key that `load` asks for,
// unless the cache holds that picture already. Message thread only.
void offerToCache (const Resource& resource, const juce::Image& image);

// Decodes the pictures that JUCE's image cache does not hold yet, several at once on worker
// threads, and hands them to the cache (on this thread) under the key that `load` asks it for, so
// that the `load` calls that follow only take them from there. Returns every picture, for the
// caller to hold as long as the cache should keep them. A picture that does not decode is left to
// `load`, which finds it invalid as before.
std::vector<juce::Image> preload (const std::vector<Resource>& resources);

// A picture decoded the first time it is asked for, then kept. The editor holds the pictures of
// every card but shows one card at a time: decoding only what is drawn keeps opening it cheap.
// Message thread only.
class DecodedOnUse
{
public:
    DecodedOnUse() = default;
    explicit DecodedOnUse (juce::Image alreadyDecoded) : image (std::move (alreadyDecoded)) {}
    explicit DecodedOnUse (std::function<juce::Image()> decodeFunction) : decode (std::move (decodeFunction)) {}

    const juce::Image& get() const
    {
        if (decode != nullptr)
        {
            image = decode();
            decode = nullptr;
        }

        return image;
    }

private:
    mutable std::function<juce::Image()> decode;
    mutable juce::Image image;
};

// A compiled-in picture, decoded as `load` does when it is first asked for.
DecodedOnUse onFirstUse (const char* data, int size);

// Every pixel's alpha multiplied by `amount`, on a private copy: nothing done here reaches the
// shared cache.
juce::Image faded (const juce::Image& picture, float amount);

// The alpha of one pixel, read straight from the picture's data (RGB pictures are opaque).
inline juce::uint8 alphaAt (const juce::Image::BitmapData& data, int x, int y) noexcept
{
    const auto* pixel = data.getPixelPointer (x, y);

    switch (data.pixelFormat)
    {
        case juce::Image::ARGB:          return pixel[juce::PixelARGB::indexA];
        case juce::Image::SingleChannel: return pixel[0];
        case juce::Image::RGB:
        case juce::Image::UnknownFormat:
        default:                         return 255;
    }
}

// The smallest rectangle that holds every pixel of the picture that is not fully transparent.
juce::Rectangle<int> contentBounds (const juce::Image& picture);

// For each row of the picture, the columns from its first to its last pixel that is not fully
// transparent (empty for a clear row).
std::vector<juce::Range<int>> rowContent (const juce::Image& picture);

// The picture as seen through a mask: a new image of the mask's size holding `picture` (its
// top-left corner at `pictureOffset` inside the mask) only where the mask's alpha lets it through.
// Masking once, when the owner is built, keeps painting a plain copy of pixels; clipping to an
// image's alpha at every paint, under the frame's scaling, costs far more. An invalid picture or
// mask gives an invalid image, which draws nothing.
juce::Image masked (const juce::Image& picture, const juce::Image& mask, juce::Point<int> pictureOffset);

// Where a picture drawn at its natural size, centred in `area`, puts its top-left corner.
juce::Point<int> centredOrigin (const juce::Image& picture, juce::Rectangle<int> area) noexcept;
} // namespace pictures
