/*
 * Draws blurred drop and inner shadows of paths and text. Each shape or text is keyed by its form
 * (moved to its own origin), font, area size, justification, stroke and device scale. renderKeyed
 * looks the key up first in the Shadow's own least-recently-used list, then in a ShadowStore
 * matched by parameters and inner flag. Only on a miss there does makeEntry rasterise the outline
 * into a single-channel mask at device resolution, widen it by the spread, and blur it with three
 * box passes sized to approximate a Gaussian. The mask is then drawn tinted with the shadow's
 * colour under the inverse scale.
 */
#include "source/editor/crt/CrtShadow.h"

#include "source/editor/ScaledPicture.h"

#include <algorithm>
#include <cmath>

namespace crt
{
namespace
{
// Three successive box filters approximate a Gaussian; boxWidthsForGaussian and blurReach both
// work with this count.
constexpr int boxCount = 3;

// Pixels at the side of a blurred shape that the three boxes reach.
int blurReach (const std::array<int, 3>& widths) noexcept
{
    // Each box of width w spreads a pixel w / 2 either way, so widths {3, 3, 5} reach 1 + 1 + 2 =
    // 4 pixels; widths of 1 throughout reach 0.
    int reach = 0;
    for (auto width : widths)
        reach += width / 2;
    return reach;
}

// One box filter of odd width (3 or more) over a line of `length` interleaved samples with `channels` each:
// out[i] = mean of in[i - half .. i + half], samples beyond the ends counting as zero. A running
// sum per channel, the channels innermost so that the compiler can run them side by side.
void boxPass (const float* in, float* out, int length, int channels, int width, std::vector<float>& sums)
{
    const int half = width / 2;
    const auto scale = 1.0f / (float) width;
    sums.assign ((size_t) channels, 0.0f);
    auto* sum = sums.data();

    // Preloads the first half samples, so that adding in[i + half] at i = 0 completes the window 0
    // .. half; the min guards a line shorter than half.
    for (int j = 0; j < std::min (half, length); ++j)
        for (int c = 0; c < channels; ++c)
            sum[c] += in[j * channels + c];

    // Example, width 3 over {3, 6, 9}: the sums 9, 18 and 15 give 3, 6 and 5, the last divided by
    // 3 though one of its samples lies past the end.
    for (int i = 0; i < length; ++i)
    {
        if (i + half < length)
        {
            const auto* entering = in + (i + half) * channels;
            for (int c = 0; c < channels; ++c)
                sum[c] += entering[c];
        }

        if (i - half - 1 >= 0)
        {
            const auto* leaving = in + (i - half - 1) * channels;
            for (int c = 0; c < channels; ++c)
                sum[c] -= leaving[c];
        }

        auto* result = out + i * channels;
        for (int c = 0; c < channels; ++c)
            result[c] = sum[c] * scale;
    }
}

// Runs the boxes over a line held in `a`; the result ends in `a`.
void blurLine (std::vector<float>& a, std::vector<float>& b, std::vector<float>& sums, int length, int channels,
               const std::array<int, 3>& widths)
{
    for (auto width : widths)
    {
        if (width <= 1)
            continue; // a box of one pixel changes nothing

        boxPass (a.data(), b.data(), length, channels, width, sums);
        // Swapping the vectors exchanges the buffers rather than copying them, so after any number
        // of passes the newest result is in a.
        std::swap (a, b);
    }
}

// Rounded to the nearest byte; the blur of bytes never leaves 0..255 but for rounding.
juce::uint8 toByte (float value) noexcept
{
    // Adding 0.5 before truncating rounds to nearest; the min catches a float sum that edges past
    // 255.
    return (juce::uint8) std::min (255, (int) (value + 0.5f));
}

void invert (juce::Image& mask)
{
    // Used on the single-channel mask, where each pixel is one byte.
    const juce::Image::BitmapData data (mask, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
        {
            auto* pixel = data.getPixelPointer (x, y);
            *pixel = (juce::uint8) (255 - *pixel);
        }
}

// mask × shade / 255, pixel by pixel (two single-channel images of one size).
void multiply (juce::Image& mask, const juce::Image& shade)
{
    const juce::Image::BitmapData target (mask, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData source (shade, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < target.height; ++y)
        for (int x = 0; x < target.width; ++x)
        {
            // Adding 127 rounds the division: 128 × 128 = 16384 gives (16384 + 127) / 255 = 64.
            auto* pixel = target.getPixelPointer (x, y);
            *pixel = (juce::uint8) ((*pixel * *source.getPixelPointer (x, y) + 127) / 255);
        }
}
} // namespace

std::array<int, 3> boxWidthsForGaussian (float sigma) noexcept
{
    const auto variance = sigma * sigma;
    // lower is the odd box width at or just under the ideal sqrt(12σ²/3 + 1). lowerCount then
    // splits the three boxes between lower and lower + 2 so that their combined variance comes
    // closest to σ². For σ = 2: sqrt(17) → 4 → 3, upper is 5, and lowerCount = round((48 − 27 − 36
    // − 9) / −16) = round(1.5) = 2, giving {3, 3, 5}.
    auto lower = (int) std::floor (std::sqrt (12.0f * variance / boxCount + 1.0f));

    if (lower % 2 == 0)
        --lower;

    // For σ = 0 this leaves lower at 1 and lowerCount at 3, so the widths {1, 1, 1} blur nothing.
    lower = std::max (lower, 1);
    const auto upper = lower + 2;
    const auto lowerCount = (int) std::lround ((12.0f * variance - (float) (boxCount * lower * lower)
                                                - (float) (4 * boxCount * lower) - (float) (3 * boxCount))
                                               / (-4.0f * (float) lower - 4.0f));

    std::array<int, 3> widths {};

    for (int i = 0; i < boxCount; ++i)
        widths[(size_t) i] = i < lowerCount ? lower : upper;

    return widths;
}

void blurImage (juce::Image& image, float radius)
{
    const auto widths = boxWidthsForGaussian (sigmaForRadius (radius));

    // An invalid image, or widths that reach no pixel, return with the image untouched.
    if (! image.isValid() || blurReach (widths) == 0)
        return;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    // pixelStride counts the bytes per pixel, so a single-channel mask blurs one channel and an
    // ARGB image four, each independently.
    const int channels = data.pixelStride;
    std::vector<float> a, b, sums;

    // Rows.
    a.resize ((size_t) (data.width * channels));
    b.resize (a.size());

    for (int y = 0; y < data.height; ++y)
    {
        auto* row = data.getLinePointer (y);
        // The bytes widen to floats here. Every row is blurred and written back before the columns
        // are, the two passes together making the blur two-dimensional.
        std::copy (row, row + data.width * channels, a.begin());
        blurLine (a, b, sums, data.width, channels, widths);
        std::transform (a.begin(), a.end(), row, toByte);
    }

    // Columns, a strip of neighbouring columns at a time, so that each step reads one run of
    // bytes from a row instead of one byte per row.
    constexpr int strip = 16;
    a.resize ((size_t) (data.height * strip * channels));
    b.resize (a.size());

    for (int x0 = 0; x0 < data.width; x0 += strip)
    {
        const int columns = std::min (strip, data.width - x0);
        // The strip's columns and channels interleave into one line of height samples with stride
        // channels each, so boxPass blurs all of them in one sweep; the last strip may be narrower
        // than 16.
        const int stride = columns * channels;

        for (int y = 0; y < data.height; ++y)
            std::copy (data.getPixelPointer (x0, y), data.getPixelPointer (x0, y) + stride, a.begin() + y * stride);

        blurLine (a, b, sums, data.height, stride, widths);

        for (int y = 0; y < data.height; ++y)
        {
            auto* run = data.getPixelPointer (x0, y);
            std::transform (a.begin() + y * stride, a.begin() + (y + 1) * stride, run, toByte);

            // Rounding must not leave a premultiplied colour above its alpha.
            if (image.getFormat() == juce::Image::ARGB)
                for (int i = 0; i < columns; ++i)
                {
                    auto* pixel = run + i * channels;
                    const auto alpha = pixel[juce::PixelARGB::indexA];
                    for (auto index : { juce::PixelARGB::indexR, juce::PixelARGB::indexG, juce::PixelARGB::indexB })
                        pixel[index] = std::min (pixel[index], alpha);
                }
        }
    }
}

juce::Path textOutline (const juce::Font& font, const juce::String& text,
                        juce::Rectangle<float> area, juce::Justification justification)
{
    juce::GlyphArrangement arrangement;
    // The line is laid out at the origin within the area's width, with text too wide cut short,
    // and justifyGlyphs then places it in the area. The area's position reaches the drawing only
    // as the shape origin passed to renderKeyed.
    arrangement.addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), false);
    arrangement.justifyGlyphs (0, arrangement.getNumGlyphs(), area.getX(), area.getY(),
                               area.getWidth(), area.getHeight(), justification);

