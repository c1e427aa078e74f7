// The device panel: background, knob and wheel filmstrips, switches, the card slot's mask and
// eject lever, and the card chooser's arrows and close icon.

#include "resources/artwork/ArtKit.h"
#include "source/editor/panel/PanelLayout.h"

namespace art
{
namespace
{
using juce::MathConstants;
using Rect = juce::Rectangle<float>;
using Point = juce::Point<float>;

// Generates the device panel's pictures: a full background painted in editor coordinates, knob and
// wheel filmstrips, switch and eject pictures with white-on-transparent masks, and the chooser's
// cream icons. Geometry constants such as switchPlate, knobCentre, skirtRadius, drum and ejectKey
// are shared by the separate pictures and by drawBackground. Editing one therefore moves both the
// drawn part and the well or scale painted for it. The background draws both switches in the "on"
// state and the card slot empty, while the filmstrips and switch pictures are drawn separately.
// addPanelPictures pairs each generator with its file name. polar turns an angle, measured
// clockwise from straight up, into a point on a circle.
Point polar (Point centre, float radius, float angleFromUp)
{
    return centre + Point (std::sin (angleFromUp), -std::cos (angleFromUp)) * radius;
}

//==================================================================================================
// Switches: the background shows a switch in its "on" position (lever up, lamp lit); the switch
// picture shows it "off" and covers the whole plate through its mask, so the editor only has to
// paint the picture while the switch is off.

const Rect switchPlate { 6.0f, 4.0f, 74.0f, 114.0f };
// Coordinates within the switch picture. The background uses the same values after translating to
// each switch's position.
const Point switchLamp { 43.0f, 22.0f };
const Point switchPivot { 43.0f, 76.0f };

// Draws in a fixed order: plate, lamp socket, lamp, metal bushing, then the lever's drop shadow
// under the lever. Later steps overlap earlier ones.
void drawSwitch (juce::Graphics& g, bool on, juce::Colour lampColour)
{
    juce::Path plate;
    plate.addRoundedRectangle (switchPlate, 10.0f);
    fillVertical (g, plate, colours::highlight, colours::deck.darker (0.3f));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (plate, juce::PathStrokeType (1.5f));

    // Lamp.
    const auto lamp = Rect (18.0f, 18.0f).withCentre (switchLamp);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillEllipse (lamp.expanded (3.0f));

    if (on)
    {
        // The halo is a radial gradient fading to transparent 16 px out, filling a 34 px circle
        // around the 18 px lamp.
        g.setGradientFill (juce::ColourGradient (lampColour.brighter (0.8f), switchLamp,
                                                 lampColour.withAlpha (0.0f), switchLamp.translated (0.0f, 16.0f),
                                                 true));
        g.fillEllipse (lamp.expanded (8.0f));
        g.setGradientFill (juce::ColourGradient (lampColour.brighter (1.2f), switchLamp.translated (-2.0f, -2.0f),
                                                 lampColour, switchLamp.translated (0.0f, 9.0f), true));
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (lampColour.darker (1.2f).brighter (0.1f), switchLamp.translated (-2.0f, -2.0f),
                                                 lampColour.darker (2.5f), switchLamp.translated (0.0f, 9.0f), true));
    }
    // Fills the lamp with whichever gradient the branch set, lit or dark.
    g.fillEllipse (lamp);

    // Bushing.
    const auto nut = Rect (40.0f, 40.0f).withCentre (switchPivot);
    g.setGradientFill (juce::ColourGradient (colours::metalLight, nut.getTopLeft(), colours::metalDark,
                                             nut.getBottomRight(), false));
    g.fillEllipse (nut);
    g.setColour (juce::Colour (0xff101010));
    g.fillEllipse (nut.reduced (9.0f));

