#pragma once

#include "source/editor/BackgroundJobs.h"
#include "source/editor/Pictures.h"
#include "source/editor/ScaledPictureCache.h"
#include "source/editor/crt/CrtShadow.h"
#include "source/editor/visualisers/FrameBuffers.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

// Makes ready, as soon as a processor exists, what the editor's first paint would otherwise wait
// for: the pictures decoded on background threads (the panel's and the screen's at once, a card's
// once a processor has shown it) and handed to JUCE's image cache on the message thread, which the
// cache belongs to; the scanline glow after them; the largest pictures resampled for the stored
// window scale; and the typefaces and the system font list on the message thread when it is next
// idle. One per process, shared by every processor (juce::SharedResourcePointer); it holds the
// decoded pictures (about 44 MB for the panel and the screen, 1 to 35 MB per card, and their
// resampled copies), the screen's rendered glows (crt::ShadowStore) and the card pictures' frame
// buffers (FrameBuffers) for as long as a processor lives, so that an editor opened at any later
// time finds them.
class EditorPreparation
{
public:
    EditorPreparation();
    ~EditorPreparation();

    // Queues the card's pictures (once per card and process). Not for the audio thread.
    void prepareCard (int card);

    // Resamples the pictures drawn whole at their own size (isDrawnWholeAtOwnSize, the screen's
    // mask and glow) for an editor opening at the stored window scale (`sizeRatio` of the design
    // size; the display's own scale is taken as 1), into the process's ScaledPictureCache, and
    // makes a moving card picture's frame buffers of that scale (about 8 MB at 1200 px wide) into
    // the process's FrameBuffers and, with `windowIsTheEditors`, the window's back buffer of the
    // editor's size (about 6 MB, kept by the windowing until the first window asks for one; the
    // Standalone's window holds more than the editor). Not for the audio thread.
    void prepareScale (double sizeRatio, bool windowIsTheEditors);

    // The pictures of the frame (its header, footer and preset strip), the panel and the screen,
    // and of each card (0: none of its own). A card's first picture is its insert in the panel's
    // slot; the rest belong to its screen.
    static std::vector<pictures::Resource> panelAndScreenPictures();
    static std::vector<pictures::Resource> cardPictures (int card);

    // Whether the editor draws the picture whole at its own size (scaled with the window only).
    static bool isDrawnWholeAtOwnSize (const pictures::Resource& resource);

private:
    void queue (const std::vector<pictures::Resource>& resources);
    void hold (juce::Image image, bool drawnAtOwnSize);
    void prescale (const juce::Image& picture, float scale);

    std::mutex lock;
    std::vector<juce::Image> held, prescalable;
    std::atomic<float> targetScale { 0.0f };
    std::array<bool, 6> cardQueued {};
    juce::SharedResourcePointer<ScaledPictureCache> scaledPictures;
    juce::SharedResourcePointer<crt::ShadowStore> shadows; // kept for the next editor's glows
    juce::SharedResourcePointer<FrameBuffers> frameBuffers; // kept for the next editor's card pictures
    BackgroundJobs jobs { 2 }; // last: its threads end before what they fill goes
};
