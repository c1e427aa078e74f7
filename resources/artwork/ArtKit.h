#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// Shared palette, fonts and drawing helpers of the artwork generator. Every picture is drawn with
// JUCE's software renderer, so the same sources give the same pixels on every machine.
namespace art
{
//==================================================================================================
// Palette: a dark hardware panel with cream print, and one phosphor green for everything on the CRT.
namespace colours
{
const juce::Colour panelTop { 0xff2b2c2e };
const juce::Colour panelBottom { 0xff1c1d1f };
const juce::Colour deck { 0xff232426 };
const juce::Colour bezel { 0xff141516 };
const juce::Colour bezelEdge { 0xff3a3b3e };
const juce::Colour recess { 0xff0d0e0f };
const juce::Colour highlight { 0xff4a4b4f };
const juce::Colour metalLight { 0xffc9c9c6 };
const juce::Colour metalDark { 0xff5b5c5e };
const juce::Colour print { 0xfffaf3e3 };        // cream print, as the container's text
const juce::Colour printDim { 0xff8d8a82 };
const juce::Colour accent { 0xffff8677 };       // the container's accent
const juce::Colour ledOn { 0xffff5a3c };
const juce::Colour ledOff { 0xff4a1e17 };
const juce::Colour glass { 0xff050b07 };        // the CRT's unlit glass
const juce::Colour phosphor { 0xff2a952a };     // the screen's own text colour
const juce::Colour phosphorBright { 0xff6cff6c };
const juce::Colour phosphorDim { 0xff145214 };
const juce::Colour crtBlack { 0xff020502 };
const juce::Colour headerDark { 0xff222222 };
const juce::Colour stripDark { 0xff161616 };
} // namespace colours

//==================================================================================================
struct Fonts
{
    juce::Typeface::Ptr light, lightItalic, medium, bold, crt;

    // Loads the catalogue's own font files, so the artwork's text matches the plug-in's.
    static Fonts load (const juce::File& fontFolder);
};

juce::Font font (const juce::Typeface::Ptr& typeface, float height, float kerning = 0.0f);

//==================================================================================================
// One picture to produce: its catalogue file name and how to draw it.
struct Picture
{
    juce::String fileName;
    std::function<juce::Image()> draw;
};

using PictureList = std::vector<Picture>;

void addPanelPictures (PictureList&, const Fonts&);
void addCardPictures (PictureList&, const Fonts&);
void addCrtPictures (PictureList&, const Fonts&);
void addContainerPictures (PictureList&, const Fonts&);

//==================================================================================================
// A transparent ARGB image of the given size.
juce::Image blankImage (int width, int height);

// A sheet of 10 x 10 cells in row-major order, as the filmstrips and sprite sheets are read:
// drawFrame draws frame k (0 to 99) with its cell's top-left corner as origin, clipped to the cell.
constexpr int sheetColumns = 10, sheetFrames = 100;
juce::Image frameSheet (int cellWidth, int cellHeight, const std::function<void (juce::Graphics&, int frame)>& drawFrame);

// Text fitted into an area (at most two lines), with a dark engraving line below it.
void drawEngraved (juce::Graphics&, const juce::String& text, juce::Rectangle<float> area,
                   const juce::Font&, juce::Colour colour,
                   juce::Justification justification = juce::Justification::centred);

// Strokes a path in a colour with a soft halo around it, the way a lit phosphor trace spreads.
void strokeGlowing (juce::Graphics&, const juce::Path&, float thickness, juce::Colour colour,
                    float glowWidth = 10.0f);

// Fills a path with a halo around it (see strokeGlowing).
void fillGlowing (juce::Graphics&, const juce::Path&, juce::Colour colour, float glowWidth = 10.0f);

// Text with a halo, for the phosphor pictures.
void drawGlowingText (juce::Graphics&, const juce::String& text, juce::Rectangle<float> area,
                      const juce::Font&, juce::Colour colour,
                      juce::Justification justification = juce::Justification::centred);

// A round, bevelled screw head.
void drawScrew (juce::Graphics&, juce::Point<float> centre, float radius, float slotAngle);

// A recessed well: a dark hole with a lit lower rim and a shaded upper rim.
void drawWell (juce::Graphics&, const juce::Path& outline, float depth);

// A vertical linear gradient fill of a path.
void fillVertical (juce::Graphics&, const juce::Path&, juce::Colour top, juce::Colour bottom);

// The CRT glass: a rounded rectangle whose sides bulge a little, in screen-component coordinates.
// The screen's mask and the panel's glass share it.
juce::Path crtGlassOutline();

// A path of the text's glyph outlines, centred in the area.
juce::Path textPath (const juce::String& text, const juce::Font&, juce::Rectangle<float> area,
                     juce::Justification justification = juce::Justification::centred);
} // namespace art
