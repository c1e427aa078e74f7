#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The pictures a card picture keeps its backdrop and frames in (five of the cell's size, about
// 9 MB at 1200 px wide), kept when a picture lets go of them for the next one of that size. New
// memory is handed over by the system page by page at first touch, which made a window opened
// again lay out its first frame far slower than the next openings, which found the memory that the
// allocator had kept by then. Held by every card picture and by the editor's preparation, so that
// the pictures outlive a closed editor while a processor lives; at most `capacityBytes`, the
// longest kept let go first. Message thread only.
class FrameBuffers
{
public:
    static constexpr size_t capacityBytes = 24u << 20;

    // A software image of that format and size: a kept one when there is one, else a new one. Its
    // pixels are whatever they were left as: the caller sets every one.
    juce::Image take (juce::Image::PixelFormat format, int width, int height);

    // Keeps a software image that nothing else holds for the next take() of its format and size.
    void keep (juce::Image image);

    // How many images take() has made rather than found.
    int getMadeCount() const noexcept { return made; }

    // How many pictures of that format and size are kept.
    int countKept (juce::Image::PixelFormat format, int width, int height) const;

private:
    static size_t bytesOf (const juce::Image& image);

    std::vector<juce::Image> kept; // the longest kept first
    size_t keptBytes = 0;
    int made = 0;
};
