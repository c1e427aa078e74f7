#pragma once

#include "source/editor/Pictures.h"

#include <juce_graphics/juce_graphics.h>

// A picture drawn stretched into a rectangle, kept resampled at the device resolution of the
// context it is drawn into. The editor is scaled as a whole, so every picture would otherwise be
// resampled on every repaint; this resamples it once per scale, size and part (in high quality)
// and then only copies pixels, snapped to whole device pixels; the resampled copy is shared with
// the other editors of the process (ScaledPictureCache). It draws nothing for an invalid
// picture. A picture given to be decoded on first use is decoded at its first draw (or question).
class ScaledPicture
{
public:
    ScaledPicture() = default;
    explicit ScaledPicture (juce::Image picture);
    explicit ScaledPicture (pictures::DecodedOnUse picture);

    // The whole picture, stretched into `area`.
    void draw (juce::Graphics& g, juce::Rectangle<float> area);

    // The same, moved afterwards by a transform in the area's coordinates (a shear or a turn),
    // sampled with the given quality (the nearest device pixel unless said otherwise).
    void draw (juce::Graphics& g, juce::Rectangle<float> area, const juce::AffineTransform& then,
               juce::Graphics::ResamplingQuality quality = juce::Graphics::lowResamplingQuality);

    // A part of the picture (in its pixels), stretched into `area`.
    void drawPart (juce::Graphics& g, juce::Rectangle<int> part, juce::Rectangle<float> area);

    // Reduces the clip region to the alpha of the rows of the picture stretched into `area` that
    // fall in `rows` (in the area's coordinates, rounded to whole rows of its resampled copy):
    // bands that meet at a value share the picture's rows between them, each row in one band,
    // and nothing outside them is drawn. The context's resampling quality is left at JUCE's
    // default (medium) afterwards.
    void clipTo (juce::Graphics& g, juce::Rectangle<float> area, juce::Range<float> rows);

    bool isValid() const { return picture.get().isValid(); }

    // The picture's own size, at (0, 0).
    juce::Rectangle<float> getBounds() const { return picture.get().getBounds().toFloat(); }

    // The picture itself, at its own size.
    const juce::Image& getPicture() const { return picture.get(); }

    // The whole picture resampled for `area` at `scale` device pixels per unit, and the transform
    // that puts it there (in the area's coordinates); null when there is nothing to draw.
    const juce::Image* atScale (float scale, juce::Rectangle<float> area, juce::AffineTransform& placement);

    // How many times the picture was resampled (once per new scale, size or part).
    int getResampleCount() const noexcept { return resampleCount; }

private:
    void render (juce::Graphics& g, juce::Rectangle<int> part, juce::Rectangle<float> area, const juce::AffineTransform& then,
                 juce::Graphics::ResamplingQuality quality);

    // The rows of the resampled copy, stretched into `area`, that reach into `span` (in the area's
    // coordinates), with one more on each side.
    juce::Range<int> rowsUnder (juce::Range<float> span, juce::Rectangle<float> area) const;

    // The picture's part at `s` device pixels per unit for `area`, and the transform that puts it
    // there; false when there is nothing to draw.
    bool prepare (float s, juce::Rectangle<int> part, juce::Rectangle<float> area, juce::AffineTransform& placement);

    pictures::DecodedOnUse picture;
    juce::Image scaled;
    float scale = 0.0f;
    juce::Rectangle<int> scaledPart;
    int resampleCount = 0;
};

// The inverse of a scale factor whose product with it is exactly 1 where one exists, so that a
// device-resolution image drawn under scale(inverse) inside a context scaled by `scale` is
// copied, not resampled.
float exactInverse (float scale) noexcept;
