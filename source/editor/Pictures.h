#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's pictures: decoded once through JUCE's image cache when their owner is built, and
// held as software images so that painting is a plain copy of pixels.
namespace pictures
{
// The software image of a compiled-in picture. Its pixels are shared with JUCE's image cache (a
// software conversion of a software image is the same image), so they must never be changed.
juce::Image load (const char* data, int size);

// Every pixel's alpha multiplied by `amount`, on a private copy: nothing done here reaches the
// shared cache.
juce::Image faded (const juce::Image& picture, float amount);

// The picture as seen through a mask: a new image of the mask's size holding `picture` (its
// top-left corner at `pictureOffset` inside the mask) only where the mask's alpha lets it through.
// Masking once, when the owner is built, keeps painting a plain copy of pixels; clipping to an
// image's alpha at every paint, under the frame's scaling, costs far more. An invalid picture or
// mask gives an invalid image, which draws nothing.
juce::Image masked (const juce::Image& picture, const juce::Image& mask, juce::Point<int> pictureOffset);

// Where a picture drawn at its natural size, centred in `area`, puts its top-left corner.
juce::Point<int> centredOrigin (const juce::Image& picture, juce::Rectangle<int> area) noexcept;

// A large picture that the frame draws scaled down. Scaling it at every paint, with interpolation
// for each window pixel, is most of the cost of a repaint; instead it is scaled once for the scale
// in use (again when the window's scale changes) and then copied pixel for pixel, its position
// rounded to whole window pixels. At the design scale it is drawn as it is.
class ScaledPicture
{
public:
    explicit ScaledPicture (juce::Image picture);

    // Draws the picture at its natural size (in the context's units) with its top-left at `origin`.
    void draw (juce::Graphics& g, juce::Point<float> origin);

    const juce::Image& getPicture() const noexcept  { return picture; }

private:
    juce::Image picture;
    juce::Image scaled;
    float scaledFor = 0.0f;
};
} // namespace pictures
