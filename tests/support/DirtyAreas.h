#pragma once

#include "source/editor/visualisers/CardPicture.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
// Stands in for a card picture's cached image: passes its painting through and collects the areas
// it asks to repaint, without letting them reach a window, so that a test or a benchmark can
// repaint them itself as the window would. Install it with setCachedComponentImage, which takes
// ownership.
struct DirtyAreaCollector : juce::CachedComponentImage
{
    explicit DirtyAreaCollector (CardPicture& p) : picture (p) {}

    bool invalidateAll() override { return invalidate (picture.getLocalBounds()); }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        dirty.add (area);
        return false;
    }

    void paint (juce::Graphics& g) override { picture.paint (g); }
    void releaseResources() override {}

    CardPicture& picture;
    juce::RectangleList<int> dirty;
};

// What a window does with the collected areas: clears them (in the top-level component's pixels)
// and paints everything there again in one pass clipped to them; then forgets them.
inline void repaintDirtyAreas (DirtyAreaCollector& collector, juce::Component& topLevel, juce::Image& window)
{
    juce::RectangleList<int> inWindow;

    for (auto area : collector.dirty)
        inWindow.add (topLevel.getLocalArea (&collector.picture, area));

    collector.dirty.clear();

    if (inWindow.isEmpty())
        return;

    for (auto area : inWindow)
        window.clear (area);

    juce::Graphics g (window);
    g.reduceClipRegion (inWindow);
    topLevel.paintEntireComponent (g, true);
}
} // namespace testing_support