    // Lever: a tapered bat from the pivot to a rounded tip, above the pivot when on.
    const float tipY = on ? 40.0f : 110.0f;
    const float direction = on ? -1.0f : 1.0f;
    juce::Path lever;
    lever.startNewSubPath (switchPivot.x - 6.0f, switchPivot.y);
    lever.lineTo (switchPivot.x - 8.0f, tipY - direction * 6.0f);
    lever.lineTo (switchPivot.x + 8.0f, tipY - direction * 6.0f);
    lever.lineTo (switchPivot.x + 6.0f, switchPivot.y);
    lever.closeSubPath();
    lever.addEllipse (Rect (20.0f, 16.0f).withCentre ({ switchPivot.x, tipY - direction * 4.0f }));

    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The shadow is the same lever shape offset by (3, 4), filled before the lever itself.
    g.fillPath (lever, juce::AffineTransform::translation (3.0f, 4.0f));
    g.setGradientFill (juce::ColourGradient (colours::metalLight.brighter (0.3f), { switchPivot.x - 8.0f, 0.0f },
                                             colours::metalDark, { switchPivot.x + 9.0f, 0.0f }, false));
    g.fillPath (lever);
}

juce::Image switchPicture (juce::Colour lampColour)
{
    // The picture is drawn in the "off" position, complementing the "on" switch painted in the
    // background.
    auto image = blankImage (layout::switchWidth, layout::switchHeight);
    juce::Graphics g (image);
    drawSwitch (g, false, lampColour);
    return image;
}

juce::Image switchMask()
{
    auto image = blankImage (layout::switchWidth, layout::switchHeight);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    // Expanded by 1 px with a matching corner radius, so the mask also covers the plate's outline
    // stroke.
    g.fillRoundedRectangle (switchPlate.expanded (1.0f), 11.0f);
    return image;
}

//==================================================================================================
// Knob: a knurled skirt and a cap with a cream pointer; frame k of the filmstrip has the pointer
// at k / 99 of the sweep.

const Point knobCentre { 51.0f, 51.0f };
constexpr float skirtRadius = 44.0f;
constexpr float capRadius = 33.0f;

float knobAngle (float value)
{
    // Linear map from 0 to 1 onto the layout's sweep: 0 gives the start angle, 1 the end, and 0.5
    // the midpoint.
    return layout::knobStartAngle + value * (layout::knobEndAngle - layout::knobStartAngle);
}

void drawKnob (juce::Graphics& g, float angle)
{
    const auto skirt = Rect (skirtRadius * 2.0f, skirtRadius * 2.0f).withCentre (knobCentre);
    const auto cap = Rect (capRadius * 2.0f, capRadius * 2.0f).withCentre (knobCentre);

    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.fillEllipse (skirt.expanded (4.0f).translated (0.0f, 5.0f));
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (skirt.expanded (1.0f).translated (0.0f, 3.0f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff45464a), skirt.getTopLeft(),
                                             juce::Colour (0xff121314), skirt.getBottomRight(), false));
    g.fillEllipse (skirt);

    // Knurling turns with the knob.
    constexpr int ridges = 36;
    // There are 36 ridges 10° apart, each a dark line with a highlight 0.05 rad ahead. Brightness
    // follows cos(a + 0.8), which peaks at a = −0.8 rad, about 46° left of up.
    for (int i = 0; i < ridges; ++i)
    {
        const auto a = angle + MathConstants<float>::twoPi * (float) i / ridges;
        const auto light = 0.5f + 0.5f * std::cos (a + 0.8f); // lit from the top left
        g.setColour (juce::Colour (0xff000000).withAlpha (0.55f));
        g.drawLine ({ polar (knobCentre, capRadius + 3.0f, a), polar (knobCentre, skirtRadius - 1.0f, a) }, 2.2f);
        g.setColour (juce::Colours::white.withAlpha (0.05f + 0.18f * light));
        g.drawLine ({ polar (knobCentre, capRadius + 3.0f, a + 0.05f), polar (knobCentre, skirtRadius - 1.0f, a + 0.05f) }, 1.2f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillEllipse (cap.expanded (2.0f).translated (0.0f, 1.5f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff57585d), cap.getTopLeft(),
                                             juce::Colour (0xff1f2023), cap.getBottomRight(), false));
    g.fillEllipse (cap);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.18f), cap.getTopLeft(),
                                             juce::Colours::transparentWhite, cap.getCentre(), false));
    g.fillEllipse (cap.reduced (3.0f));

    // Pointer: a line on the cap and a notch on the skirt.
    g.setColour (colours::print);
    // The cap line runs from radius 9 to 28, with a dot rounding its inner end. The skirt notch
    // spans radius 36 to 43.
    g.drawLine ({ polar (knobCentre, 9.0f, angle), polar (knobCentre, capRadius - 5.0f, angle) }, 6.0f);
    g.fillEllipse (Rect (6.0f, 6.0f).withCentre (polar (knobCentre, 9.0f, angle)));
    g.drawLine ({ polar (knobCentre, capRadius + 3.0f, angle), polar (knobCentre, skirtRadius - 1.0f, angle) }, 4.0f);
}

