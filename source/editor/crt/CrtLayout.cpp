/*
 * Computes the screen's fixed geometry. layoutFor slices the control row left to right into
 * switch, caption and bar rectangles, deriving every bar from its caption. opaqueInterior scans a
 * mask's alpha row by row for a rectangle that is fully opaque. captionsFor looks up a card's five
 * screen captions, falling back to the no-card row.
 */
#include "source/editor/crt/CrtLayout.h"

#include "source/editor/Pictures.h"
#include "source/parameters/CardRows.h"

#include <algorithm>
#include <vector>

namespace crt
{
Layout layoutFor (juce::Rectangle<int> bounds) noexcept
{
    Layout layout;
    const int rowHeight = std::min (bounds.getHeight(), 240);
    auto row = bounds.withTop (bounds.getBottom() - rowHeight).translated (0, -20);
    const int rowTop = row.getY();
    // At 1470 × 1125 the row spans 865 to 1105. Captions therefore run from 1025 to 1105, and
    // every bar widget is 1025 − 865 + 36 = 196 high, from 847, overlapping its caption's top by
    // 18.
    const int captionTop = (int) (0.75f * (float) rowHeight + (float) rowTop - 20.0f);
    const int barTop = std::min (captionTop, rowTop) - 18;
    const int barHeight = captionTop - rowTop + 36;

    // Only the top changes: a caption keeps its column's x and width and the row's bottom.
    auto caption = [&] (juce::Rectangle<int> column) { return column.withTop (captionTop); };
    auto bar = [&] (juce::Rectangle<int> cell, int widening)
    {
        // The cell supplies only x and width; every bar gets the shared top and height.
        return cell.expanded (widening, 0).withY (barTop).withHeight (barHeight);
    };

    // Each removeFromLeft consumes the row, so the order of these calls fixes the positions; from
    // an x of 0, knob 4's column ends at 1410.
    row.removeFromLeft (20);
    layout.bypassSwitch = row.removeFromLeft (100);
    layout.modeSwitch = row.removeFromLeft (100);
    row.removeFromLeft (70);
    layout.captions[0] = caption (row.removeFromLeft (320));
    row.removeFromLeft (70);
    layout.captions[1] = caption (row.removeFromLeft (160).expanded (20, 0));
    row.removeFromLeft (50);
    layout.captions[2] = caption (row.removeFromLeft (160));
    row.removeFromLeft (20);
    layout.captions[3] = caption (row.removeFromLeft (160));
    row.removeFromLeft (20);
    layout.captions[4] = caption (row.removeFromLeft (160));

    // Bars come from the captions, so knob 1's bar includes its caption's widening: 160 + 40 + 26
    // = 226 wide, against 346 for the wheel.
    layout.bars[0] = bar (layout.captions[0], 13);
    layout.bars[1] = bar (layout.captions[1], 13);

    for (size_t i = 2; i < 5; ++i)
        layout.bars[i] = bar (layout.captions[i], 3);

    return layout;
}

juce::Rectangle<int> opaqueInterior (const juce::Image& mask, int cornerAllowance)
{
    if (! mask.isValid())
        return {};

    const juce::Image::BitmapData data (mask, juce::Image::BitmapData::readOnly);
    std::vector<juce::Range<int>> runs ((size_t) data.height);
    int widest = 0;

    for (int y = 0; y < data.height; ++y)
    {
        // Each row's opaque pixels are kept as one half-open range from the first to the last
        // fully opaque x, with any gap between them counted in.
        int first = -1, last = -1;

        for (int x = 0; x < data.width; ++x)
            if (pictures::alphaAt (data, x, y) == 255)
            {
                if (first < 0)
                    first = x;
                last = x;
            }

        runs[(size_t) y] = first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
        widest = std::max (widest, runs[(size_t) y].getLength());
    }

    int top = -1, bottom = -1;
    juce::Range<int> shared (0, data.width);

    for (int y = 0; y < data.height; ++y)
    {
        // Example: a widest run of 1300 with the default allowance of 80 keeps rows with at least
        // 1220 opaque. A fully transparent mask keeps none, leaving top at −1 and the result
        // empty.
        if (widest == 0 || runs[(size_t) y].getLength() < widest - cornerAllowance)
            continue;

        if (top < 0)
            top = y;

        bottom = y + 1;
        shared = shared.getIntersectionWith (runs[(size_t) y]);
    }

    // Rows in between that fall short (none for a convex glass) would break the rectangle.
    for (int y = top; y >= 0 && y < bottom; ++y)
        if (! runs[(size_t) y].contains (shared))
            return {};

    return top < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (shared.getStart(), top, shared.getLength(), bottom - top);
}

const std::array<const char*, 5>& captionsFor (int card) noexcept
{
    // A card outside 0 .. numCardSelections − 1 falls back to the NONE row.
    return cardRows()[(size_t) (juce::isPositiveAndBelow (card, numCardSelections) ? card : NONE)].screenCaptions;
}
} // namespace crt
