#include <gtest/gtest.h>

#include "source/editor/ScaledPicture.h"
#include "source/editor/ScaledPictureCache.h"

namespace
{
// A picture with detail at every pixel: a diagonal gradient with a hard-edged square.
juce::Image testPicture()
{
    juce::Image picture (juce::Image::ARGB, 200, 100, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    g.setGradientFill ({ juce::Colours::red, 0, 0, juce::Colours::blue, 200, 100, false });
    g.fillAll();
    g.setColour (juce::Colours::white);
    g.fillRect (60, 20, 40, 40);
    return picture;
}

juce::Image render (float scale, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, 300, 200, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    draw (g);
    return image;
}

int largestDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int largest = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    return largest;
}
} // namespace

TEST (ScaledPicture, DrawsWhatAStretchedPictureDrawsAtTheDevicesResolution)
{
    const auto picture = testPicture();
    ScaledPicture scaled (picture);
    const juce::Rectangle<float> area (20, 10, 400, 200);

    for (auto scale : { 0.4f, 0.5f, 1.0f / 3.0f })
    {
        const auto direct = render (scale, [&] (auto& g) { g.drawImage (picture, area); });
        const auto cached = render (scale, [&] (auto& g) { scaled.draw (g, area); });

        // Inside the area, away from its edges and the square's (which may move by up to half a
        // device pixel, the cached copy being placed on whole pixels).
        const auto inside = (area * scale).reduced (2.0f).getSmallestIntegerContainer();
        const auto gradient = inside.withRight ((int) ((area.getX() + 110.0f) * scale));
        EXPECT_LE (largestDifference (direct, cached, gradient), 8) << "scale " << scale;
        const auto square = (juce::Rectangle<float> (140, 50, 60, 60) + area.getPosition()) * scale;
        EXPECT_EQ (cached.getPixelAt ((int) square.getCentreX(), (int) square.getCentreY()).getARGB(), 0xffffffff);
        EXPECT_EQ (cached.getPixelAt (inside.getCentreX(), inside.getY()).getAlpha(), 255);
        EXPECT_EQ (cached.getPixelAt (2, 2).getAlpha(), 0) << "nothing outside the area";
    }
}

TEST (ScaledPicture, ResamplesOncePerScaleSizeAndPartAndOnlyCopiesOtherwise)
{
    ScaledPicture scaled (testPicture());
    const juce::Rectangle<float> area (0, 0, 400, 200);

    render (0.4f, [&] (auto& g) { scaled.draw (g, area); scaled.draw (g, area + juce::Point<float> (30, 7)); });
    EXPECT_EQ (scaled.getResampleCount(), 1) << "a move reuses it";

    render (0.4f, [&] (auto& g) { scaled.draw (g, area, juce::AffineTransform::shear (0.2f, 0.0f)); });
    EXPECT_EQ (scaled.getResampleCount(), 1) << "a transform afterwards reuses it";

    render (0.5f, [&] (auto& g) { scaled.draw (g, area); });
    EXPECT_EQ (scaled.getResampleCount(), 2) << "a new scale resamples";

    render (0.5f, [&] (auto& g) { scaled.draw (g, area.withWidth (300)); });
    EXPECT_EQ (scaled.getResampleCount(), 3) << "a new size resamples";

    render (0.5f, [&] (auto& g) { scaled.drawPart (g, { 100, 50, 100, 50 }, area.withWidth (300)); });
    EXPECT_EQ (scaled.getResampleCount(), 4) << "a new part resamples";
}

TEST (ScaledPicture, APartIsTheBottomRightOfThePictureStretched)
{
    ScaledPicture scaled (testPicture());
    const auto image = render (1.0f, [&] (auto& g) { scaled.drawPart (g, { 100, 50, 100, 50 }, { 0, 0, 200, 100 }); });

    // The part holds no white square; its corners are the gradient's purple and blue.
    for (int y = 5; y < 95; y += 10)
        for (int x = 5; x < 195; x += 10)
            EXPECT_NE (image.getPixelAt (x, y).getARGB(), 0xffffffff);

    EXPECT_GT (image.getPixelAt (195, 95).getBlue(), 200);
}

