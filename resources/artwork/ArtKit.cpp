/*
 * Implements the shared drawing helpers of the artwork generator: font loading, sprite-sheet
 * assembly, engraved and glowing text, glow strokes and fills, screws, recessed wells and the CRT
 * glass outline. Fonts::load must succeed before any picture is drawn, and it ends the process
 * when a font file is missing or empty. strokeGlowing and fillGlowing share one halo recipe of
 * four layers at a fixed alpha, widest first. drawGlowingText turns text into a glyph path through
 * textPath and hands it to fillGlowing. crtGlassOutline takes its geometry from the panel layout,
 * so every user of the outline gets the same shape.
 */
#include "resources/artwork/ArtKit.h"
#include "source/editor/panel/PanelLayout.h"

namespace art
{
namespace
{
juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;

    // An empty file counts as a failure, just like an unreadable one; either way the whole
    // generator stops with status 1 instead of returning a typeface.
    if (! file.loadFileAsData (data) || data.getSize() == 0)
    {
        std::fprintf (stderr, "artwork: cannot read font %s\n", file.getFullPathName().toRawUTF8());
        std::exit (1);
    }

    // The typeface is built from the file's bytes rather than from an installed font, so the
    // result does not depend on which fonts the machine has.
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// Halo layers of a glow: each a wider, fainter copy under the trace.
constexpr int glowLayers = 4;
// Every layer uses this alpha, and the layers overlap. The ring next to the core is covered by all
// four strokes and is densest, while the outermost ring gets only one.
constexpr float glowLayerAlpha = 0.07f;
} // namespace

// Each of the five faces comes from a fixed file name inside fontFolder. A failed read exits
// inside loadTypeface, so a missing file stops the run before anything is drawn.
Fonts Fonts::load (const juce::File& fontFolder)
{
    Fonts fonts;
    fonts.light = loadTypeface (fontFolder.getChildFile ("QBFontInterLight.otf"));
    fonts.lightItalic = loadTypeface (fontFolder.getChildFile ("QBFontInterLightItalic.otf"));
    fonts.medium = loadTypeface (fontFolder.getChildFile ("QBFontInterMedium.otf"));
    fonts.bold = loadTypeface (fontFolder.getChildFile ("Inter-Bold.ttf"));
    fonts.crt = loadTypeface (fontFolder.getChildFile ("Checkbook.ttf"));
    return fonts;
}

juce::Font font (const juce::Typeface::Ptr& typeface, float height, float kerning)
{
    // kerning is JUCE's extra kerning factor, a proportion of the font height added between
    // glyphs; the default 0 keeps the font's own spacing.
    return juce::Font (typeface).withHeight (height).withExtraKerningFactor (kerning);
}

juce::Image blankImage (int width, int height)
{
    // The true argument clears every pixel to transparent. SoftwareImageType keeps the image in
    // memory, where it is drawn by the software renderer.
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

juce::Image frameSheet (int cellWidth, int cellHeight, const std::function<void (juce::Graphics&, int frame)>& drawFrame)
{
    // The height is cellHeight times the row count, and 100 frames in 10 columns make 10 rows;
    // 64-pixel cells give a 640 x 640 sheet.
    auto image = blankImage (cellWidth * sheetColumns, cellHeight * sheetFrames / sheetColumns);
    juce::Graphics g (image);

    for (int frame = 0; frame < sheetFrames; ++frame)
    {
        // The saved state restores origin and clip after each frame, so the next setOrigin is
        // measured from the sheet's corner and not from the previous cell.
        juce::Graphics::ScopedSaveState state (g);
        // Frame 23 lands in column 23 % 10 = 3 and row 23 / 10 = 2, so its origin is (3 *
        // cellWidth, 2 * cellHeight).
        g.setOrigin ((frame % sheetColumns) * cellWidth, (frame / sheetColumns) * cellHeight);
        // The clip is given in cell coordinates because the origin has already moved; it keeps a
        // frame's drawing out of its neighbours.
        g.reduceClipRegion (0, 0, cellWidth, cellHeight);
        drawFrame (g, frame);
    }

    return image;
}

void drawEngraved (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   const juce::Font& f, juce::Colour colour, juce::Justification justification)
{
    // Fitted, so that a long card name shrinks into its area instead of running over.
    g.setFont (f);
    // The shadow copy goes first, 1.5 pixels lower in 60% black. The coloured text drawn over it
    // leaves only the shadow's lower edge showing.
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // drawFittedText takes an integer rectangle, so the area is rounded. The text may use up to 2
    // lines and may be squeezed to 90% of its width.
    g.drawFittedText (text, area.translated (0.0f, 1.5f).toNearestInt(), justification, 2, 0.9f);
    g.setColour (colour);
    g.drawFittedText (text, area.toNearestInt(), justification, 2, 0.9f);
}

void strokeGlowing (juce::Graphics& g, const juce::Path& path, float thickness, juce::Colour colour,
                    float glowWidth)
{
    // Layers run widest first. Layer 4 strokes at thickness + glowWidth and layer 1 at thickness +
    // glowWidth / 4; thickness 5 with glowWidth 16 gives widths 21, 17, 13 and 9.
    for (int layer = glowLayers; layer >= 1; --layer)
    {
        g.setColour (colour.withMultipliedAlpha (glowLayerAlpha));
        g.strokePath (path, juce::PathStrokeType (thickness + glowWidth * (float) layer / glowLayers,
                                                  juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
    }

    // The full-colour core is stroked last, over all the halo layers.
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
}

void fillGlowing (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float glowWidth)
{
    // Unlike strokeGlowing, these strokes have no base thickness: the widths are glowWidth * layer
    // / 4. Half of each stroke falls outside the outline, and the fill that follows covers the
    // inner half.
    for (int layer = glowLayers; layer >= 1; --layer)
    {
        g.setColour (colour.withMultipliedAlpha (glowLayerAlpha));
        g.strokePath (path, juce::PathStrokeType (glowWidth * (float) layer / glowLayers,
                                                  juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
    }

    // The solid fill goes on top, so the halo shows only outside the path.
    g.setColour (colour);
    g.fillPath (path);
}

juce::Path textPath (const juce::String& text, const juce::Font& f, juce::Rectangle<float> area,
                     juce::Justification justification)
{
    juce::GlyphArrangement glyphs;
    // The text is set on one line, and a minimum horizontal scale of 1.0 means the glyphs are
    // never squeezed.
    glyphs.addFittedText (f, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          justification, 1, 1.0f);
    juce::Path path;
    // All glyph outlines are collected into this one path, already placed in the area's
    // coordinates.
    glyphs.createPath (path);
    return path;
}

void drawGlowingText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                      const juce::Font& f, juce::Colour colour, juce::Justification justification)
{
    // The halo width is a quarter of the font height, so a 40-pixel font gets glowWidth 10, the
    // same as fillGlowing's default.
    fillGlowing (g, textPath (text, f, area, justification), colour, f.getHeight() * 0.25f);
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
{
    // The head is a square of side 2 * radius centred on the screw's centre.
    const auto head = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The shadow is drawn before the head: 2 pixels larger on every side and shifted 1.5 pixels
    // down.
    g.fillEllipse (head.expanded (2.0f).translated (0.0f, 1.5f));
    // The gradient runs from light at the top-left to dark at the bottom-right, across the head's
    // bounds.
    g.setGradientFill (juce::ColourGradient (colours::metalLight, head.getTopLeft(),
                                             colours::metalDark, head.getBottomRight(), false));
    g.fillEllipse (head);

    juce::Path slot;
    // The slot is built around the origin, 1.6 * radius long and 0.28 * radius thick. The
    // transform in fillPath therefore rotates it about its own centre before moving it onto the
    // screw.
    slot.addRectangle (-radius * 0.8f, -radius * 0.14f, radius * 1.6f, radius * 0.28f);
    g.setColour (juce::Colour (0xff2a2a2a));
    g.fillPath (slot, juce::AffineTransform::rotation (slotAngle).translated (centre));
}

void drawWell (juce::Graphics& g, const juce::Path& outline, float depth)
{
    const auto bounds = outline.getBounds();

    // The rim: lit from above, so the lower edge catches the light and the upper edge is in shade.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.7f), bounds.getTopLeft(),
                                             colours::highlight.withAlpha (0.8f), bounds.getBottomLeft(),
                                             false));
    // The whole outline is filled with the rim gradient first. The inner copy drawn over it leaves
    // a band about depth pixels wide visible as the rim.
    g.fillPath (outline);

    juce::Path inner (outline);
    const auto innerBounds = bounds.reduced (depth);
    // Three pairs of corners define an affine map from the outline's bounds to those bounds shrunk
    // by depth on every side. The inner shape is the outline scaled toward its centre, which keeps
    // its form for any path and not only for rectangles.
    inner.applyTransform (juce::AffineTransform::fromTargetPoints (
        bounds.getTopLeft(), innerBounds.getTopLeft(),
        bounds.getTopRight(), innerBounds.getTopRight(),
        bounds.getBottomLeft(), innerBounds.getBottomLeft()));
    // The floor of the well gets a slight gradient, from recess at the top to recess brightened by
    // 0.15 at the bottom.
    g.setGradientFill (juce::ColourGradient (colours::recess, innerBounds.getTopLeft(),
                                             colours::recess.brighter (0.15f), innerBounds.getBottomLeft(),
                                             false));
    g.fillPath (inner);
}

juce::Path crtGlassOutline()
{
    // These are the glass rectangle, the corner length and the bulge, all taken from the panel
    // layout.
    const auto r = layout::glass;
    const auto c = layout::glassCorner;
    const auto b = layout::glassBulge;

    juce::Path p;
    // The path starts a corner length in from the top-left. Each side is one quadratic whose
    // control point sits b outside the side's midpoint, so the side bows outward by b / 2 at its
    // middle. Each corner is a quadratic whose control point is the rectangle's own corner.
    p.startNewSubPath (r.getX() + c, r.getY());
    p.quadraticTo (r.getCentreX(), r.getY() - b, r.getRight() - c, r.getY());
    p.quadraticTo (r.getRight(), r.getY(), r.getRight(), r.getY() + c);
    p.quadraticTo (r.getRight() + b, r.getCentreY(), r.getRight(), r.getBottom() - c);
    p.quadraticTo (r.getRight(), r.getBottom(), r.getRight() - c, r.getBottom());
    p.quadraticTo (r.getCentreX(), r.getBottom() + b, r.getX() + c, r.getBottom());
    p.quadraticTo (r.getX(), r.getBottom(), r.getX(), r.getBottom() - c);
    p.quadraticTo (r.getX() - b, r.getCentreY(), r.getX(), r.getY() + c);
    p.quadraticTo (r.getX(), r.getY(), r.getX() + c, r.getY());
    p.closeSubPath();
    return p;
}

void fillVertical (juce::Graphics& g, const juce::Path& path, juce::Colour top, juce::Colour bottom)
{
    const auto bounds = path.getBounds();
    // The gradient spans the path's own bounds, from top to bottom.
    g.setGradientFill (juce::ColourGradient (top, bounds.getTopLeft(), bottom, bounds.getBottomLeft(), false));
    g.fillPath (path);
}
} // namespace art
