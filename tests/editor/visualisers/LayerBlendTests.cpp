#include <gtest/gtest.h>

#include "source/editor/visualisers/LayerBlend.h"
#include "tests/support/EditorTesting.h"

#include <vector>


// The animated card pictures lay their moving layer over an opaque frame themselves instead of
// letting JUCE draw it at every repaint: what they lay must be what JUCE would draw there.

namespace
{
// A mostly clear layer: thin rings and a dot, in translucent green, like the cards' own.
juce::Image ringLayer()
{
    juce::Image layer (juce::Image::ARGB, 120, 90, true, juce::SoftwareImageType());
    juce::Graphics g (layer);
    g.setColour (juce::Colour (0xc040e040));

    for (float r = 8.0f; r < 42.0f; r += 9.0f)
        g.drawEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre ({ 60.0f, 45.0f }), 1.5f);

    g.fillEllipse (55.0f, 40.0f, 10.0f, 10.0f);
    return layer;
}

juce::Image ground()
{
    juce::Image image (juce::Image::RGB, 200, 160, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff102010), 0.0f, 0.0f, juce::Colour (0xff305030), 200.0f, 160.0f, false));
    g.fillAll();
    return image;
}

struct Case
{
    const char* name;
    juce::AffineTransform transform;
    bool interpolate;
};

// Lays the layer moved by the transform over the opaque frame within `area`, row by row, as a card
// picture lays its moving layer.
void lay (juce::Image& frame, juce::Rectangle<int> area, const juce::Image& layer, const juce::AffineTransform& transform, bool interpolate)
{
    const layers::TransformedSource source (layer, layer.getBounds(), transform, interpolate);
    area = area.getIntersection (frame.getBounds()).getIntersection (source.getReach());
    std::vector<juce::PixelARGB> row ((size_t) std::max (0, area.getWidth()));
    const juce::Image::BitmapData data (frame, juce::Image::BitmapData::readWrite);

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        auto* pixels = reinterpret_cast<juce::PixelRGB*> (data.getLinePointer (y)) + area.getX();

        for (size_t x = 0; x < row.size(); ++x)
            row[x].set (pixels[x]);

        source.layRow (y, area.getX(), area.getRight(), row.data());

        for (size_t x = 0; x < row.size(); ++x)
            pixels[x].set (row[x]);
    }
}
} // namespace

TEST (LayerBlend, ALayerBlendedOverAFrameIsWhatJuceDrawsThereWithinRounding)
{
    const Case cases[] {
        { "turned, interpolated", juce::AffineTransform::rotation (0.37f, 60.0f, 45.0f).translated (37.3f, 31.6f), true },
        { "turned far, interpolated", juce::AffineTransform::rotation (4.1f, 60.0f, 45.0f).translated (40.0f, 30.0f), true },
        { "scaled down between pixels, interpolated", juce::AffineTransform::scale (0.4f).translated (20.7f, 10.3f), true },
        { "sheared, nearest pixel", juce::AffineTransform (1.0f, 0.31f, -14.0f, 0.0f, 1.0f, 0.0f).translated (30.4f, 20.0f), false },
        { "moved between pixels, nearest pixel", juce::AffineTransform::translation (50.6f, 12.2f), false },
        { "moved by whole pixels, interpolated", juce::AffineTransform::translation (50.0f, 12.0f), true },
    };

    const auto layer = ringLayer();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto expected = ground();
        {
            juce::Graphics g (expected);
            g.setImageResamplingQuality (c.interpolate ? juce::Graphics::mediumResamplingQuality : juce::Graphics::lowResamplingQuality);
            g.drawImageTransformed (layer, c.transform);
        }

        auto blended = ground();
        lay (blended, blended.getBounds(), layer, c.transform, c.interpolate);

        // JUCE steps along each row from where its fill starts; the frame steps from the row's start.
        EXPECT_LE (editor_testing::largestChannelDifference (blended, expected), 2);

        // The baseline kernels lay the very bits that the wide ones (where the processor has them) lay.
        const bool wide = layers::wideKernelsInUse();
        layers::allowWideKernels (false);
        auto baseline = ground();
        lay (baseline, baseline.getBounds(), layer, c.transform, c.interpolate);
        layers::allowWideKernels (wide);
        EXPECT_EQ (editor_testing::largestChannelDifference (blended, baseline), 0) << (wide ? "AVX2 against baseline" : "baseline only");
    }
}

TEST (LayerBlend, NothingOutsideTheAreaOrUnderClearPixelsChanges)
{
    auto blended = ground();
    const auto before = blended.createCopy();
    const auto layer = ringLayer();
    const juce::Rectangle<int> area (40, 30, 50, 40);

    lay (blended, area, layer, juce::AffineTransform::rotation (1.0f, 60.0f, 45.0f).translated (40.0f, 30.0f), true);
    lay (blended, blended.getBounds(), juce::Image (juce::Image::ARGB, 30, 30, true, juce::SoftwareImageType()),
         juce::AffineTransform::rotation (0.5f).translated (100.0f, 80.0f), true);

    bool changedInside = false;

    for (int y = 0; y < blended.getHeight(); ++y)
        for (int x = 0; x < blended.getWidth(); ++x)
        {
            const bool same = blended.getPixelAt (x, y) == before.getPixelAt (x, y);

            if (! area.contains (x, y))
                ASSERT_TRUE (same) << x << ", " << y;
            else
                changedInside |= ! same;
        }

    EXPECT_TRUE (changedInside);
}

// A frame repaints only the bytes of a row between the first and the last that changed.
TEST (LayerBlend, TheDifferingBytesOfTwoRowsRunFromTheFirstToTheLastThatDiffer)
{
    struct Case
    {
        size_t length;
        std::vector<size_t> changed;
        juce::Range<size_t> expected;
    };

    const Case cases[] {
        { 0, {}, { 0, 0 } },
        { 5, {}, { 5, 5 } },
        { 48, {}, { 48, 48 } },
        { 48, { 0 }, { 0, 1 } },
        { 48, { 47 }, { 47, 48 } },
        { 47, { 3, 44 }, { 3, 45 } },
        { 61, { 8, 15 }, { 8, 16 } },
        { 61, { 30 }, { 30, 31 } },
        { 7, { 6 }, { 6, 7 } },
    };

    for (const auto& c : cases)
    {
        std::vector<juce::uint8> a (c.length + 1, 0x5a), b (c.length + 1, 0x5a);
        b[c.length] = 0; // past the end: never looked at

        for (auto i : c.changed)
            b[i] ^= 0x10;

        const auto found = layers::differingBytes (a.data(), b.data(), c.length);
        EXPECT_EQ (found.getStart(), c.expected.getStart()) << c.length;
        EXPECT_EQ (found.getEnd(), c.expected.getEnd()) << c.length;
    }
}
