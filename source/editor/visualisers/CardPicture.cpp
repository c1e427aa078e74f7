#include "source/editor/visualisers/CardPicture.h"

#include "source/editor/ScaledPicture.h"
#include "source/editor/visualisers/LayerBlend.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// The affine map from a component's coordinates into another's, read off three points (JUCE maps
// points through every transform and position on the way).
juce::AffineTransform mapping (const juce::Component& from, const juce::Component& to)
{
    const auto origin = to.getLocalPoint (&from, juce::Point<float> (0.0f, 0.0f));
    const auto xAxis = to.getLocalPoint (&from, juce::Point<float> (1.0f, 0.0f)) - origin;
    const auto yAxis = to.getLocalPoint (&from, juce::Point<float> (0.0f, 1.0f)) - origin;
    return { xAxis.x, yAxis.x, origin.x, xAxis.y, yAxis.y, origin.y };
}

// Rows of changed pixels are gathered into bands of at most this many rows, close to the shape of
// what changed. The window repaints every rectangle on its own, and JUCE's cost for each grows with
// the pictures drawn over it (their outlines are clipped to every rectangle), so neighbouring bands
// are then merged, first those whose merging adds the fewest pixels: while there are more than a
// few, or while a merge adds fewer pixels than a rectangle costs.
constexpr int bandRows = 16;
constexpr int mostRectangles = 6;
constexpr int pixelsPerRectangle = 2048;

// Collects the changed columns of consecutive rows into bands.
class ChangedBands
{
public:
    void add (int y, juce::Range<int> columns)
    {
        const juce::Rectangle<int> row (columns.getStart(), y, columns.getLength(), 1);

        if (bands.empty() || y != bands.back().getBottom() || bands.back().getHeight() >= bandRows)
            bands.push_back (row);
        else
            bands.back() = bands.back().getUnion (row);
    }

    juce::RectangleList<int> take()
    {
        auto area = [] (juce::Rectangle<int> r) { return (juce::int64) r.getWidth() * r.getHeight(); };
        auto added = [&] (size_t i) { return area (bands[i].getUnion (bands[i + 1])) - area (bands[i]) - area (bands[i + 1]); };

        while (bands.size() > 1)
        {
            size_t cheapest = 0;

            for (size_t i = 1; i + 1 < bands.size(); ++i)
                if (added (i) < added (cheapest))
                    cheapest = i;

            if (bands.size() <= (size_t) mostRectangles && added (cheapest) >= pixelsPerRectangle)
                break;

            bands[cheapest] = bands[cheapest].getUnion (bands[cheapest + 1]);
            bands.erase (bands.begin() + (std::ptrdiff_t) cheapest + 1);
        }

        juce::RectangleList<int> result;

        for (const auto& band : bands)
            result.addWithoutMerging (band);

        bands.clear();
        return result;
    }

private:
    std::vector<juce::Rectangle<int>> bands; // in the order of their rows, not overlapping
};
} // namespace

CardPicture::CardPicture()
{
    setOpaque (true);
}

FramePlacement CardPicture::placementAt (float scale) const
{
    auto* top = getTopLevelComponent();
    const auto origin = top->getLocalPoint (this, juce::Point<float>());

    // Where the picture's origin falls between device pixels (the top-level component sits on
    // whole pixels): the backdrop is rendered with that offset so that its pixels are the device's.
    const auto toTop = mapping (*this, *top);
    const auto unitsPerTopUnit = std::sqrt (std::abs (toTop.getDeterminant()));
    const auto deviceOrigin = origin * (unitsPerTopUnit > 0.0f ? scale / unitsPerTopUnit : scale);

    FramePlacement result;
    result.scale = scale;
    result.offset = { deviceOrigin.x - std::floor (deviceOrigin.x), deviceOrigin.y - std::floor (deviceOrigin.y) };

    if (! getLocalBounds().isEmpty())
        result.frame = frameFor ({ getWidth(), getHeight() }, scale);

    return result;
}

juce::Rectangle<int> CardPicture::frameFor (juce::Point<int> size, float scale) noexcept
{
    return { juce::roundToInt ((float) size.x * scale) + 1, juce::roundToInt ((float) size.y * scale) + 1 };
}

std::vector<juce::Image> CardPicture::makeFrameBuffers (juce::Rectangle<int> frame)
{
    std::vector<juce::Image> made;

    if (frame.isEmpty())
        return made;

    // Cleared, so that every page is touched here rather than at the first frame.
    for (auto format : { juce::Image::RGB, juce::Image::RGB, juce::Image::RGB, juce::Image::ARGB, juce::Image::ARGB })
        made.emplace_back (format, frame.getWidth(), frame.getHeight(), true, juce::SoftwareImageType());

    return made;
}

CardPicture::~CardPicture()
{
    releaseBuffers();
}