// The screen clips to its glass in bands of rows, so that the rows with many edges have a clip of
// their own: bands that meet share the picture's rows, and what is drawn through them is what is
// drawn through the whole picture, at any scale and position between device pixels.
TEST (ScaledPicture, ClipsInBandsOfRowsThatTogetherClipAsTheWholePicture)
{
    // A mask with soft, busy edges along its top and bottom, as the glass has.
    juce::Image mask (juce::Image::ARGB, 200, 100, true, juce::SoftwareImageType());
    {
        juce::Graphics g (mask);
        g.setColour (juce::Colours::white);
        g.fillEllipse (mask.getBounds().toFloat().reduced (3.0f, 1.5f));
    }

    ScaledPicture glass (mask);
    const juce::Rectangle<float> area (7, 5, 200, 100);
    const auto paint = [] (juce::Graphics& g) { g.setGradientFill ({ juce::Colours::red, 0, 0, juce::Colours::cyan, 300, 200, false }); g.fillAll(); };

    for (auto scale : { 1.0f, 0.667f, 0.4f, 0.25f })
    {
        const auto whole = render (scale, [&] (auto& g)
        {
            glass.clipTo (g, area, area.getVerticalRange());
            paint (g);
        });

        const auto banded = render (scale, [&] (auto& g)
        {
            for (auto band : { juce::Range<float> (5.0f, 21.5f), juce::Range<float> (21.5f, 88.0f), juce::Range<float> (88.0f, 105.0f) })
            {
                const juce::Graphics::ScopedSaveState state (g);
                glass.clipTo (g, area, band);
                paint (g);
            }
        });

        EXPECT_EQ (largestDifference (whole, banded, whole.getBounds()), 0) << "scale " << scale;
    }
}

// Under a clip only the picture's rows beneath it are copied: what shows there is what the whole
// picture shows, and nothing is drawn outside it, at any scale and position between device pixels.
TEST (ScaledPicture, UnderAClipItDrawsThereWhatTheWholePictureDraws)
{
    ScaledPicture picture (testPicture());

    for (auto scale : { 1.0f, 0.667f, 0.4f, 0.25f })
        for (auto area : { juce::Rectangle<float> (7.3f, 5.6f, 230, 120), juce::Rectangle<float> (-20.5f, -31.25f, 300, 260) })
            for (auto clip : { juce::Rectangle<int> (0, 40, 300, 17), juce::Rectangle<int> (30, 0, 80, 9), juce::Rectangle<int> (0, 118, 300, 80) })
            {
                const auto whole = render (scale, [&] (auto& g) { picture.draw (g, area); });
                const auto clipped = render (scale, [&] (auto& g)
                {
                    g.reduceClipRegion (clip);
                    picture.draw (g, area);
                });

                const auto shown = clip.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();
                EXPECT_EQ (largestDifference (whole, clipped, shown), 0) << "scale " << scale << ", clip " << clip.toString();

                const auto outside = largestDifference (clipped, juce::Image (juce::Image::ARGB, 300, 200, true), clipped.getBounds().withTop (shown.getBottom() + 1));
                EXPECT_EQ (outside, 0) << "scale " << scale << ", clip " << clip.toString();
            }
}

TEST (ScaledPicture, TheExactInverseUndoesTheScaleInFloat)
{
    for (auto scale : { 0.4f, 0.3f, 0.7f, 1.0f / 3.0f, 0.43333f, 0.55f, 1.5f, 2.0f })
        EXPECT_EQ (scale * exactInverse (scale), 1.0f) << scale;
}

// Editors share their resampled pictures: a second editor at the same scale copies the first one's
// (the same pixels, not made again), a new size replaces it, and a picture that nobody else holds
// any more is let go.
TEST (ScaledPictureCache, SharesACopyPerPictureAndSizeAndKeepsItOnlyWhileThePictureLives)
{
    ScaledPictureCache cache;
    const auto picture = testPicture();
    const auto whole = picture.getBounds();

    const auto first = cache.get (picture, whole, 80, 40);
    EXPECT_EQ (first.getWidth(), 80);
    EXPECT_EQ (cache.get (picture, whole, 80, 40), first) << "the same size is the same copy";
    EXPECT_NE (cache.get (picture, { 100, 0, 100, 100 }, 80, 40), first) << "another part is another copy";

    const auto larger = cache.get (picture, whole, 120, 60);
    EXPECT_EQ (larger.getWidth(), 120);
    EXPECT_NE (cache.get (picture, whole, 80, 40), first) << "the new size replaced the old copy";

    // A private picture (an editor's faded copy) goes once its holder lets go of it.
    juce::Image copy = testPicture();
    const auto scaledCopy = cache.get (copy, whole, 80, 40);
    const auto copiesHeld = scaledCopy.getReferenceCount();
    copy = {};
    cache.get (picture, whole, 60, 30);
    EXPECT_LT (scaledCopy.getReferenceCount(), copiesHeld) << "the cache let go of the copy's resampled picture";
}

// A picture drawn in a part that moves (Canyon's zoom follows the wheel) leaves one resampled copy,
// not one for every part it was drawn in: turning the wheel through its range kept hundreds of
// megabytes.
TEST (ScaledPictureCache, KeepsOneCopyOfAPictureWhateverPartsItIsDrawnIn)
{
    ScaledPictureCache cache;
    const auto picture = testPicture();

    for (int step = 1; step <= 20; ++step)
    {
        const auto before = cache.get (picture, { step, step, 100, 50 }, 80, 40);
        const auto after = cache.get (picture, { step + 1, step + 1, 100, 50 }, 80, 40);
        EXPECT_NE (after, before);
        EXPECT_EQ (before.getReferenceCount(), 1) << "the copy of part " << step << " is still kept";
    }
}