    juce::Path outline;
    arrangement.createPath (outline);
    return outline;
}

//==================================================================================================

bool Shadow::Key::operator== (const Key& other) const
{
    // Scale is compared exactly, so each distinct device scale gets its own entry. A text key and
    // a path key never match, since only the text key has a font.
    return scale == other.scale
        && justification == other.justification
        && areaSize == other.areaSize
        && text == other.text
        && font == other.font
        && stroke == other.stroke
        && shape == other.shape;
}

Shadow::Shadow (ShadowParameters p, bool isInner)
    : parameters (p), inner (isInner)
{
    // Reserving cacheSize keeps push_back from reallocating, since renderKeyed erases an entry
    // before adding one at the limit.
    entries.reserve (cacheSize);
}

void Shadow::render (juce::Graphics& g, const juce::Path& shape)
{
    renderPath (g, shape, {});
}

void Shadow::render (juce::Graphics& g, const juce::Path& shape, const juce::PathStrokeType& stroke)
{
    renderPath (g, shape, stroke);
}

void Shadow::renderPath (juce::Graphics& g, const juce::Path& shape, std::optional<juce::PathStrokeType> stroke)
{
    if (shape.isEmpty())
        return;

    // Kept by its shape alone: the path moved to its own origin.
    const auto origin = shape.getBounds().getPosition();
    Key key;
    key.shape = shape;
    // Moving the path to its origin lets the same shape drawn at different positions share one
    // entry; the origin is added back when drawing.
    key.shape.applyTransform (juce::AffineTransform::translation (-origin));
    key.stroke = stroke;
    renderKeyed (g, std::move (key), origin, g.getInternalContext().getPhysicalPixelScaleFactor());
}

void Shadow::render (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                     juce::Justification justification)
{
    if (text.isEmpty())
        return;

    Key key;
    key.text = text;
    key.font = g.getCurrentFont();
    // Only the area's size is in the key, so the same text drawn elsewhere reuses its image.
    key.areaSize = { area.getWidth(), area.getHeight() };
    key.justification = justification.getFlags();
    renderKeyed (g, std::move (key), area.getPosition(), g.getInternalContext().getPhysicalPixelScaleFactor());
}

void Shadow::renderKeyed (juce::Graphics& g, Key key, juce::Point<float> shapeOrigin, float scale)
{
    // The negated test also rejects a NaN scale.
    if (! (scale > 0.0f))
        return;

    key.scale = scale;
    // useCounter orders uses for eviction: the entry with the smallest lastUse is the least
    // recently used.
    ++useCounter;

    auto entry = std::find_if (entries.begin(), entries.end(), [&] (const Entry& e) { return e.key == key; });

    if (entry == entries.end())
    {
        // At cacheSize entries the least recently used one is dropped before the new one is added,
        // so the list never grows past cacheSize.
        if (entries.size() >= cacheSize)
            entries.erase (std::min_element (entries.begin(), entries.end(),
                                              [] (const Entry& x, const Entry& y) { return x.lastUse < y.lastUse; }));

        // The store returns a copy of its entry and calls makeEntry only when it holds no match;
        // renderCount counts this Shadow's own misses.
        entries.push_back (store->get (parameters, inner, std::move (key), [this] (Key k) { return makeEntry (std::move (k)); }));
        ++renderCount;
        entry = entries.end() - 1;
    }

    // Overwrites the store's lastUse, which counts uses of the store rather than of this list.
    entry->lastUse = useCounter;

    // An empty outline leaves an invalid image; the entry stays cached, so the empty shape is not
    // rebuilt on each paint.
    if (! entry->image.isValid())
        return;

    // The inner shadow carries its offset inside the image; a drop shadow is simply moved.
    const auto offset = inner ? juce::Point<float>() : parameters.offset.toFloat();
    // entry.origin places the padded image relative to the shape's origin, in logical units.
    const auto topLeft = shapeOrigin + entry->origin + offset;

    // The image is at device resolution: drawn under the inverse scale it is copied, not
    // resampled, its position rounded to the nearest device pixel.
    const juce::Graphics::ScopedSaveState state (g);
    g.setColour (parameters.colour);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // With the third argument true, the single-channel image serves as an alpha mask filled with
    // the colour just set.
    g.drawImageTransformed (entry->image,
                            juce::AffineTransform::scale (exactInverse (scale)).translated (topLeft),
                            true);
}

juce::Path Shadow::outlineOf (const Key& key) const
{
    if (key.font.has_value())
        return textOutline (*key.font, key.text, { key.areaSize.x, key.areaSize.y },
                            juce::Justification (key.justification));

    if (key.stroke.has_value())
    {
        juce::Path outline;
        // Passing the scale as extra accuracy flattens curves more finely at higher device scales.
        key.stroke->createStrokedPath (outline, key.shape, {}, key.scale);
        return outline;
    }

    return key.shape;
}

int Shadow::paddingAt (float scale) const
{
    const auto offset = parameters.offset.toFloat() * scale;
    // The padding, in device pixels, leaves room for the blur's reach, the spread's stroke of
    // spread × scale on each side, an inner shadow's device offset, and 2 more.
    return blurReach (boxWidthsForGaussian (sigmaForRadius ((float) parameters.radius * scale)))
         + (int) std::ceil ((float) parameters.spread * scale)
         + (inner ? (int) std::ceil (std::max (std::abs (offset.x), std::abs (offset.y))) : 0)
         + 2;
}

float Shadow::getReach (float scale) const
{
    if (! (scale > 0.0f))
        return 0.0f;

    // One device pixel more for the bounds' rounding out; a drop shadow is moved by its offset.
    const auto moved = inner ? 0.0f : (float) std::max (std::abs (parameters.offset.x), std::abs (parameters.offset.y));
    // Converts the padding back to logical units: a pad of 10 at scale 2 with a drop offset of (3,
    // −4) reaches 11 / 2 + 4 = 9.5.
    return (float) (paddingAt (scale) + 1) / scale + moved;
}

Shadow::Entry Shadow::makeEntry (Key key) const
{
    Entry entry;
    const auto outline = outlineOf (key);
    const auto bounds = outline.getBounds();
    const auto s = key.scale;
    entry.key = std::move (key);

    if (bounds.isEmpty())
        return entry;

    // The radius and offset are scaled to device pixels here. The spread stays logical because its
    // stroke is drawn through toImage, which scales it.
    const auto deviceRadius = (float) parameters.radius * s;
    const auto spread = (float) parameters.spread;
    const auto offset = parameters.offset.toFloat() * s;
    const int pad = paddingAt (s);

    // The outline's bounds are logical; scaling, rounding outward and padding give the image's
    // device-pixel extent. Example: a left edge of 10.3 at scale 2 with a pad of 6 gives x0 = 20 −
    // 6 = 14.
    const int x0 = (int) std::floor (bounds.getX() * s) - pad;
    const int y0 = (int) std::floor (bounds.getY() * s) - pad;
    const int x1 = (int) std::ceil (bounds.getRight() * s) + pad;
    const int y1 = (int) std::ceil (bounds.getBottom() * s) + pad;
    // toImage maps logical coordinates into the image, whose top-left is device position (x0, y0).
    const auto toImage = juce::AffineTransform::scale (s).translated ((float) -x0, (float) -y0);

    auto drawShape = [&] (const juce::AffineTransform& transform, bool withSpread)
    {
        // Each call creates a new cleared mask, so the inner branch's two masks are independent.
        juce::Image mask (juce::Image::SingleChannel, x1 - x0, y1 - y0, true, juce::SoftwareImageType());
        juce::Graphics mg (mask);
        mg.setColour (juce::Colours::white);
        mg.fillPath (outline, transform);

        // Stroking the outline with twice the spread grows the shape by the spread on every side.
        if (withSpread && spread > 0.0f)
            mg.strokePath (outline, juce::PathStrokeType (2.0f * spread), transform);

        return mask;
    };

    if (! inner)
    {
        entry.image = drawShape (toImage, true);
        blurImage (entry.image, deviceRadius);
    }
    else
    {
        // What lies outside the (moved) shape, blurred into it, then kept only inside the shape.
        auto outside = drawShape (toImage.translated (offset), false);
        // Inverted, the moved mask is white outside the shape. The spread stroke then pushes that
        // outside region inward before blurring, so the shadow reaches further into the shape.
        invert (outside);

        if (spread > 0.0f)
        {
            juce::Graphics og (outside);
            og.setColour (juce::Colours::white);
            og.strokePath (outline, juce::PathStrokeType (2.0f * spread), toImage.translated (offset));
        }

        blurImage (outside, deviceRadius);
        entry.image = drawShape (toImage, false);
        // Multiplying by the unmoved shape keeps the blurred outside only where the shape is,
        // darkest near its edges.
        multiply (entry.image, outside);
    }

    // Stored in logical units, so that renderKeyed can add it to a logical shape origin.
    entry.origin = { (float) x0 / s, (float) y0 / s };
    return entry;
}
template <typename Make>
Shadow::Entry ShadowStore::get (const ShadowParameters& parameters, bool inner, Shadow::Key key, Make&& make)
{
    ++useCounter;
    auto found = std::find_if (stored.begin(), stored.end(), [&] (const Stored& s)
    {
        // A hit needs the same parameters and inner flag as well as the key, so Shadows that
        // differ in either never share an image.
        return s.inner == inner && s.parameters == parameters && s.entry.key == key;
    });

    if (found != stored.end())
    {
        found->entry.lastUse = useCounter;
        // Returns a copy; a juce::Image copy shares its pixel data, so the mask is not duplicated.
        return found->entry;
    }

    Stored made { parameters, inner, make (std::move (key)), 0 };
    ++renderCount;

    if (made.entry.image.isValid())
        made.bytes = (size_t) made.entry.image.getWidth() * (size_t) made.entry.image.getHeight();

    made.entry.lastUse = useCounter;
    auto result = made.entry;
    storedBytes += made.bytes;
    stored.push_back (std::move (made));

    // The newest is the most recently used, so it stays.
    while (stored.size() > 1 && (stored.size() > capacity || storedBytes > capacityBytes))
    {
        // Since useCounter only rises, the newest entry has the largest lastUse and min_element
        // never picks it.
        const auto oldest = std::min_element (stored.begin(), stored.end(),
                                              [] (const Stored& x, const Stored& y) { return x.entry.lastUse < y.entry.lastUse; });
        storedBytes -= oldest->bytes;
        stored.erase (oldest);
    }

    return result;
}
} // namespace crt
