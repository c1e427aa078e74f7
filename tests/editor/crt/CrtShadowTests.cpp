/*
 * Tests the crt shadows. A DropShadow or InnerShadow draws a blurred copy of a path or of text in
 * its colour. It keeps a few renders, keyed on the shape, stroke, text, font, area size and
 * transform scale but not on position, and drops the least recently used. Shadows with equal
 * parameters share renders through the process-wide ShadowStore. Other tests check where the glow
 * lands, that textOutline matches drawText, and the box-blur helpers. Render counts are read with
 * getRenderCount on each shadow and on the store.
 */
#include <gtest/gtest.h>

#include "source/editor/crt/CrtShadow.h"
#include "tests/support/EditorTesting.h"

#include <functional>

namespace
{
// Opaque green with no offset, so the glow sits centred on the shape; the store test changes the
// 10 to 11 to get parameters that must not share a render.
const crt::ShadowParameters glow { juce::Colour (0xff00ff00), 10, {}, 0 };

// Cleared on creation, so every pixel starts at alpha 0 and anything lit was drawn by the test;
// software-backed so pixels can be read back directly.
juce::Image canvas (int width = 200, int height = 200)
{
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

// Rounds to the nearest pixel, so callers can pass shape coordinates as floats.
int alphaAt (const juce::Image& image, float x, float y)
{
    return image.getPixelAt (juce::roundToInt (x), juce::roundToInt (y)).getAlpha();
}

juce::Path square (float x, float y, float size = 20.0f)
{
    juce::Path p;
    p.addRectangle (x, y, size, size);
    return p;
}

// The default monospaced font, so a label's glyphs depend only on the text and the height.
juce::Font testFont (float height)
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::plain);
}

// The smallest rectangle holding every pixel whose alpha exceeds the threshold.
juce::Rectangle<int> litBounds (const juce::Image& image, int threshold = 0)
{
    // Stays empty when no pixel passes the threshold, which callers assert against before
    // comparing edges.
    juce::Rectangle<int> bounds;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > threshold)
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                          : bounds.getUnion ({ x, y, 1, 1 });

    return bounds;
}

//==================================================================================================
// The cache: a shadow is drawn on every paint, but rendered and blurred only when what it depends
// on changes.

struct CacheCase
{
    // Used as the instantiated test's name.
    const char* name;
    // Called twice, then again after `second`, to show its render is still cached.
    std::function<void (crt::Shadow&, juce::Graphics&)> first;
    std::function<void (crt::Shadow&, juce::Graphics&)> second;
    // Whether `second` must miss the cache and render a new shadow.
    bool rendersAgain;
};

void fillSquare (crt::Shadow& s, juce::Graphics& g)   { s.render (g, square (50, 50)); }
void strokeSquare (crt::Shadow& s, juce::Graphics& g) { s.render (g, square (50, 50), juce::PathStrokeType (5.0f)); }
void drawLabel (crt::Shadow& s, juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height = 30.0f)
{
    g.setFont (testFont (height));
    s.render (g, text, area, juce::Justification::centred);
}

class ShadowCache : public ::testing::TestWithParam<CacheCase> {};
} // namespace

TEST_P (ShadowCache, RendersAgainOnlyWhenTheShapeTextFontSizeOrScaleChanges)
{
    const auto& param = GetParam();

    // A fresh drop and inner shadow for each case, held through the base class, so both counts
    // start at zero and both kinds follow the same caching rules.
    for (auto shadow : std::initializer_list<std::shared_ptr<crt::Shadow>> { std::make_shared<crt::DropShadow> (glow),
                                                                               std::make_shared<crt::InnerShadow> (glow) })
    {
        auto image = canvas();
        juce::Graphics g (image);

        param.first (*shadow, g);
        param.first (*shadow, g);
        EXPECT_EQ (shadow->getRenderCount(), 1) << "the same call twice renders once";

        param.second (*shadow, g);
        // Two renders if `second` differs in something the cache keys on; one if it only moved.
        EXPECT_EQ (shadow->getRenderCount(), param.rendersAgain ? 2 : 1);

        // Going back to `first` costs nothing, so the cache holds at least the two entries side by
        // side.
        param.first (*shadow, g);
        EXPECT_EQ (shadow->getRenderCount(), param.rendersAgain ? 2 : 1) << "the first shadow is still kept";
    }
}