void CardPicture::setOverlay (std::function<void (juce::Graphics&)> paintInParent)
{
    paintOverlay = std::move (paintInParent);
    releaseBuffers();
}

bool CardPicture::takeOverlayPainted() noexcept
{
    parentPaints = false;
    return std::exchange (overlayPainted, false);
}

void CardPicture::paint (juce::Graphics& g)
{
    const bool parentPaintsTheOverlay = parentPaints;
    const auto here = placementAt (g.getInternalContext().getPhysicalPixelScaleFactor());

    if (here != placement || ! backdrop.isValid())
        renderBackdrop (here);

    if (frameStale)
        layFrame();

    overlayPainted = litFrame.isValid() && ! parentPaintsTheOverlay;

    if (litFrame.isValid() && parentPaintsTheOverlay && unlitStale)
        layUnlitFrame();

    if (const auto& shown = overlayPainted ? litFrame : frame.isValid() ? frame : backdrop; shown.isValid())
    {
        const auto inverse = exactInverse (placement.scale);
        const juce::Graphics::ScopedSaveState state (g);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (shown, juce::AffineTransform::scale (inverse).translated (-placement.offset * inverse));
    }

    paintMoving (g);
}

void CardPicture::frameChanged()
{
    frameStale = true;

    if (! isVisible())
        return;

    // Before the first paint: where the window would show it.
    if (! backdrop.isValid())
        renderBackdrop (placementAt (juce::Component::getApproximateScaleFactorForComponent (this)));

    const auto changed = layFrame();
    const auto toLocal = placement.fromComponent().inverted();

    for (const auto& area : changed)
        repaint (area.toFloat().transformedBy (toLocal).getSmallestIntegerContainer().getIntersection (getLocalBounds()));
}

juce::RectangleList<int> CardPicture::layFrame()
{
    frameStale = false;

    if (! frame.isValid())
        return {};

    const auto* layer = getMovingLayer (placement);
    const auto frameRows = juce::Range<int> (0, frame.getHeight());
    const auto frameColumns = juce::Range<int> (0, frame.getWidth());
    const auto layerRows = layer != nullptr ? layer->getRows().getIntersectionWith (frameRows) : juce::Range<int>();
    const auto rows = laidRows.isEmpty() ? layerRows : layerRows.isEmpty() ? laidRows : laidRows.getUnionWith (layerRows);

    // The lit frame is the one shown: the overlay is laid over each new row before it is compared.
    const bool lit = litFrame.isValid();
    const auto& shownPixels = lit ? litPixels : framePixels;
    ChangedBands changed;

    for (int y = rows.getStart(); y < rows.getEnd(); ++y)
    {
        auto& shown = laid[(size_t) y];
        MovingLayer::Span now;

        if (layer != nullptr && layerRows.contains (y))
        {
            now = layer->getSpan (y);
            now.columns = now.columns.getIntersectionWith (frameColumns);
        }

        if (now.sameAs (shown) || (now.columns.isEmpty() && shown.columns.isEmpty()))
        {
            shown = now;
            continue;
        }

        // What the row holds from here on: the backdrop where either layer lies, the new one over it.
        const auto columns = shown.columns.isEmpty() ? now.columns
                           : now.columns.isEmpty()   ? shown.columns
                                                     : shown.columns.getUnionWith (now.columns);
        const auto first = columns.getStart();
        layRow (layer, y, columns, now);
        shown = now;
        unlitStale = unlitStale || lit;

        if (lit)
            layers::blendRow (row.data() + first, overlayPixels.line<const juce::PixelARGB> (y) + first, columns.getLength());

        layers::toRGB (row.data() + first, rowAsFrame.data() + first, columns.getLength());

        // Only the pixels that differ from the frame's are copied and repainted.
        auto* frameRow = shownPixels.line<juce::PixelRGB> (y);
        const auto* newBytes = reinterpret_cast<const juce::uint8*> (rowAsFrame.data() + first);
        const auto* shownBytes = reinterpret_cast<const juce::uint8*> (frameRow + first);
        const auto differing = layers::differingBytes (newBytes, shownBytes, (size_t) columns.getLength() * sizeof (juce::PixelRGB));

        if (! differing.isEmpty())
        {
            const int start = first + (int) (differing.getStart() / sizeof (juce::PixelRGB));
            const int end = first + (int) ((differing.getEnd() + sizeof (juce::PixelRGB) - 1) / sizeof (juce::PixelRGB));
            std::memcpy (frameRow + start, rowAsFrame.data() + start, (size_t) (end - start) * sizeof (juce::PixelRGB));
            changed.add (y, { start, end });
        }
    }

    laidRows = layerRows;
    return changed.take();
}

