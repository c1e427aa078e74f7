#pragma once

#include "source/editor/visualisers/FrameBuffers.h"
#include "source/editor/visualisers/MovingLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// A card picture on the CRT screen. It repaints often (25 times a second for the animated ones),
// and JUCE would repaint everything under it each time: the frame, the editor's panel picture, the
// screen's glass and frame, and the picture's own still layers. So the picture is opaque and
// paints that backdrop itself, from an image kept at the device resolution: each ancestor's own
// painting (not their other children: none lies under the picture) and then its still layers,
// rendered once per scale and position.
//
// The animated pictures keep their frame in a copy of that backdrop and lay each new frame's
// moving layer into it themselves, row by row and only in the rows whose layer differs from the
// one laid there; they then repaint just the pixels that changed. A repaint of any area copies
// the frame's pixels: a frame costs the rows that changed, their copy into the window and the
// screen's scanlines over them.
class CardPicture : public juce::Component
{
public:
    ~CardPicture() override;

    void paint (juce::Graphics& g) final;

    // How many times the backdrop was rendered (once per scale and position).
    int getBackdropRenderCount() const noexcept { return backdropRenders; }

    // The frame of a picture of that size at `scale` device pixels per unit: its size rounded, and
    // a pixel more each way for where its origin falls between device pixels.
    static juce::Rectangle<int> frameFor (juce::Point<int> size, float scale) noexcept;

    // The pictures a moving picture's frame takes from the frame buffers (its backdrop, frame and
    // lit frame, and the backdrop and overlay at 32 bits), made and touched: for any thread.
    static std::vector<juce::Image> makeFrameBuffers (juce::Rectangle<int> frame);

    // What the parent paints over this picture (the screen's scanlines), painted in the parent's
    // coordinates. A picture with frames of its own then keeps them with it laid over them too,
    // and paints them so in a repaint that lies wholly under it, such as its frames' own: the
    // parent then leaves its own painting of it out, which spares a pass over every pixel of
    // every frame. The parent tells each pass apart by the two calls below.
    void setOverlay (std::function<void (juce::Graphics&)> paintInParent);

    // In a paint pass, before the picture paints: the parent's own paint ran (the area is not
    // wholly under the picture), so it paints the overlay itself, over the picture too.
    void parentPaintsOverlay() noexcept { parentPaints = true; }

    // At the end of a paint pass: whether the picture painted the overlay; ends the pass.
    bool takeOverlayPainted() noexcept;

protected:
    CardPicture();

    // Layers that never move, painted into the backdrop.
    virtual void paintStill (juce::Graphics&) {}

    // Layers that move, painted over the backdrop on every repaint.
    virtual void paintMoving (juce::Graphics&) {}

    // The moving layer of the current frame, laid by the picture itself (see MovingLayer), if the
    // picture has one; it is asked again for every frame and every new placement.
    virtual const MovingLayer* getMovingLayer (const FramePlacement&) { return nullptr; }

    // The moving layer has moved on: a visible picture lays the new frame where it was last
    // painted (or, before its first paint, where its window would show it) and repaints the pixels
    // that changed; a hidden one lays it when it is next painted.
    void frameChanged();

private:
    FramePlacement placementAt (float scale) const;
    void renderBackdrop (const FramePlacement& newPlacement);

    // Lays the current moving layer into the shown frame (lit by the overlay where there is one)
    // where it can differ from what that frame holds; returns the frame's pixels that changed.
    juce::RectangleList<int> layFrame();

    // The frame without the overlay, when the lit one is shown: only a repaint that the parent
    // paints over itself shows it, so it is laid whole then and not with every frame.
    void layUnlitFrame();

    // The backdrop's row `y` with the layer's `span` of it laid over it, into `row`; columns
    // [first, end) of it.
    void layRow (const MovingLayer* layer, int y, juce::Range<int> columns, const MovingLayer::Span& span);

    // A software image's pixels, kept from when it was made: they stay where they are while the
    // image is held, so a frame needs no BitmapData per row.
    struct Pixels
    {
        juce::uint8* data = nullptr;
        int lineStride = 0;

        template <typename Pixel>
        Pixel* line (int y) const noexcept { return reinterpret_cast<Pixel*> (data + (size_t) y * (size_t) lineStride); }
    };

    static Pixels pixelsOf (juce::Image& image);

    // Its pictures go back to the process's frame buffers, for this picture's next backdrop or
    // another picture's.
    void releaseBuffers();

    // A copy of one of its pictures, in a picture from the frame buffers.
    juce::Image copyOf (const juce::Image& image);

    juce::SharedResourcePointer<FrameBuffers> buffers;

    juce::Image backdrop;
    juce::Image frame;                   // the backdrop with the moving layer laid over it
    juce::Image overlay;                 // what the parent paints over the picture (premultiplied)
    juce::Image litFrame;                // the frame with the overlay laid over it
    Pixels framePixels, overlayPixels, litPixels, backdropPixels;
    FramePlacement placement;            // of all of them
    juce::Image backdropARGB;            // the backdrop, 32 bits a pixel, to lay rows over
    std::vector<MovingLayer::Span> laid; // per row of the frame, what is laid there
    juce::Range<int> laidRows;
    bool frameStale = false, unlitStale = false;
    std::vector<juce::PixelARGB> row;    // a row being laid
    std::vector<juce::PixelRGB> rowAsFrame;
    std::function<void (juce::Graphics&)> paintOverlay;
    bool parentPaints = false, overlayPainted = false;
    int backdropRenders = 0;
};
