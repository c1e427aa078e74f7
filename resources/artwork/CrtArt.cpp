// The CRT screen's pictures: its mask, scanlines and frame, and each card's visualiser layers, all
// in one phosphor green on transparent ground (the screen supplies the dark glass behind them).

#include "resources/artwork/ArtKit.h"
#include "source/editor/panel/PanelLayout.h"

namespace art
{
namespace
{
using juce::MathConstants;
using Rect = juce::Rectangle<float>;
using Point = juce::Point<float>;

// Generates the CRT screen's pictures as images: a glass mask, a scanline overlay, a scale frame,
// and, for each card, a graticule or scene background plus the layer that the visualiser moves.
// Each generator draws into its own blank image, mostly of the shared cellWidth × cellHeight cell,
// through the helpers polyline, drawGraticule and drawLabel and the glow routines from ArtKit.
// Colour comes only from the phosphor palette at three strengths, so pictures differ in alpha
// rather than hue. The layers that use random numbers seed juce::Random with a constant, so every
// build redraws identical pixels. addCrtPictures pairs each generator with the file name under
// which it is listed.
constexpr int cellWidth = 1331, cellHeight = 754;
const Point visualiserCentre { cellWidth * 0.5f, cellHeight * 0.5f };

// Three strengths of one green, shared by every generator below: full-brightness trace, then 55 %
// and 25 % alpha for secondary and background marks.
const auto trace = colours::phosphorBright;
const auto dimTrace = colours::phosphor.withAlpha (0.55f);
const auto faintTrace = colours::phosphor.withAlpha (0.25f);

// Joins the points in order into one open subpath: the first point starts it and each later one
// adds a straight segment. An empty vector gives an empty path, and one point gives a subpath with
// no segments.
juce::Path polyline (const std::vector<Point>& points)
{
    juce::Path p;
    for (size_t i = 0; i < points.size(); ++i)
        i == 0 ? p.startNewSubPath (points[i]) : p.lineTo (points[i]);
    return p;
}

// A dotted graticule, as on a scope.
void drawGraticule (juce::Graphics& g, Rect area, int columns, int rows)
{
    // Dots run along columns + 1 vertical lines and rows + 1 horizontal lines, with five dots per
    // cell edge. For 10 × 6 that is 11 lines of 31 dots plus 7 lines of 51 dots. Dots at the
    // crossings are drawn twice, once by each loop.
    g.setColour (faintTrace);
    for (int c = 0; c <= columns; ++c)
        for (int r = 0; r <= rows * 5; ++r)
            g.fillEllipse (Rect (3.0f, 3.0f).withCentre ({ area.getX() + area.getWidth() * (float) c / (float) columns,
                                                           area.getY() + area.getHeight() * (float) r / (float) (rows * 5) }));
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns * 5; ++c)
            g.fillEllipse (Rect (3.0f, 3.0f).withCentre ({ area.getX() + area.getWidth() * (float) c / (float) (columns * 5),
                                                           area.getY() + area.getHeight() * (float) r / (float) rows }));
}

void drawLabel (juce::Graphics& g, const Fonts& fonts, const juce::String& text, Rect area, float height,
                juce::Justification justification = juce::Justification::centredLeft)
{
    // Every label uses the CRT face with 0.075 extra spacing and glows in mid phosphor. Only the
    // text, its box, the height and the justification vary.
    drawGlowingText (g, text, area, font (fonts.crt, height, 0.075f), colours::phosphor, justification);
}

//==================================================================================================
// Screen furniture.

juce::Image crtMask()
{
    // Covers the glass outline in opaque white on a screen-sized image, so anything drawn outside
    // the glass shape is masked out.
    auto image = blankImage ((int) layout::screen.getWidth(), (int) layout::screen.getHeight());
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.fillPath (crtGlassOutline());
    return image;
}

juce::Image scanlines()
{
    auto image = blankImage (1280, 720);
    juce::Graphics g (image);

    // Every third row lit, the next one half lit: after the screen's stretch and blur this gives a
    // faint, even line structure.
    for (int y = 0; y < image.getHeight(); ++y)
    {
        // Row index modulo 3: rows 0, 3, 6… at full alpha, rows 1, 4, 7… at 0.4, and rows 2, 5, 8…
        // left empty. The 720 rows give 240 of each kind.
        const auto row = y % 3;
        if (row == 2)
            continue;
        g.setColour (colours::phosphorBright.withAlpha (row == 0 ? 1.0f : 0.4f));
        g.fillRect (0, y, image.getWidth(), 1);
    }

    return image;
}

juce::Image frame()
{
    auto image = blankImage (cellWidth, cellHeight);
    juce::Graphics g (image);
    // Inset 14 px on every side, giving a 1303 × 726 border.
    const Rect border (14.0f, 14.0f, cellWidth - 28.0f, cellHeight - 28.0f);

    juce::Path outline;
    outline.addRoundedRectangle (border, 26.0f);
    strokeGlowing (g, outline, 4.0f, colours::phosphor, 14.0f);

    // Scale marks along the edges and corner brackets inside.
    g.setColour (dimTrace);
    // There are 19 top and bottom ticks at twentieths, and every fifth one (i = 5, 10, 15) is 18
    // px long instead of 9. For example, i = 5 sits at x = 14 + 1303 × 0.25 ≈ 339.8.
    for (int i = 1; i < 20; ++i)
    {
        const auto x = border.getX() + border.getWidth() * (float) i / 20.0f;
        const auto len = i % 5 == 0 ? 18.0f : 9.0f;
        g.drawLine (x, border.getY(), x, border.getY() + len, 2.0f);
        g.drawLine (x, border.getBottom(), x, border.getBottom() - len, 2.0f);
    }
    // There are 11 side ticks at twelfths, and every third one (i = 3, 6, 9) is long. Both loops
    // skip the corners, where the rounded outline bends.
    for (int i = 1; i < 12; ++i)
    {
        const auto y = border.getY() + border.getHeight() * (float) i / 12.0f;
        const auto len = i % 3 == 0 ? 18.0f : 9.0f;
        g.drawLine (border.getX(), y, border.getX() + len, y, 2.0f);
        g.drawLine (border.getRight(), y, border.getRight() - len, y, 2.0f);
    }
    return image;
}

//==================================================================================================
// Notches: a figure turning on a plinth, over a response with sweeping notches.

juce::Image notchesBackground (const Fonts& fonts)
{
    auto image = blankImage (cellWidth, cellHeight);
    juce::Graphics g (image);
    // The plot area is inset 60 px, spanning x 60…1271 and y 60…694.
    drawGraticule (g, { 60.0f, 60.0f, cellWidth - 120.0f, cellHeight - 120.0f }, 10, 6);

    std::vector<Point> curve;
    for (int i = 0; i <= 600; ++i)
    {
        const auto t = (float) i / 600.0f;
        // The phase rises as t^1.5, so half-phase reaches 6π at t = 1. |cos| of it hits zero six
        // times, at t^1.5 = (k + 0.5) / 6. The first notch is at t ≈ 0.19, and later ones crowd
        // towards the right.
        const auto phase = std::pow (t, 1.5f) * 6.0f * MathConstants<float>::twoPi;
        // The 0.3 exponent keeps depth near 1 except close to each zero. The curve therefore sits
        // flat at y = 490 and drops in sharp notches to y = 600.
        const auto depth = std::pow (std::abs (std::cos (phase * 0.5f)), 0.3f);
        curve.push_back ({ 60.0f + t * (cellWidth - 120.0f), 600.0f - 110.0f * depth });
    }
    strokeGlowing (g, polyline (curve), 3.5f, colours::phosphor, 12.0f);

    drawLabel (g, fonts, "PHASE", { 70.0f, 70.0f, 400.0f, 50.0f }, 40.0f);
    drawLabel (g, fonts, "NOTCH", { 70.0f, 118.0f, 400.0f, 50.0f }, 40.0f);
    // Four labels are spaced 383.7 px apart from x = 60. The last box, at 1211, is 120 wide and
    // ends exactly at cellWidth (1331).
    const char* ticks[] = { "20", "200", "2K", "20K" };
    for (int i = 0; i < 4; ++i)
        drawLabel (g, fonts, ticks[i], { 60.0f + (float) i * (cellWidth - 180.0f) / 3.0f, 640.0f, 120.0f, 40.0f }, 30.0f,
                   juce::Justification::centred);
    return image;
}

// A figure of revolution: radius against height, 0..1 down the cell.
float figureRadius (float t)
{
    // The head is a half-ellipse profile over t 0…0.2: zero at both ends and 0.32 at t = 0.1.
    const auto head = t < 0.2f ? std::sqrt (std::max (0.0f, 1.0f - std::pow ((t - 0.1f) / 0.1f, 2.0f))) * 0.32f : 0.0f;
    const auto neck = t >= 0.2f && t < 0.26f ? 0.14f : 0.0f;
    // The body goes from 0.55 at t = 0.26, down to about 0.325 at t = 0.56, and up to about 0.64
    // just before 0.86.
    const auto body = t >= 0.26f && t < 0.86f ? 0.55f - 0.3f * std::sin ((t - 0.26f) / 0.6f * MathConstants<float>::pi) * 0.9f + 0.15f * (t - 0.26f) : 0.0f;
    const auto base = t >= 0.86f ? 0.8f : 0.0f;
    // Each piece is zero outside its own range and none is negative, so the max picks the active
    // piece. The radius stays within 0…0.8.
    return std::max ({ head, neck, body, base });
}

void drawFigure (juce::Graphics& g, float turn)
{
    // The same 196 × 415 size is passed to frameSheet, so one frame fills one sheet cell.
    constexpr float width = 196.0f, height = 415.0f;
    const auto cx = width * 0.5f;
    const auto maxRadius = width * 0.44f;
    constexpr float tilt = 0.22f;
    constexpr int rings = 14;
    constexpr int meridians = 10;

    // Maps height t and angle round the axis to the sheet. Each sin gives the sideways offset, and
    // the 0.22 tilt turns each ring into a flat ellipse whose near side (cos > 0) lies lower. The
    // maximum radius is 0.44 × 196 ≈ 86 px, and the base ring is about 69 px.
    auto project = [&] (float t, float angle)
    {
        const auto r = figureRadius (t) * maxRadius;
        return Point (cx + r * std::sin (angle), 12.0f + t * (height - 40.0f) + r * std::cos (angle) * tilt);
    };

    // Only the near side is drawn: a solid-looking figure, and a lighter sheet to ship.
    for (const bool front : { true })
    {
        for (int m = 0; m < meridians; ++m)
        {
            // Ten meridians are set 36° apart and all shifted by turn, so the whole wireframe
            // rotates together.
            const auto angle = turn + MathConstants<float>::twoPi * (float) m / meridians;
            const auto facing = std::cos (angle);
            // Meridians with cos(angle) ≤ 0 lie on the far side and are skipped.
            if ((facing > 0.0f) != front)
                continue;
            std::vector<Point> line;
            for (int i = 0; i <= 80; ++i)
                line.push_back (project ((float) i / 80.0f, angle));
            // One meridian is the figure's face, so a whole turn reads as one.
            const auto colour = m == 0 ? trace : colours::phosphor.withAlpha (front ? 0.4f + 0.6f * facing : 0.25f);
            g.setColour (colour);
            g.strokePath (polyline (line), juce::PathStrokeType (m == 0 ? 4.0f : 2.0f));
        }

        for (int r = 0; r <= rings; ++r)
        {
            const auto t = (float) r / rings;
            // Rings where the radius is below 0.02 of maximum are skipped. That covers t = 0 and t
            // = 1/14 ≈ 0.07 (r ≈ 0), which would otherwise be single points.
            if (figureRadius (t) < 0.02f)
                continue;
            std::vector<Point> arc;
            for (int i = 0; i <= 40; ++i)
            {
                // Arc angles run from −π/2 to π/2 through 0, which is the half of each ring with
                // cos ≥ 0, facing the viewer.
                const auto a = (front ? -0.5f : 0.5f) * MathConstants<float>::pi + MathConstants<float>::pi * (float) i / 40.0f;
                arc.push_back (project (t, a));
            }
            g.setColour (colours::phosphor.withAlpha (front ? 0.8f : 0.25f));
            g.strokePath (polyline (arc), juce::PathStrokeType (front ? 2.0f : 1.5f));
        }
    }

    // The face: two eyes on the head, visible while they turn towards the viewer.
    const auto facing = std::cos (turn);
    // Both eyes take their visibility from cos(turn), not from their own ±0.35 rad positions.
    if (facing > 0.0f)
        for (const auto offset : { -0.35f, 0.35f })
        {
            const auto eye = project (0.09f, turn + offset);
            g.setColour (trace.withAlpha (facing));
            // Eye width shrinks as 9 × facing + 2, so at turn 0 each eye is 11 × 7, narrowing
            // towards 2 px edge-on.
            g.fillEllipse (Rect (9.0f * facing + 2.0f, 7.0f).withCentre (eye));
        }
}

juce::Image rotatingFigureSheet()
{
    // Frame k shows the figure turned by k / 100 of a turn; the visualiser plays it backwards.
    return frameSheet (196, 415, [] (juce::Graphics& g, int frame)
                       { drawFigure (g, MathConstants<float>::twoPi * (float) frame / sheetFrames); });
}

//==================================================================================================
// Singularity: a star field, and a black hole that the visualiser shears to and fro.

juce::Image milkyWay()
{
    auto image = blankImage (cellWidth, cellHeight);
    juce::Graphics g (image);
    // With the seed fixed, the stars land in the same places on every build. The band's draws come
    // first, so changing the 900 count also moves the 500 field stars.
    juce::Random random (1969);

    // A faint band across the field, thick with small stars.
    {
        juce::Graphics::ScopedSaveState state (g);
        // Rotating about the cell centre tilts the band. Its extra 200 px on each side extends it
        // past the left and right cell edges.
        g.addTransform (juce::AffineTransform::rotation (-0.35f, visualiserCentre.x, visualiserCentre.y));
        const Rect band (-200.0f, visualiserCentre.y - 120.0f, cellWidth + 400.0f, 240.0f);
        // The glow is split in two: the upper half fades from 0.22 alpha at the centre line to 0
        // at the top edge. Then point2 is moved to the bottom edge so the lower half fades the
        // same way.
        juce::ColourGradient glow (colours::phosphor.withAlpha (0.22f), 0.0f, band.getCentreY(),
                                   colours::phosphor.withAlpha (0.0f), 0.0f, band.getY(), false);
        g.setGradientFill (glow);
        g.fillRect (band.withBottom (band.getCentreY()));
        glow.point2 = { 0.0f, band.getBottom() };
        g.setGradientFill (glow);
        g.fillRect (band.withTop (band.getCentreY()));

        for (int i = 0; i < 900; ++i)
        {
            const auto x = band.getX() + random.nextFloat() * band.getWidth();
            // The difference of two uniform draws is triangular on −1…1 and peaks at 0, so stars
            // thicken towards the band's centre line. They spread up to ±144 px, a little beyond
            // the 120 px half-height of the glow.
            const auto spread = random.nextFloat() - random.nextFloat();
            const auto y = band.getCentreY() + spread * band.getHeight() * 0.6f;
            g.setColour (colours::phosphorBright.withAlpha (0.2f + 0.5f * random.nextFloat()));
            g.fillEllipse (Rect (1.6f, 1.6f).withCentre ({ x, y }));
        }
    }

    for (int i = 0; i < 500; ++i)
    {
        const Point star (random.nextFloat() * cellWidth, random.nextFloat() * cellHeight);
        // Cubing the draw skews sizes small. Only draws above about 0.916 give sizes over 3.2, so
        // roughly 8 % of the stars get the cross flare below.
        const auto size = 1.2f + 2.6f * std::pow (random.nextFloat(), 3.0f);
        g.setColour (colours::phosphorBright.withAlpha (0.35f + 0.65f * random.nextFloat()));
        g.fillEllipse (Rect (size, size).withCentre (star));

        if (size > 3.2f)
        {
            g.setColour (colours::phosphorBright.withAlpha (0.5f));
            g.drawLine (star.x - 9.0f, star.y, star.x + 9.0f, star.y, 1.0f);
            g.drawLine (star.x, star.y - 9.0f, star.x, star.y + 9.0f, 1.0f);
        }
    }
    return image;
}

juce::Image singularityLayer()
{
    auto image = blankImage (cellWidth, cellHeight);
    juce::Graphics g (image);
    const auto centre = visualiserCentre;
    constexpr float horizon = 120.0f;

    // Matter pulled into long threads, spiralling in.
    juce::Random random (42);
    for (int i = 0; i < 14; ++i)
    {
        const auto start = random.nextFloat() * MathConstants<float>::twoPi;
        const auto reach = 300.0f + random.nextFloat() * 280.0f;
        std::vector<Point> thread;
        for (int s = 0; s <= 120; ++s)
        {
            const auto t = (float) s / 120.0f;
            // Each thread starts at reach (300…580 px) and closes linearly to the horizon radius
            // of 120 while turning 2.6 rad. The y offset is squashed by 0.42 to lie in the tilted
            // disc plane.
            const auto r = horizon + (reach - horizon) * (1.0f - t);
            const auto a = start + t * 2.6f;
            thread.push_back (centre + Point (std::cos (a) * r, std::sin (a) * r * 0.42f));
        }
        g.setColour (colours::phosphor.withAlpha (0.35f + 0.3f * random.nextFloat()));
        g.strokePath (polyline (thread), juce::PathStrokeType (2.0f));
    }

    // The disc behind the hole, bent up over it, then the hole, then the disc in front.
    for (int ring = 0; ring < 7; ++ring)
    {
        const auto rx = horizon * (1.5f + 0.32f * (float) ring);
        juce::Path back;
        // Arcs from −π/2 to π/2, measured clockwise from twelve o'clock, give upper halves raised
        // 8 px. Ring 0 spans 171 × 138 px, and ring 6 spans 390 × 210. They are drawn before the
        // hole so the black disc covers their middles.
        back.addCentredArc (centre.x, centre.y - 8.0f, rx * 0.95f, horizon * (1.15f + 0.1f * (float) ring), 0.0f,
                            -MathConstants<float>::halfPi, MathConstants<float>::halfPi, true);
        strokeGlowing (g, back, 2.5f, colours::phosphor.withAlpha (0.8f - 0.08f * (float) ring), 8.0f);
    }

    // The hole is opaque black, 240 px across. On this otherwise transparent layer it hides the
    // threads and back arcs behind it, and the photon ring of 252 px sits just outside it.
    g.setColour (juce::Colours::black);
    g.fillEllipse (Rect (horizon * 2.0f, horizon * 2.0f).withCentre (centre));
    juce::Path photonRing;
    photonRing.addEllipse (Rect (horizon * 2.1f, horizon * 2.1f).withCentre (centre));
    strokeGlowing (g, photonRing, 4.0f, trace, 16.0f);

    for (int ring = 0; ring < 7; ++ring)
    {
        const auto rx = horizon * (1.5f + 0.32f * (float) ring);
        juce::Path front;
        // Arcs from π/2 to 3π/2 pass through six o'clock, giving lower halves flattened to 0.2 of
        // their width. Ring 0 dips only 36 px below centre, within the hole, so these strokes
        // cross in front of it.
        front.addCentredArc (centre.x, centre.y, rx, rx * 0.2f, 0.0f,
                             MathConstants<float>::halfPi, MathConstants<float>::halfPi * 3.0f, true);
        strokeGlowing (g, front, 3.0f, trace.withAlpha (1.0f - 0.1f * (float) ring), 10.0f);
    }
    return image;
}

//==================================================================================================
// Vevar Ovezaz: a sweep scope whose swirl turns.

const Point swirlCentre { 663.0f, 295.0f };
// The scope circle spans y 5…585 about its centre.
constexpr float swirlRadius = 290.0f;

juce::Image vevarOvezazStatic (const Fonts& fonts)
{
    auto image = blankImage (cellWidth, cellHeight);
    juce::Graphics g (image);

    juce::Path scope;
    scope.addEllipse (Rect (swirlRadius * 2.0f, swirlRadius * 2.0f).withCentre (swirlCentre));
    strokeGlowing (g, scope, 3.0f, colours::phosphor, 12.0f);
    g.setColour (faintTrace);
    for (const auto r : { 0.33f, 0.66f })
        g.drawEllipse (Rect (swirlRadius * 2.0f * r, swirlRadius * 2.0f * r).withCentre (swirlCentre), 2.0f);
    g.drawLine (swirlCentre.x - swirlRadius, swirlCentre.y, swirlCentre.x + swirlRadius, swirlCentre.y, 1.5f);
    g.drawLine (swirlCentre.x, swirlCentre.y - swirlRadius, swirlCentre.x, swirlCentre.y + swirlRadius, 1.5f);

    g.setColour (dimTrace);
    for (int i = 0; i < 72; ++i)
    {
        const auto a = MathConstants<float>::twoPi * (float) i / 72.0f;
        // There are 72 ticks at 5° intervals, placed clockwise from up. Every sixth one (each 30°)
        // reaches 26 px out instead of 14.
        const auto inner = swirlRadius + 6.0f, outer = swirlRadius + (i % 6 == 0 ? 26.0f : 14.0f);
        g.drawLine ({ swirlCentre + Point (std::sin (a), -std::cos (a)) * inner,
                      swirlCentre + Point (std::sin (a), -std::cos (a)) * outer }, 2.0f);
    }

    // The delay network at the sides: taps feeding back into the sweep.
    for (const auto side : { -1.0f, 1.0f })
    {
        // The two columns stand at x = 193 and x = 1133.
        const auto x = swirlCentre.x + side * 470.0f;
        for (int tap = 0; tap < 4; ++tap)
        {
            // Boxes are 60 px tall at y = 130, 240, 350 and 460. Each arrow runs 48 px from a box
            // bottom (for example 190 → 238) to just above the next box.
            const Rect box (x - 55.0f, 130.0f + (float) tap * 110.0f, 110.0f, 60.0f);
            juce::Path boxPath;
            boxPath.addRoundedRectangle (box, 8.0f);
            strokeGlowing (g, boxPath, 2.5f, colours::phosphor.withAlpha (0.8f), 8.0f);
            g.setColour (dimTrace);
            if (tap < 3)
                g.drawArrow ({ box.getCentreX(), box.getBottom(), box.getCentreX(), box.getBottom() + 48.0f }, 2.0f, 12.0f, 10.0f);
            // The left column is labelled T1–T4 and the right column T5–T8.
            drawLabel (g, fonts, "T" + juce::String (side < 0 ? tap + 1 : tap + 5), box, 30.0f, juce::Justification::centred);
        }
    }

    drawLabel (g, fonts, "SWEEP", { 70.0f, 660.0f, 300.0f, 50.0f }, 40.0f);
    drawLabel (g, fonts, "DECAY", { cellWidth - 370.0f, 660.0f, 300.0f, 50.0f }, 40.0f, juce::Justification::centredRight);
    return image;
}

juce::Image vevarOvezazSwirl()
{
    auto image = blankImage (596, 590);
    juce::Graphics g (image);
    // Centre of the 596 × 590 image. The arms reach radius 270, 20 px inside swirlRadius.
    const Point centre (298.0f, 295.0f);

    for (int arm = 0; arm < 4; ++arm)
    {
        std::vector<Point> spiral;
        for (int i = 0; i <= 240; ++i)
        {
            const auto t = (float) i / 240.0f;
            // Four arms are set a quarter turn apart, and each winds 1.7 turns.
            const auto a = (float) arm * MathConstants<float>::halfPi + t * 3.4f * MathConstants<float>::pi;
            // Radius grows as 270√t while angle grows linearly, so the arms open quickly near the
            // hub and wind tighter towards the rim.
            spiral.push_back (centre + Point (std::cos (a), std::sin (a)) * (270.0f * std::sqrt (t)));
        }
        // Arm 0 is brighter and thicker, giving the turning layer a visible reference.
        strokeGlowing (g, polyline (spiral), arm == 0 ? 5.0f : 3.0f, arm == 0 ? trace : colours::phosphor, 12.0f);
    }

    // The fixed seed gives 120 dots scattered between radius 30 and 270.
    juce::Random random (7);
    for (int i = 0; i < 120; ++i)
    {
        const auto r = 30.0f + random.nextFloat() * 240.0f;
        const auto a = random.nextFloat() * MathConstants<float>::twoPi;
        g.setColour (trace.withAlpha (0.3f + 0.6f * random.nextFloat()));
        g.fillEllipse (Rect (4.0f, 4.0f).withCentre (centre + Point (std::cos (a), std::sin (a)) * r));
    }

    juce::Path hub;
    hub.addEllipse (Rect (36.0f, 36.0f).withCentre (centre));
    fillGlowing (g, hub, trace, 14.0f);
    return image;
}

//==================================================================================================
// Canyon: a wireframe canyon, deep and wide; the visualiser zooms towards its lower right.

float canyonHeight (float x, float depth)
{
    // Walls rise on both sides of a winding floor.
    const auto floorCentre = 0.5f + 0.12f * std::sin (depth * 5.0f);
    // The floor centre wanders between x = 0.38 and 0.62 as depth changes.
    const auto distance = std::abs (x - floorCentre);
    // Within 0.08 of the floor centre the wall is 0, giving a flat floor. It ramps to 1 at a
    // distance of about 0.41, and the 1.6 power makes the slope start gently.
    const auto wall = std::pow (juce::jlimit (0.0f, 1.0f, (distance - 0.08f) * 3.0f), 1.6f);
    const auto ledges = 0.06f * std::sin (x * 37.0f + depth * 11.0f) + 0.04f * std::sin (x * 91.0f - depth * 7.0f);
    // The ripple adds up to ±0.03 even on the floor. The result therefore runs from about −0.03 to
    // 1.03.
    return wall * (0.9f + ledges) + ledges * 0.3f;
}

juce::Image canyonPicture (const Fonts& fonts)
{
    auto image = blankImage (cellWidth, cellHeight);
    juce::Graphics g (image);
    constexpr float horizon = 170.0f;
    const Point vanish (cellWidth * 0.5f, horizon);

    auto project = [&] (float x, float depth)
    {
        // depth 0 is at the viewer (bottom), 1 at the horizon.
        const auto scale = 1.0f / (1.0f + depth * 7.0f);
        // At depth 0 the row is 1.15 × cellWidth wide, so it overhangs both sides by 7.5 % of the
        // width.
        const auto sx = vanish.x + (x - 0.5f) * cellWidth * 1.15f * scale;
        // Ground y is 170 + 624 × scale. At depth 0 that is 794, 40 px below the cell, and at
        // depth 1 it is 248.
        const auto ground = horizon + (cellHeight + 40.0f - horizon) * scale;
        return Point (sx, ground - canyonHeight (x, depth) * 700.0f * scale);
    };

    constexpr int rows = 28, columns = 48;
    // Rows are drawn from the horizon towards the viewer, so nearer strokes land on top. Alpha
    // falls from 0.95 near to 0.35 far, and the nearest row (r = 0) is thickened.
    for (int r = rows; r >= 0; --r)
    {
        const auto depth = (float) r / rows;
        std::vector<Point> line;
        for (int c = 0; c <= 160; ++c)
            line.push_back (project ((float) c / 160.0f, depth));
        g.setColour (colours::phosphor.withAlpha (0.95f - 0.6f * depth));
        g.strokePath (polyline (line), juce::PathStrokeType (r == 0 ? 3.5f : 2.0f));
    }
    // There are 49 lengthwise lines, each sampled at 61 depths so they follow the walls' bends.
    for (int c = 0; c <= columns; ++c)
    {
        std::vector<Point> line;
        for (int r = 0; r <= 60; ++r)
            line.push_back (project ((float) c / columns, (float) r / 60.0f));
        g.setColour (colours::phosphor.withAlpha (0.45f));
        g.strokePath (polyline (line), juce::PathStrokeType (1.5f));
    }

    // Echoes rising from the floor.
    for (int echo = 0; echo < 5; ++echo)
    {
        juce::Path arc;
        const auto w = 60.0f + 70.0f * (float) echo;
        // Arcs from −1 to 1 rad about twelve o'clock are centred at (665.5, 370). Widths run
        // 60…340 px, and each is 17 % dimmer than the one before.
        arc.addCentredArc (vanish.x, horizon + 200.0f, w, w * 0.5f, 0.0f, -1.0f, 1.0f, true);
        strokeGlowing (g, arc, 2.5f, trace.withAlpha (1.0f - 0.17f * (float) echo), 8.0f);
    }

    drawLabel (g, fonts, "GORGE", { 70.0f, 60.0f, 300.0f, 50.0f }, 40.0f);
    return image;
}

//==================================================================================================
// Zozad Oziro Dorod: a stereo field, and a peacock whose ghosts spread to both sides.

juce::Image zozadBase (const Fonts& fonts)
{
    auto image = blankImage (cellWidth, cellHeight);
    juce::Graphics g (image);

    const auto floorY = 690.0f;
    g.setColour (dimTrace);
    g.drawLine (60.0f, floorY, cellWidth - 60.0f, floorY, 2.5f);
    for (int i = 0; i <= 20; ++i)
    {
        const auto x = 60.0f + (cellWidth - 120.0f) * (float) i / 20.0f;
        g.drawLine (x, floorY, x, floorY + (i % 5 == 0 ? 22.0f : 10.0f), 2.0f);
    }
    const float dashes[] = { 12.0f, 12.0f };
    juce::Path centreLine;
    // createDashedStroke writes the outline of 12 px dashes and 12 px gaps into centreLine. That
    // outline is then filled rather than stroked.
    juce::PathStrokeType (2.0f).createDashedStroke (centreLine, polyline ({ { cellWidth * 0.5f, 60.0f }, { cellWidth * 0.5f, floorY } }),
                                                    dashes, 2);
    g.setColour (faintTrace);
    g.fillPath (centreLine);

    drawLabel (g, fonts, "L", { 70.0f, 60.0f, 100.0f, 80.0f }, 64.0f);
    drawLabel (g, fonts, "R", { cellWidth - 170.0f, 60.0f, 100.0f, 80.0f }, 64.0f, juce::Justification::centredRight);
    // The box spans y 700…744, below the floor line at 690.
    drawLabel (g, fonts, "WIDTH", { cellWidth * 0.5f - 150.0f, 700.0f, 300.0f, 44.0f }, 34.0f, juce::Justification::centred);
    return image;
}

juce::Image peacock()
{
    auto image = blankImage (727, 534);
    juce::Graphics g (image);
    // The root is the horizontal centre of the 727 px width. All feathers and the bird are placed
    // relative to it.
    const Point root (363.5f, 395.0f);

    // The tail: rows of feathers fanned out, each ending in an eye.
    constexpr int feathers = 17;
    // Row 0 has 17 long feathers over 2.6 rad. Row 1 has 16 shorter ones over 2.2 rad, offset half
    // a step so they fall between. Row 1's angles reach ±1.031, symmetric about vertical. Drawing
    // row 1 second puts it over row 0.
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < feathers - row; ++i)
        {
            const auto spread = row == 0 ? 2.6f : 2.2f;
            // Angles are measured clockwise from up. Row 0 at i = 0 is at −1.3 rad, putting its
            // tip near x = 36, y = 304, which still fits the image.
            const auto a = -0.5f * spread + spread * ((float) i + 0.5f * (float) row) / (feathers - 1);
            const auto length = row == 0 ? 340.0f : 230.0f;
            const auto dir = Point (std::sin (a), -std::cos (a));
            const auto tip = root + dir * length;
            g.setColour (colours::phosphor.withAlpha (0.6f));
            // Shafts start 60 px out from the root, leaving the body area clear.
            g.drawLine ({ root + dir * 60.0f, tip }, 2.0f);
            for (int barb = 1; barb < 8; ++barb)
            {
                // Seven barb pairs sit at eighths of the shaft. Each points about 45° forward to
                // either side, about 14 px long.
                const auto at = root + dir * (60.0f + (length - 60.0f) * (float) barb / 8.0f);
                const Point side (-dir.y, dir.x);
                g.drawLine ({ at, at + (dir + side) * 10.0f }, 1.2f);
                g.drawLine ({ at, at + (dir - side) * 10.0f }, 1.2f);
            }
            juce::Path eye;
            eye.addEllipse (Rect (34.0f, 44.0f).withCentre (tip));
            strokeGlowing (g, eye, 3.0f, trace, 8.0f);
            g.setColour (trace);
            g.fillEllipse (Rect (14.0f, 18.0f).withCentre (tip));
        }