juce::Image knobGrid()
{
    // Dividing by sheetFrames − 1 makes the first frame value 0 and the last frame value 1.
    return frameSheet (layout::knobWidth, layout::knobHeight, [] (juce::Graphics& g, int frame)
                       { drawKnob (g, knobAngle ((float) frame / (sheetFrames - 1))); });
}

//==================================================================================================
// Wheel: a drum seen from the front, turning about a vertical axis; its ridges and the cream
// marker move across the face with the value.

const Rect drum { 3.0f, 5.0f, 311.0f, 101.0f };
// The whole value range turns the drum 160°. Ridges sit every 7°.
constexpr float wheelTurn = 160.0f * MathConstants<float>::pi / 180.0f;
constexpr float ridgeSpacing = 7.0f * MathConstants<float>::pi / 180.0f;

void drawWheel (juce::Graphics& g, float value)
{
    const auto radius = drum.getWidth() * 0.5f;
    const auto turn = value * wheelTurn;

    juce::Path body;
    body.addRoundedRectangle (drum, 8.0f);

    // Dark at both ends and lightest at 0.5, with stops at 0.35 and 0.65, so the flat rectangle
    // shades like a cylinder.
    juce::ColourGradient shade (juce::Colour (0xff0b0b0c), drum.getX(), 0.0f,
                                juce::Colour (0xff0b0b0c), drum.getRight(), 0.0f, false);
    shade.addColour (0.5, juce::Colour (0xff4a4b50));
    shade.addColour (0.35, juce::Colour (0xff3a3b3f));
    shade.addColour (0.65, juce::Colour (0xff2a2b2e));
    g.setGradientFill (shade);
    g.fillPath (body);

    // Clipping to the rounded body keeps ridges and marker inside its corners. The save state
    // restores the clip when the function returns.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (body);

    // ceil(360° / 7°) gives 52 ridges.
    const int ridges = (int) std::ceil (MathConstants<float>::twoPi / ridgeSpacing);
    for (int i = 0; i < ridges; ++i)
    {
        // Wrapped into −π…π so that cos > 0 means the ridge faces the viewer. Ridges with cos ≤
        // 0.02 are behind the drum or edge-on and are skipped.
        auto a = std::remainder ((float) i * ridgeSpacing + turn, MathConstants<float>::twoPi);
        const auto facing = std::cos (a);
        if (facing <= 0.02f)
            continue;

        // Orthographic projection about the drum's centre line (x = 158.5, radius 155.5). Width
        // scales with facing, so ridges narrow towards the sides.
        const auto x = drum.getCentreX() + radius * std::sin (a);
        const auto width = 4.5f * facing;
        g.setColour (juce::Colours::black.withAlpha (0.65f));
        g.fillRect (Rect (x - width * 0.5f, drum.getY(), width, drum.getHeight()));
        g.setColour (juce::Colours::white.withAlpha (0.22f * facing));
        g.fillRect (Rect (x + width * 0.5f, drum.getY(), std::max (1.0f, width * 0.4f), drum.getHeight()));
    }

    // The marker sits on the drum, so it turns with the ridges: from the left edge at 0 to the
    // right edge at 1.
    const auto markerAngle = -0.5f * wheelTurn + turn;
    const auto markerX = drum.getCentreX() + radius * std::sin (markerAngle);
    const auto markerWidth = 11.0f * std::cos (markerAngle);
    g.setColour (colours::print);
    g.fillRect (Rect (markerX - markerWidth * 0.5f, drum.getY(), markerWidth, drum.getHeight()));

    // Top and bottom: the drum curves away from the slot's lips.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.7f), 0.0f, drum.getY(),
                                             juce::Colours::transparentBlack, 0.0f, drum.getY() + 22.0f, false));
    g.fillRect (drum);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.8f), 0.0f, drum.getBottom(),
                                             juce::Colours::transparentBlack, 0.0f, drum.getBottom() - 26.0f, false));
    g.fillRect (drum);
}