void CardPicture::layRow (const MovingLayer* layer, int y, juce::Range<int> columns, const MovingLayer::Span& span)
{
    const auto first = (size_t) columns.getStart();
    std::memcpy (row.data() + first, backdropPixels.line<const juce::PixelARGB> (y) + first, (size_t) columns.getLength() * sizeof (juce::PixelARGB));

    if (layer != nullptr && ! span.columns.isEmpty())
        layer->lay (y, span.columns, row.data() + span.columns.getStart());
}

void CardPicture::layUnlitFrame()
{
    unlitStale = false;
    const auto* layer = getMovingLayer (placement);
    const juce::Image::BitmapData from (backdrop, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < frame.getHeight(); ++y)
    {
        auto* to = framePixels.line<juce::PixelRGB> (y);
        std::memcpy (to, from.getLinePointer (y), (size_t) frame.getWidth() * sizeof (juce::PixelRGB));

        if (const auto& span = laid[(size_t) y]; ! span.columns.isEmpty())
        {
            layRow (layer, y, span.columns, span);
            layers::toRGB (row.data() + span.columns.getStart(), to + span.columns.getStart(), span.columns.getLength());
        }
    }
}

void CardPicture::releaseBuffers()
{
    framePixels = overlayPixels = litPixels = backdropPixels = {};

    for (auto* image : { &backdrop, &frame, &overlay, &litFrame, &backdropARGB })
        buffers->keep (std::exchange (*image, juce::Image()));
}

juce::Image CardPicture::copyOf (const juce::Image& image)
{
    auto copy = buffers->take (image.getFormat(), image.getWidth(), image.getHeight());
    const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (copy, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < from.height; ++y)
        std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) (from.width * from.pixelStride));

    return copy;
}

CardPicture::Pixels CardPicture::pixelsOf (juce::Image& image)
{
    // Read and written in place: a software image hands out its own pixels.
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    return { data.data, data.lineStride };
}

void CardPicture::renderBackdrop (const FramePlacement& newPlacement)
{
    ++backdropRenders;
    placement = newPlacement;
    releaseBuffers();
    unlitStale = false;
    laid.clear();
    laidRows = {};

    if (placement.frame.isEmpty())
        return;

    // Opaque: the ancestors paint every pixel under the picture, and an opaque image is copied into
    // the window instead of blended. Cleared first, as a picture from the frame buffers holds what
    // was left in it.
    backdrop = buffers->take (juce::Image::RGB, placement.frame.getWidth(), placement.frame.getHeight());
    backdrop.clear (backdrop.getBounds());

    {
        juce::Graphics g (backdrop);
        g.addTransform (placement.fromComponent());
        g.reduceClipRegion (getLocalBounds());

        std::vector<juce::Component*> ancestors;
        for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
            ancestors.insert (ancestors.begin(), parent);

        for (auto* ancestor : ancestors)
        {
            const juce::Graphics::ScopedSaveState state (g);
            g.addTransform (mapping (*ancestor, *this));
            g.reduceClipRegion (ancestor->getLocalBounds());
            ancestor->paint (g);
        }

        paintStill (g);
    }

    // The frame, for pictures with a moving layer: laid at the next paint.
    if (getMovingLayer (placement) == nullptr)
        return;

    frame = copyOf (backdrop);
    framePixels = pixelsOf (frame);
    laid.assign ((size_t) frame.getHeight(), {});
    frameStale = true;

    const auto width = frame.getWidth(), height = frame.getHeight();
    backdropARGB = buffers->take (juce::Image::ARGB, width, height);
    backdropPixels = pixelsOf (backdropARGB);
    row.resize ((size_t) width);
    rowAsFrame.resize ((size_t) width);

    {
        const juce::Image::BitmapData data (backdrop, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < height; ++y)
        {
            auto* to = backdropPixels.line<juce::PixelARGB> (y);

            for (int x = 0; x < width; ++x)
                to[x].set (*reinterpret_cast<const juce::PixelRGB*> (data.getPixelPointer (x, y)));
        }
    }

    // The parent's overlay, rendered as the parent paints it over the picture, and the frame lit
    // with it.
    auto* parent = getParentComponent();

    if (paintOverlay == nullptr || parent == nullptr)
        return;

    overlay = buffers->take (juce::Image::ARGB, width, height);
    overlay.clear (overlay.getBounds());

    {
        juce::Graphics g (overlay);
        g.addTransform (placement.fromComponent());
        g.reduceClipRegion (getLocalBounds());
        g.addTransform (mapping (*parent, *this));
        paintOverlay (g);
    }

    overlayPixels = pixelsOf (overlay);
    litFrame = copyOf (frame);
    litPixels = pixelsOf (litFrame);

    for (int y = 0; y < height; ++y)
    {
        std::memcpy (row.data(), backdropPixels.line<const juce::PixelARGB> (y), (size_t) width * sizeof (juce::PixelARGB));
        layers::blendRow (row.data(), overlayPixels.line<const juce::PixelARGB> (y), width);
        layers::toRGB (row.data(), litPixels.line<juce::PixelRGB> (y), width);
    }
}