// Position alone (a moved square, stroke or same-size text area) reuses a render; a new size, a
// new scale, fill versus stroke, stroke width, text, font height and area width each render anew.
INSTANTIATE_TEST_SUITE_P (
    Crt, ShadowCache,
    ::testing::Values (
        CacheCase { "a_moved_path_reuses_its_shadow", fillSquare, [] (auto& s, auto& g) { s.render (g, square (80, 30)); }, false },
        CacheCase { "a_changed_path_renders_anew", fillSquare, [] (auto& s, auto& g) { s.render (g, square (50, 50, 30)); }, true },
        CacheCase { "a_changed_scale_renders_anew", fillSquare, [] (auto& s, auto& g) { juce::Graphics::ScopedSaveState st (g); g.addTransform (juce::AffineTransform::scale (0.4f)); fillSquare (s, g); }, true },
        CacheCase { "a_stroke_of_the_path_is_another_shape", fillSquare, strokeSquare, true },
        CacheCase { "a_thicker_stroke_renders_anew", strokeSquare, [] (auto& s, auto& g) { s.render (g, square (50, 50), juce::PathStrokeType (6.0f)); }, true },
        CacheCase { "a_moved_stroke_reuses_its_shadow", strokeSquare, [] (auto& s, auto& g) { s.render (g, square (10, 90), juce::PathStrokeType (5.0f)); }, false },
        CacheCase { "a_moved_text_area_reuses_its_shadow", [] (auto& s, auto& g) { drawLabel (s, g, "42 %", { 10, 10, 120, 40 }); }, [] (auto& s, auto& g) { drawLabel (s, g, "42 %", { 30, 90, 120, 40 }); }, false },
        CacheCase { "a_changed_text_renders_anew", [] (auto& s, auto& g) { drawLabel (s, g, "42 %", { 10, 10, 120, 40 }); }, [] (auto& s, auto& g) { drawLabel (s, g, "43 %", { 10, 10, 120, 40 }); }, true },
        CacheCase { "a_changed_font_renders_anew", [] (auto& s, auto& g) { drawLabel (s, g, "42 %", { 10, 10, 120, 40 }); }, [] (auto& s, auto& g) { drawLabel (s, g, "42 %", { 10, 10, 120, 40 }, 31.0f); }, true },
        CacheCase { "a_resized_text_area_renders_anew", [] (auto& s, auto& g) { drawLabel (s, g, "42 %", { 10, 10, 120, 40 }); }, [] (auto& s, auto& g) { drawLabel (s, g, "42 %", { 10, 10, 60, 40 }); }, true }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (ShadowCache, KeepsAFixedNumberOfShadowsAndDropsTheLeastRecentlyUsed)
{
    crt::DropShadow shadow (glow);
    auto image = canvas();
    juce::Graphics g (image);

    // Squares of sizes 1 to cacheSize fill the cache exactly, one render each.
    for (int size = 1; size <= (int) crt::Shadow::cacheSize; ++size)
        shadow.render (g, square (10, 10, (float) size));

    // A hit, which also makes size 1 the most recent, so size 2 becomes the least recently used.
    shadow.render (g, square (10, 10, 1.0f)); // the oldest, used again
    EXPECT_EQ (shadow.getRenderCount(), (int) crt::Shadow::cacheSize);

    // A miss: the count rises to cacheSize + 1 and size 2 is evicted to make room.
    shadow.render (g, square (10, 10, 50.0f)); // one more: the least recently used (size 2) goes
    shadow.render (g, square (10, 10, 1.0f));
    EXPECT_EQ (shadow.getRenderCount(), (int) crt::Shadow::cacheSize + 1);
    // Size 2 was the one dropped, so it renders again (cacheSize + 2), while size 1 above was
    // still a hit.
    shadow.render (g, square (10, 10, 2.0f));
    EXPECT_EQ (shadow.getRenderCount(), (int) crt::Shadow::cacheSize + 2);
}

// Shadows of the same parameters share what they rendered (a second editor's glows are taken from
// the process's store, pixel for pixel the same); other parameters, or an inner shadow, render their
// own.
TEST (ShadowStore, AShadowOfTheSameParametersTakesAnotherOnesPictureAndNoOtherDoes)
{
    // The count may already include renders from earlier tests, so only the increase from
    // renderedBefore is checked.
    const juce::SharedResourcePointer<crt::ShadowStore> store;
    const auto renderedBefore = store->getRenderCount();

    // Each shadow is a temporary that is gone after drawing, so a second DropShadow cannot reuse
    // its own cache; any hit must come from the store.
    const auto drawn = [] (crt::Shadow&& shadow)
    {
        auto image = canvas();
        juce::Graphics g (image);
        fillSquare (shadow, g);
        return image;
    };

    const auto first = drawn (crt::DropShadow (glow));
    const auto second = drawn (crt::DropShadow (glow));
    // Two distinct DropShadow objects with equal parameters, yet one render between them.
    EXPECT_EQ (store->getRenderCount(), renderedBefore + 1);
    EXPECT_TRUE (editor_testing::samePixels (first, first.getBounds(), second, {}));

    // An inner shadow with the same parameters, then a drop shadow whose 10 became 11: two more
    // renders, three in all.
    drawn (crt::InnerShadow (glow));
    drawn (crt::DropShadow ({ juce::Colour (0xff00ff00), 11, {}, 0 }));
    EXPECT_EQ (store->getRenderCount(), renderedBefore + 3);
}

//==================================================================================================
// Where and how the shadows land.

TEST (CrtShadow, ADropShadowGlowsAroundTheShapeWhereItIsDrawnNowAndUnderTheTransform)
{
    // One shadow for all four placements: x 50 and 120 at scale 1 share a render, while scales 2
    // and 0.5 need their own.
    crt::DropShadow shadow (glow);

    // Worked case: scale 2, x 30 puts the square at device 60..100 by 100..140, with k = 8. Scale
    // 0.5, x 200 puts it at 100..110, inside the 400-pixel width.
    for (auto [scale, x] : { std::pair { 1.0f, 50.0f }, std::pair { 1.0f, 120.0f }, std::pair { 2.0f, 30.0f }, std::pair { 0.5f, 200.0f } })
    {
        SCOPED_TRACE ("scale " + std::to_string (scale) + ", x " + std::to_string (x));
        auto image = canvas (400, 200);
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            shadow.render (g, square (x, 50));
        }

        // The square (x .. x + 20, 50 .. 70) in device pixels, and pixels k outside each edge.
        const auto left = juce::roundToInt (x * scale), right = juce::roundToInt ((x + 20) * scale);
        const auto top = juce::roundToInt (50 * scale), bottom = juce::roundToInt (70 * scale);
        // With scale 2, x 30: middle (80, 120). right and bottom are exclusive, so `left - 1 - k`
        // (51) and `right + k` (108) both lie k + 1 pixels outside the square.
        const auto middleX = (left + right) / 2, middleY = (top + bottom) / 2;
        const auto k = juce::roundToInt (4 * scale);
        auto at = [&] (int px, int py) { return image.getPixelAt (px, py).getAlpha(); };

        EXPECT_GT (at (middleX, middleY), 200);
        EXPECT_GT (at (left - 1 - k, middleY), 30) << "glow to the left";
        EXPECT_EQ (at (left - 1 - k, middleY), at (right + k, middleY)) << "centred on the shape";
        EXPECT_EQ (at (middleX, top - 1 - k), at (middleX, bottom + k));
        // 25 units above the square's top edge at 50, scaled to device pixels.
        EXPECT_EQ (at (middleX, juce::roundToInt (25 * scale)), 0) << "faded out by two and a half radii";

        const auto colour = image.getPixelAt (middleX, middleY);
        // Green channel 255 with red 0 at the middle: the glow is the parameter colour, not a
        // blend.
        EXPECT_EQ (colour.getGreen(), 255) << "in the shadow's colour";
        EXPECT_EQ (colour.getRed(), 0);
    }
}

// The square covers 40..140 on both axes. Pixels just past its left edge (38) and bottom edge
// (145) must stay clear, while the inside gets darker toward the edges.
TEST (CrtShadow, AnInnerShadowDarkensTheShapeFromItsEdgesAndNothingOutsideIt)
{
    crt::InnerShadow shadow (glow);
    auto image = canvas();
    {
        juce::Graphics g (image);
        shadow.render (g, square (40, 40, 100));
    }

    EXPECT_EQ (alphaAt (image, 38, 90), 0) << "outside";
    EXPECT_EQ (alphaAt (image, 90, 145), 0) << "outside";
    EXPECT_GT (alphaAt (image, 41, 90), 80) << "at the edge";
    // Alpha must fall from one pixel inside the edge to eight pixels inside.
    EXPECT_GT (alphaAt (image, 41, 90), alphaAt (image, 48, 90));
    EXPECT_EQ (alphaAt (image, 90, 90), 0) << "the middle, three radii in";
}

// The shadows take a white colour and an offset of 10 to the right, on a square spanning 50..90.
TEST (CrtShadow, AnOffsetMovesADropShadowAndShiftsAnInnerShadowToTheOppositeEdge)
{
    const crt::ShadowParameters moved { juce::Colours::white, 4, { 10, 0 }, 0 };
    crt::DropShadow drop (moved);
    crt::InnerShadow inner (moved);
    auto dropImage = canvas(), innerImage = canvas();
    {
        juce::Graphics g (dropImage);
        drop.render (g, square (50, 50, 40));
    }
    {
        juce::Graphics g (innerImage);
        inner.render (g, square (50, 50, 40));
    }

    // Five pixels left of the square, which the right-shifted drop shadow no longer reaches.
    EXPECT_EQ (alphaAt (dropImage, 45, 70), 0);
    // Seven pixels right of the square's right edge: covered because the shadow moved right by 10.
    EXPECT_GT (alphaAt (dropImage, 97, 70), 100);
    EXPECT_GT (alphaAt (innerImage, 52, 70), alphaAt (innerImage, 88, 70)) << "light falls in from the left";
}

// Fills the outline from textOutline and compares its lit box with what drawText paints for the
// same font, text, area and justification. The second case is too long for its 150-pixel area and
// starts at a fractional x.
TEST (CrtShadow, ATextGlowFollowsExactlyTheTextThatIsDrawnTruncatedOrNot)
{
    const auto font = testFont (40.0f);

    for (auto [text, area] : { std::pair<juce::String, juce::Rectangle<float>> { "SPEED", { 20, 20, 300, 60 } },
                               std::pair<juce::String, juce::Rectangle<float>> { "A value text far too long", { 20.5f, 30, 150, 60 } } })
    {
        SCOPED_TRACE (text);
        auto drawn = canvas (360, 120), outlined = canvas (360, 120);
        {
            juce::Graphics g (drawn);
            g.setFont (font);
            g.setColour (juce::Colours::white);
            g.drawText (text, area, juce::Justification::centred, false);
        }
        {
            juce::Graphics g (outlined);
            g.setColour (juce::Colours::white);
            g.fillPath (crt::textOutline (font, text, area, juce::Justification::centred));
        }

        // A threshold of 64 ignores faint antialiased fringes, and each edge may differ by a
        // pixel.
        const auto drawnBounds = litBounds (drawn, 64), outlineBounds = litBounds (outlined, 64);
        ASSERT_FALSE (drawnBounds.isEmpty());
        EXPECT_LE (std::abs (drawnBounds.getX() - outlineBounds.getX()), 1);
        EXPECT_LE (std::abs (drawnBounds.getRight() - outlineBounds.getRight()), 1);
        EXPECT_LE (std::abs (drawnBounds.getY() - outlineBounds.getY()), 1);
        EXPECT_LE (std::abs (drawnBounds.getBottom() - outlineBounds.getBottom()), 1);
        // The long text must be cut to the area, not spill past it.
        EXPECT_LE ((float) outlineBounds.getWidth(), area.getWidth() + 1.0f);
    }
}

//==================================================================================================
// The blur itself.

TEST (CrtBlur, ThreeBoxesAddUpToTheGaussiansVariance)
{
    // A box of width w has variance (w² − 1) / 12, and the three passes' variances add. For
    // example, widths 3, 3 and 5 would give (8 + 8 + 24) / 12 ≈ 3.33, a spread of about 1.83,
    // inside the 25% tolerance for sigma 2.
    for (auto sigma : { 1.0f, 2.0f, 2.5f, 5.0f, 12.0f })
    {
        float variance = 0.0f;
        for (auto width : crt::boxWidthsForGaussian (sigma))
        {
            // Odd widths give each box a centre pixel, so the blur does not shift the image.
            EXPECT_EQ (width % 2, 1);
            variance += (float) (width * width - 1) / 12.0f;
        }
        EXPECT_NEAR (std::sqrt (variance), sigma, 0.25f * sigma) << "sigma " << sigma;
    }

    // A box of width 1 leaves every pixel as it was.
    for (auto width : crt::boxWidthsForGaussian (0.2f))
        EXPECT_EQ (width, 1) << "below a pixel nothing blurs";
}

// A 2 × 2 block at columns and rows 20..21, well inside the 41 × 41 image, blurred with 4.
TEST (CrtBlur, SpreadsADotEvenlyKeepsItsWeightAndKeepsColoursPremultiplied)
{
    juce::Image image (juce::Image::ARGB, 41, 41, true, juce::SoftwareImageType());
    image.setPixelAt (20, 20, juce::Colour (0xff40ff80));
    image.setPixelAt (21, 20, juce::Colour (0xff40ff80));
    image.setPixelAt (20, 21, juce::Colour (0xff40ff80));
    image.setPixelAt (21, 21, juce::Colour (0xff40ff80));

    crt::blurImage (image, 4.0f);

    int total = 0;
    // Reads the stored bytes, which for an ARGB image are premultiplied, so a colour channel above
    // alpha would show up here.
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
        {
            const auto* pixel = data.getPixelPointer (x, y);
            const auto alpha = pixel[juce::PixelARGB::indexA];
            total += alpha;
            EXPECT_LE (pixel[juce::PixelARGB::indexG], alpha);
        }

    // The total alpha of the four opaque pixels (4 × 255) must survive the blur, within 60.
    EXPECT_NEAR (total, 4 * 255, 60);
    // Columns 16 and 25 each lie four pixels outside the block (20..21), so equal alphas mean the
    // spread is symmetric.
    EXPECT_EQ (image.getPixelAt (16, 20).getAlpha(), image.getPixelAt (25, 20).getAlpha());
    EXPECT_EQ (image.getPixelAt (20, 16).getAlpha(), image.getPixelAt (20, 25).getAlpha());
    EXPECT_GT (image.getPixelAt (20, 20).getAlpha(), image.getPixelAt (17, 20).getAlpha());
    // The corner lies far beyond the blur's reach and stays clear.
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
}