juce::Image wheelGrid()
{
    // Uses the same 0…1 per-frame mapping as the knob strip.
    return frameSheet (layout::wheelWidth, layout::wheelHeight, [] (juce::Graphics& g, int frame)
                       { drawWheel (g, (float) frame / (sheetFrames - 1)); });
}

//==================================================================================================
// Card slot and eject lever.

const Rect ejectKey { 12.0f, 10.0f, 81.0f, 52.0f };

juce::Path slotOpening (Point origin)
{
    juce::Path p;
    // The origin shifts the layout's opening. insertMask passes zero for insert-local coordinates,
    // and drawBackground passes the card slot's position so the painted well lines up with the
    // mask.
    p.addRoundedRectangle (layout::slotOpening + origin, layout::slotCorner);
    return p;
}

juce::Image insertMask()
{
    auto image = blankImage (layout::insertWidth, layout::insertHeight);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.fillPath (slotOpening ({}));
    return image;
}

void drawEjectSymbol (juce::Graphics& g, Rect area, juce::Colour colour)
{
    juce::Path triangle;
    // The triangle fills the top 60 % of the area and the bar fills from 78 % down, leaving a gap
    // between them.
    triangle.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getY() + area.getHeight() * 0.6f,
                          area.getX(), area.getY() + area.getHeight() * 0.6f);
    g.setColour (colour);
    g.fillPath (triangle);
    g.fillRect (area.withTop (area.getY() + area.getHeight() * 0.78f));
}

juce::Image ejectLever()
{
    auto image = blankImage (layout::ejectWidth, layout::ejectHeight);
    juce::Graphics g (image);

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The shadow sits 2 px right and 4 px down, under the key.
    g.fillRoundedRectangle (ejectKey.translated (2.0f, 4.0f), 10.0f);
    juce::Path key;
    key.addRoundedRectangle (ejectKey, 10.0f);
    fillVertical (g, key, colours::metalLight, colours::metalDark);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.strokePath (key, juce::PathStrokeType (1.5f));
    drawEjectSymbol (g, Rect (30.0f, 22.0f).withCentre (ejectKey.getCentre()), juce::Colour (0xff2a2a2a));
    return image;
}

juce::Image ejectMask()
{
    auto image = blankImage (layout::ejectWidth, layout::ejectHeight);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    // Grown 2 px and extended 6 px below the key, so the mask reaches x = 95 and y = 68. That
    // covers the shadow drawn at offset (2, 4).
    g.fillRoundedRectangle (ejectKey.expanded (2.0f).withBottom (ejectKey.getBottom() + 6.0f), 11.0f);
    return image;
}

//==================================================================================================
// Background.