    // The bird: body, neck, head and crest.
    juce::Path body;
    body.addEllipse (Rect (70.0f, 120.0f).withCentre (root.translated (0.0f, -10.0f)));
    body.startNewSubPath (root.x - 8.0f, root.y - 60.0f);
    body.cubicTo (root.x - 30.0f, root.y - 110.0f, root.x + 10.0f, root.y - 140.0f, root.x - 4.0f, root.y - 170.0f);
    fillGlowing (g, body, colours::phosphor, 12.0f);
    juce::Path head;
    head.addEllipse (Rect (30.0f, 26.0f).withCentre (root.translated (-4.0f, -178.0f)));
    // The beak is a small triangle pointing left, ending 36 px left of the root.
    head.addTriangle (root.x - 18.0f, root.y - 180.0f, root.x - 36.0f, root.y - 172.0f, root.x - 16.0f, root.y - 170.0f);
    fillGlowing (g, head, trace, 10.0f);
    for (int i = -2; i <= 2; ++i)
    {
        // Five crest plumes fan from one point 190 px above the root to tips 9 px apart at 222 px.
        const auto tip = root.translated (-4.0f + (float) i * 9.0f, -222.0f);
        g.setColour (trace);
        g.drawLine ({ root.translated (-4.0f, -190.0f), tip }, 2.0f);
        g.fillEllipse (Rect (7.0f, 7.0f).withCentre (tip));
    }
    return image;
}
} // namespace

