#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The phosphor glow of the CRT screen: drop shadows and inner shadows behind filled paths, stroked
// paths and lines of text. A shadow is rendered at the device resolution of the context it is
// drawn into (its scale factor), blurred once and kept, so that drawing it on every paint costs one
// image composite; a changed shape, text, font, area size or scale renders it again, a mere move
// reuses it.

namespace crt
{
// Standard deviation of the Gaussian that a blur of this radius approximates: the visible glow
// then reaches about one radius beyond the shape and fades out by one and a half.
constexpr float sigmaForRadius (float radius) noexcept { return radius * 0.5f; }

// Widths (odd, in pixels) of three box filters whose succession approximates a Gaussian of
// standard deviation sigma. A box of width w adds (w² − 1) / 12 to the variance, so three boxes of
// widths near sqrt(4σ² + 1) add up to σ² (the lower width for the first m, the next odd one after).
std::array<int, 3> boxWidthsForGaussian (float sigma) noexcept;

// Blurs every channel of the image in place with a Gaussian of the given radius (three box passes
// in each direction); pixels outside the image count as transparent.
void blurImage (juce::Image& image, float radius);

// One line of text laid out in the area as juce::Graphics::drawText lays it out without an
// ellipsis: glyphs that do not fit the width are dropped, the rest justified in the area. The glyph
// outlines, so that a glow follows exactly the text that is drawn, truncated or not.
juce::Path textOutline (const juce::Font& font, const juce::String& text,
                        juce::Rectangle<float> area, juce::Justification justification);

struct ShadowParameters
{
    juce::Colour colour;
    int radius = 0;           // in logical pixels; scaled with the context like the shape
    juce::Point<int> offset;  // in logical pixels
    int spread = 0;           // grows a drop shadow's shape, shrinks an inner shadow's hole

    bool operator== (const ShadowParameters& other) const noexcept
    {
        return colour == other.colour && radius == other.radius && offset == other.offset && spread == other.spread;
    }
};

class ShadowStore;

class Shadow
{
public:
    virtual ~Shadow() = default;

    // The shadow of the filled path (never the path itself).
    void render (juce::Graphics& g, const juce::Path& shape);

    // The shadow of the outline that the stroke makes of the path.
    void render (juce::Graphics& g, const juce::Path& shape, const juce::PathStrokeType& stroke);

    // The shadow of one line of text in the context's current font, laid out as textOutline does.
    void render (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                 juce::Justification justification);

    // How many shadow images this shadow has had to render, or take from the process's store,
    // rather than find in its own cache.
    int getRenderCount() const noexcept { return renderCount; }

    const ShadowParameters& getParameters() const noexcept { return parameters; }

    // How far beyond its shape's bounds a shadow rendered at `scale` device pixels per unit may
    // reach, in units: its blur, spread and offset, and the rounding to device pixels.
    float getReach (float scale) const;

    // Shadows kept per object: enough for the screen's five captions and a bar's recent values.
    static constexpr size_t cacheSize = 8;

    // What a rendered shadow depends on, with every position left out: a path moved to its own
    // origin, or a text with its font and the size of its area.
    struct Key
    {
        juce::Path shape;
        std::optional<juce::PathStrokeType> stroke;
        juce::String text;
        std::optional<juce::Font> font;
        juce::Point<float> areaSize;
        int justification = 0;
        float scale = 1.0f;

        bool operator== (const Key& other) const;
    };

    struct Entry
    {
        Key key;
        juce::Image image;          // single channel, device pixels
        juce::Point<float> origin;  // the image's top-left corner, logical, relative to the shape's origin
        uint64_t lastUse = 0;
    };

protected:
    Shadow (ShadowParameters, bool inner);

private:
    void renderPath (juce::Graphics& g, const juce::Path& shape, std::optional<juce::PathStrokeType> stroke);
    void renderKeyed (juce::Graphics& g, Key key, juce::Point<float> shapeOrigin, float scale);
    Entry makeEntry (Key key) const;

    // The device pixels a rendered image has around its shape's bounds (rounded out).
    int paddingAt (float scale) const;
    juce::Path outlineOf (const Key& key) const;

    const ShadowParameters parameters;
    const bool inner;
    juce::SharedResourcePointer<ShadowStore> store;
    std::vector<Entry> entries;
    uint64_t useCounter = 0;
    int renderCount = 0;
};

// Outside and behind the shape.
class DropShadow : public Shadow
{
public:
    explicit DropShadow (ShadowParameters p) : Shadow (p, false) {}
};

// Inside the shape, from its edges inwards.
class InnerShadow : public Shadow
{
public:
    explicit InnerShadow (ShadowParameters p) : Shadow (p, true) {}
};

// The shadows rendered in this process, shared by every shadow of the same parameters: an editor
// opened again finds its screen's glows rendered and blurred. One per process
// (juce::SharedResourcePointer), held by every shadow and by the editor's preparation, so that it
// outlives a closed editor for as long as a processor lives. Past `capacity` shadows or
// `capacityBytes` of pictures the least recently used go. Message thread only.
class ShadowStore
{
public:
    static constexpr size_t capacity = 256;
    static constexpr size_t capacityBytes = 16u << 20;

    // How many shadow images have been rendered and blurred, rather than taken from the store.
    int getRenderCount() const noexcept { return renderCount; }

private:
    friend class Shadow;

    struct Stored
    {
        ShadowParameters parameters;
        bool inner = false;
        Shadow::Entry entry;
        size_t bytes = 0;
    };

    // The kept shadow for the key, else the one that `make` renders, kept from now on.
    template <typename Make>
    Shadow::Entry get (const ShadowParameters& parameters, bool inner, Shadow::Key key, Make&& make);

    std::vector<Stored> stored;
    size_t storedBytes = 0;
    uint64_t useCounter = 0;
    int renderCount = 0;
};
} // namespace crt