void drawBackground (juce::Graphics& g, const Fonts& fonts)
{
    const Rect whole (0.0f, 0.0f, (float) layout::backgroundWidth, (float) layout::backgroundHeight);
    g.setGradientFill (juce::ColourGradient (colours::panelTop, 0.0f, 0.0f,
                                             colours::panelBottom, 0.0f, whole.getBottom(), false));
    g.fillRect (whole);
    g.setColour (colours::highlight);
    g.drawLine (0.0f, 1.0f, whole.getRight(), 1.0f, 2.0f);
    g.setColour (juce::Colours::black);
    g.drawRect (whole, 1.0f);

    // Four screws sit 38 px in from each corner of the background, drawn before the offset below.
    for (auto corner : { Point (38.0f, 38.0f), Point (whole.getRight() - 38.0f, 38.0f),
                         Point (38.0f, whole.getBottom() - 38.0f), Point (whole.getRight() - 38.0f, whole.getBottom() - 38.0f) })
        drawScrew (g, corner, 13.0f, 0.6f);

    // Everything else is placed in editor coordinates.
    g.addTransform (juce::AffineTransform::translation (0.0f, layout::backgroundYOffset));

    // Name plate above the screen.
    drawEngraved (g, "NIMBRA", { 175.0f, 12.0f, 600.0f, 62.0f }, font (fonts.bold, 54.0f, 0.32f),
                  colours::print, juce::Justification::centredLeft);
    drawEngraved (g, "QUILLBIRD", { 1040.0f, 16.0f, 600.0f, 56.0f }, font (fonts.medium, 27.0f, 0.4f),
                  colours::printDim, juce::Justification::centredRight);

    // Screen bezel and glass.
    const auto bezel = layout::screen.expanded (40.0f, 38.0f);
    juce::Path bezelPath;
    bezelPath.addRoundedRectangle (bezel, 46.0f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (bezel.expanded (3.0f).translated (0.0f, 6.0f), 48.0f);
    fillVertical (g, bezelPath, colours::bezelEdge, colours::bezel);
    g.setColour (juce::Colours::black);
    g.strokePath (bezelPath, juce::PathStrokeType (2.0f));

    // The glass outline is screen-local, so it is moved to the screen's position. The lip is the
    // same shape grown 1.2 % wide and 1.6 % tall about its centre and filled first, so only a thin
    // rim shows around the glass.
    auto glass = crtGlassOutline();
    glass.applyTransform (juce::AffineTransform::translation (layout::screen.getPosition()));
    auto lip = glass;
    lip.applyTransform (juce::AffineTransform::scale (1.012f, 1.016f, glass.getBounds().getCentreX(),
                                                      glass.getBounds().getCentreY()));
    fillVertical (g, lip, juce::Colour (0xff050505), colours::bezelEdge.brighter (0.2f));

    const auto glassBounds = glass.getBounds();
    // The radial gradient runs from a brightened glass colour at the centre to near-black at the
    // top-left corner of the bounds.
    juce::ColourGradient glow (colours::glass.brighter (0.25f), glassBounds.getCentre(),
                               juce::Colour (0xff010201), glassBounds.getTopLeft(), true);
    g.setGradientFill (glow);
    g.fillPath (glass);

    // Power lamp on the bezel.
    const Point lamp { bezel.getRight() - 70.0f, bezel.getBottom() - 19.0f };
    g.setGradientFill (juce::ColourGradient (colours::phosphorBright.withAlpha (0.6f), lamp,
                                             colours::phosphorBright.withAlpha (0.0f), lamp.translated (11.0f, 0.0f), true));
    g.fillEllipse (Rect (22.0f, 22.0f).withCentre (lamp));
    g.setColour (colours::phosphorBright);
    g.fillEllipse (Rect (8.0f, 8.0f).withCentre (lamp));
    drawEngraved (g, "POWER", { lamp.x - 150.0f, lamp.y - 12.0f, 135.0f, 24.0f }, font (fonts.medium, 16.0f, 0.3f),
                  colours::printDim, juce::Justification::centredRight);

    // Control deck.
    const Rect deck (110.0f, 1318.0f, 1580.0f, 438.0f);
    juce::Path deckPath;
    deckPath.addRoundedRectangle (deck, 28.0f);
    fillVertical (g, deckPath, colours::deck.brighter (0.08f), colours::deck.darker (0.25f));
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.strokePath (deckPath, juce::PathStrokeType (2.0f));
    g.setColour (colours::highlight.withAlpha (0.6f));
    g.drawLine (deck.getX() + 28.0f, deck.getY() + 2.0f, deck.getRight() - 28.0f, deck.getY() + 2.0f, 1.5f);

    const auto labelFont = font (fonts.medium, 21.0f, 0.18f);

    // Switches, drawn on: the switch pictures cover them while off.
    for (const auto& [area, lampColour, label] : { std::tuple (layout::switch1, colours::ledOn, "BYPASS"),
                                                   std::tuple (layout::switch2, colours::phosphorBright, "MODE") })
    {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::translation (area.getPosition()));
        drawSwitch (g, true, lampColour);
        drawEngraved (g, label, { -20.0f, 126.0f, area.getWidth() + 40.0f, 26.0f }, labelFont, colours::printDim);
    }

    // Wheel slot.
    juce::Path wheelSlot;
    wheelSlot.addRoundedRectangle (layout::wheel.expanded (12.0f, 12.0f), 16.0f);
    drawWell (g, wheelSlot, 6.0f);
    drawEngraved (g, "WHEEL", layout::wheel.withY (layout::wheel.getY() - 48.0f).withHeight (26.0f),
                  labelFont, colours::printDim);

    // Knob scales.
    const char* knobNames[] = { "I", "II", "III", "IV" };
    for (int k = 0; k < 4; ++k)
    {
        // Adding knobCentre to the knob cell's position centres the scale on the filmstrip's knob.
        // Ticks use knobAngle, so tick t lines up with the pointer at value t / 10.
        const auto centre = layout::knobs[k].getPosition() + knobCentre;
        juce::Path well;
        well.addEllipse (Rect (2.0f * (skirtRadius + 6.0f), 2.0f * (skirtRadius + 6.0f)).withCentre (centre.translated (0.0f, 2.0f)));
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillPath (well);

        constexpr int ticks = 11;
        for (int t = 0; t < ticks; ++t)
        {
            const auto a = knobAngle ((float) t / (ticks - 1));
            const bool end = t == 0 || t == ticks - 1;
            g.setColour (end ? colours::print : colours::printDim);
            // Ticks span radius 56 to 64, or to 68 for the two end ticks, outside the 50 px well.
            g.drawLine ({ polar (centre, 56.0f, a), polar (centre, end ? 68.0f : 64.0f, a) }, end ? 3.5f : 2.5f);
        }

        drawEngraved (g, knobNames[k], { centre.x - 40.0f, centre.y + 62.0f, 80.0f, 26.0f }, labelFont, colours::printDim);
    }

    // Card slot: a metal frame around the opening, and the empty opening itself.
    const auto slotFrame = layout::cardSlot.withWidth (layout::cardSlot.getWidth() + 105.0f + 12.0f).expanded (14.0f, 10.0f);
    juce::Path framePath;
    framePath.addRoundedRectangle (slotFrame, 22.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (slotFrame.translated (0.0f, 4.0f).expanded (2.0f), 24.0f);
    fillVertical (g, framePath, colours::bezelEdge.brighter (0.15f), colours::bezel);
    g.setColour (juce::Colours::black);
    g.strokePath (framePath, juce::PathStrokeType (1.5f));

    const auto opening = slotOpening (layout::cardSlot.getPosition());
    drawWell (g, opening, 5.0f);
    const auto openingBounds = opening.getBounds().reduced (5.0f);
    g.setColour (juce::Colours::black);
    // A 10 px black bar crosses the opening's middle, inset 24 px at each end. The text below it
    // fills the lower 45 %.
    g.fillRect (openingBounds.withHeight (10.0f).withY (openingBounds.getCentreY() - 5.0f).reduced (24.0f, 0.0f));
    drawEngraved (g, "INSERT EFFECT CARD", openingBounds.withTrimmedTop (openingBounds.getHeight() * 0.55f),
                  font (fonts.medium, 19.0f, 0.3f), colours::printDim.darker (0.8f));

    // Eject recess: the lever sits in it while a card is inserted.
    juce::Path ejectRecess;
    // ejectKey is in the lever picture's coordinates, so adding the lever's position puts the 4 px
    // recess around the key.
    ejectRecess.addRoundedRectangle (ejectKey.expanded (4.0f) + layout::ejectLever.getPosition(), 13.0f);
    drawWell (g, ejectRecess, 4.0f);

    drawEngraved (g, "EFFECT CARD", { 175.0f, layout::cardSlot.getCentreY() - 20.0f, 350.0f, 40.0f },
                  font (fonts.medium, 24.0f, 0.3f), colours::printDim, juce::Justification::centredRight);
    drawEngraved (g, "N-5  PHOSPHOR FX", { 1330.0f, layout::cardSlot.getCentreY() - 34.0f, 330.0f, 34.0f },
                  font (fonts.bold, 22.0f, 0.25f), colours::printDim, juce::Justification::centredRight);
    drawEngraved (g, "FIVE CARDS / LOOK-AHEAD LIMITER", { 1230.0f, layout::cardSlot.getCentreY() + 2.0f, 430.0f, 28.0f },
                  font (fonts.medium, 15.0f, 0.25f), colours::printDim.darker (0.3f), juce::Justification::centredRight);
}

juce::Image background (const Fonts& fonts)
{
    auto image = blankImage (layout::backgroundWidth, layout::backgroundHeight);
    juce::Graphics g (image);
    drawBackground (g, fonts);
    return image;
}

//==================================================================================================
// Card chooser icons, in cream: the chooser draws them at reduced opacity.

juce::Image chevron (int width, int height, bool pointsLeft)
{
    auto image = blankImage (width, height);
    juce::Graphics g (image);
    const auto w = (float) width, h = (float) height;
    juce::Path p;
    p.startNewSubPath (w * 0.62f, h * 0.14f);
    p.lineTo (w * 0.28f, h * 0.5f);
    p.lineTo (w * 0.62f, h * 0.86f);
    // The left-pointing path is mirrored by x → w − x for the right arrow. The stroke is 13 % of
    // the width, about 11.3 px at 87.
    if (! pointsLeft)
        p.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (w, 0.0f));
    g.setColour (colours::print);
    g.strokePath (p, juce::PathStrokeType (w * 0.13f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    return image;
}

juce::Image smallTriangle (int width, int height, bool pointsUp)
{
    auto image = blankImage (width, height);
    juce::Graphics g (image);
    const auto w = (float) width, h = (float) height;
    juce::Path p;
    // The triangle points down with its apex at 78 % of the height. Flipping y → h − y moves the
    // apex to 22 % for the up arrow.
    p.addTriangle (w * 0.12f, h * 0.25f, w * 0.88f, h * 0.25f, w * 0.5f, h * 0.78f);
    if (pointsUp)
        p.applyTransform (juce::AffineTransform::scale (1.0f, -1.0f).translated (0.0f, h));
    g.setColour (colours::print);
    g.fillPath (p);
    return image;
}

juce::Image closeIcon()
{
    auto image = blankImage (72, 72);
    juce::Graphics g (image);
    g.setColour (colours::print);
    // A ring inset 4 px with a 4 px stroke surrounds a cross from (24, 24) to (48, 48).
    g.drawEllipse (Rect (4.0f, 4.0f, 64.0f, 64.0f), 4.0f);
    g.drawLine (24.0f, 24.0f, 48.0f, 48.0f, 6.0f);
    g.drawLine (48.0f, 24.0f, 24.0f, 48.0f, 6.0f);
    return image;
}
} // namespace

void addPanelPictures (PictureList& pictures, const Fonts& fonts)
{
    // The background lambda captures fonts by reference, so fonts must outlive any call to it.
    pictures.push_back ({ "Nimbra BG.png", [&fonts] { return background (fonts); } });
    pictures.push_back ({ "knobGrid.png", knobGrid });
    pictures.push_back ({ "wheelGrid.png", wheelGrid });
    // The two switch pictures differ only in lamp colour, using the same colours as the "on"
    // switches in the background.
    pictures.push_back ({ "switch1.png", [] { return switchPicture (colours::ledOn); } });
    pictures.push_back ({ "switch2.png", [] { return switchPicture (colours::phosphorBright); } });
    // Both switches use the same mask generator, since they share one plate shape.
    pictures.push_back ({ "Switch 1 Mask.png", switchMask });
    pictures.push_back ({ "switch 2 mask.png", switchMask });
    pictures.push_back ({ "Maskinsert.png", insertMask });
    pictures.push_back ({ "Switch eject.png", ejectLever });
    pictures.push_back ({ "Switch eject mask.png", ejectMask });
    pictures.push_back ({ "Left arrow.png", [] { return chevron (87, 99, true); } });
    pictures.push_back ({ "Right arrow.png", [] { return chevron (87, 99, false); } });
    pictures.push_back ({ "up small.png", [] { return smallTriangle (31, 28, true); } });
    pictures.push_back ({ "down small.png", [] { return smallTriangle (31, 28, false); } });
    pictures.push_back ({ "Close icon.png", closeIcon });
}
} // namespace art