// Each entry pairs a file name with a function that draws the picture when called. The lambdas
// capture fonts by reference, so fonts must outlive any call to those entries.
void addCrtPictures (PictureList& pictures, const Fonts& fonts)
{
    pictures.push_back ({ "crtMask.png", crtMask });
    pictures.push_back ({ "scanlines.png", scanlines });
    pictures.push_back ({ "Frame.png", frame });
    pictures.push_back ({ "Notches crt new.png", [&fonts] { return notchesBackground (fonts); } });
    pictures.push_back ({ "rotating silouette opt70.png", rotatingFigureSheet });
    pictures.push_back ({ "Singularity crt.png", singularityLayer });
    pictures.push_back ({ "milky way.png", milkyWay });
    pictures.push_back ({ "Vevar ovezaz crt static part.png", [&fonts] { return vevarOvezazStatic (fonts); } });
    pictures.push_back ({ "Vevar ovezaz crt moving part.png", vevarOvezazSwirl });
    pictures.push_back ({ "Canyon crt.png", [&fonts] { return canyonPicture (fonts); } });
    pictures.push_back ({ "Zozad oziro dorod base.png", [&fonts] { return zozadBase (fonts); } });
    pictures.push_back ({ "Zozad oziro dorod peacock.png", peacock });
}
} // namespace art
