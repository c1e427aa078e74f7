#pragma once

#include <juce_graphics/juce_graphics.h>

#include <mutex>
#include <vector>

// The pictures resampled for a window's scale, shared by every editor of the process: an editor
// opened again at the same scale finds its pictures resampled, and pictures resampled ahead on a
// background thread (EditorPreparation) spare the first opening that work. One resampled copy is
// kept per picture (a new part or size replaces it: a part that moves, as Canyon's zoom with the
// wheel, would otherwise leave a copy behind for every part drawn), and only while someone else
// still holds the picture. One per process (juce::SharedResourcePointer), held by
// EditorPreparation for as long as a processor lives. Any thread.
class ScaledPictureCache
{
public:
    // The picture's part resampled to `width` x `height` in high quality: the kept copy when it
    // is of that part and size, else made now and kept in its place.
    juce::Image get (const juce::Image& picture, juce::Rectangle<int> part, int width, int height);

private:
    struct Entry
    {
        juce::Image picture;
        juce::Rectangle<int> part;
        juce::Image scaled;
    };

    std::mutex lock;
    std::vector<Entry> entries;
};
