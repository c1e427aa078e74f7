// The container's header, footer, menu and dialog pictures, the About logo, and the catalogue
// entries that nothing draws.

#include "resources/artwork/ArtKit.h"

namespace art
{
namespace
{
using Rect = juce::Rectangle<float>;

// The maker's mark: a quill, nib at the lower left.
juce::Path quill (Rect area)
{
    // The outline is built in the unit square and then mapped into area.
    juce::Path p;
    p.startNewSubPath (0.12f, 0.92f);
    p.cubicTo (0.2f, 0.55f, 0.48f, 0.18f, 0.92f, 0.06f);
    // The two cubics run out to the tip at (0.92, 0.06) along different curves and meet again at
    // the nib, forming the vane.
    p.cubicTo (0.84f, 0.4f, 0.6f, 0.68f, 0.12f, 0.92f);
    p.closeSubPath();
    // The scale comes first, then the translation, so the unit corner (0, 0) lands on the area's
    // top-left.
    p.applyTransform (juce::AffineTransform::scale (area.getWidth(), area.getHeight()).translated (area.getPosition()));
    return p;
}

void drawQuill (juce::Graphics& g, Rect area)
{
    const auto feather = quill (area);
    g.setColour (colours::accent);
    g.fillPath (feather);

    // Spine and the cuts in the vane.
    auto at = [area] (float x, float y) { return juce::Point<float> (area.getX() + x * area.getWidth(), area.getY() + y * area.getHeight()); };
    // The lines are drawn in the header's dark colour over the accent fill, as cuts. Their widths
    // are fractions of the area width.
    g.setColour (colours::headerDark);
    // The spine starts at (0.1, 0.96), beyond the vane's nib point at (0.12, 0.92).
    g.drawLine ({ at (0.1f, 0.96f), at (0.82f, 0.16f) }, area.getWidth() * 0.035f);
    g.drawLine ({ at (0.55f, 0.5f), at (0.8f, 0.42f) }, area.getWidth() * 0.03f);
    g.drawLine ({ at (0.38f, 0.68f), at (0.5f, 0.74f) }, area.getWidth() * 0.03f);
}

juce::Image headerLogo (const Fonts& fonts)
{
    // The quill occupies the left 64 pixels, and the name is set from x = 76 across the remaining
    // 247.
    auto image = blankImage (323, 75);
    juce::Graphics g (image);
    drawQuill (g, { 4.0f, 6.0f, 60.0f, 63.0f });
    g.setColour (colours::print);
    g.setFont (font (fonts.bold, 40.0f, 0.14f));
    g.drawText ("QUILLBIRD", Rect (76.0f, 0.0f, 247.0f, 75.0f), juce::Justification::centredLeft, false);
    return image;
}

juce::Image footerLogo()
{
    auto image = blankImage (84, 75);
    juce::Graphics g (image);
    // The footer shows the quill alone, without the name.
    drawQuill (g, { 10.0f, 6.0f, 64.0f, 63.0f });
    return image;
}

juce::Image updateNotification()
{
    auto image = blankImage (96, 75);
    juce::Graphics g (image);
    g.setColour (colours::accent);
    g.fillRoundedRectangle (Rect (4.0f, 8.0f, 88.0f, 59.0f), 16.0f);
    g.setColour (colours::headerDark);
    // The arrow runs down from y 16 to 52 with a 7-pixel shaft and a head 24 wide and 18 long. The
    // bar below it spans 55 to 60.
    g.drawArrow ({ 48.0f, 16.0f, 48.0f, 52.0f }, 7.0f, 24.0f, 18.0f);
    g.fillRect (Rect (28.0f, 55.0f, 40.0f, 5.0f));
    return image;
}

juce::Image presetStripBackground()
{
    auto image = blankImage (750, 74);
    juce::Graphics g (image);
    // The pill is inset 1 pixel, so the 2-pixel border, half of which lies outside the pill, stays
    // inside the 750 x 74 image.
    const Rect pill (1.0f, 1.0f, 748.0f, 72.0f);
    g.setColour (colours::stripDark);
    g.fillRoundedRectangle (pill, 20.0f);
    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawRoundedRectangle (pill, 20.0f, 2.0f);
    return image;
}

juce::Path heart (Rect area)
{
    juce::Path p;
    const auto w = area.getWidth(), h = area.getHeight();
    // The coordinates are fractions of w and h, so only a translation is needed afterwards. The
    // outline starts and ends at the bottom tip (0.5, 0.95).
    p.startNewSubPath (0.5f * w, 0.95f * h);
    p.cubicTo (0.15f * w, 0.7f * h, 0.0f, 0.48f * h, 0.04f * w, 0.27f * h);
    p.cubicTo (0.1f * w, 0.02f * h, 0.42f * w, 0.0f, 0.5f * w, 0.24f * h);
    p.cubicTo (0.58f * w, 0.0f, 0.9f * w, 0.02f * h, 0.96f * w, 0.27f * h);
    p.cubicTo (1.0f * w, 0.48f * h, 0.85f * w, 0.7f * h, 0.5f * w, 0.95f * h);
    p.closeSubPath();
    p.applyTransform (juce::AffineTransform::translation (area.getPosition()));
    return p;
}

juce::Image heartPicture (bool solid)
{
    auto image = blankImage (60, 56);
    juce::Graphics g (image);
    const auto shape = heart ({ 4.0f, 5.0f, 52.0f, 47.0f });
    // The solid heart is filled with the accent colour; the outline version is a 4-pixel cream
    // stroke.
    if (solid)
    {
        g.setColour (colours::accent);
        g.fillPath (shape);
    }
    else
    {
        g.setColour (colours::print);
        g.strokePath (shape, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    return image;
}

juce::Image presetArrow (bool up)
{
    auto image = blankImage (118, 90);
    juce::Graphics g (image);
    juce::Path p;
    // The chevron's apex is at (59, 30), the horizontal centre of the 118-pixel image.
    p.startNewSubPath (30.0f, 60.0f);
    p.lineTo (59.0f, 30.0f);
    p.lineTo (88.0f, 60.0f);
    if (! up)
        p.applyTransform (juce::AffineTransform::scale (1.0f, -1.0f).translated (0.0f, 90.0f));
    g.setColour (colours::print);
    // The mitered joint keeps the apex sharp, while the ends are rounded.
    g.strokePath (p, juce::PathStrokeType (9.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    return image;
}

juce::Image updateIcon()
{
    auto image = blankImage (90, 75);
    juce::Graphics g (image);
    const juce::Point<float> c (45.0f, 37.5f);
    constexpr float r = 26.0f;
    g.setColour (colours::print);
    // Two arcs half a turn apart, each 2.3 radians long, make the circling pair.
    for (const auto start : { 0.3f, 0.3f + juce::MathConstants<float>::pi })
    {
        juce::Path arc;
        arc.addCentredArc (c.x, c.y, r, r, 0.0f, start, start + 2.3f, true);
        g.strokePath (arc, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        const auto end = start + 2.3f;
        // The tip uses JUCE's arc convention, with angle 0 at the top and angles growing
        // clockwise: x = sin and y = -cos, the same as addCentredArc.
        const auto tip = c + juce::Point<float> (std::sin (end), -std::cos (end)) * r;
        // The tangent is the derivative of the tip's position and points in the direction of
        // travel; the normal points outward along the radius.
        const juce::Point<float> tangent (std::cos (end), std::sin (end));
        const juce::Point<float> normal (std::sin (end), -std::cos (end));
        juce::Path head;
        // The head's base spans 18 pixels across the arc's end, and its point lies 9 pixels ahead
        // along the direction of travel.
        head.addTriangle (tip + tangent * 9.0f, tip - normal * 9.0f, tip + normal * 9.0f);
        g.fillPath (head);
    }
    return image;
}

juce::Image manualIcon()
{
    auto image = blankImage (66, 75);
    juce::Graphics g (image);
    g.setColour (colours::print);
    g.drawRoundedRectangle (Rect (8.0f, 6.0f, 50.0f, 63.0f), 6.0f, 4.5f);
    // A filled 9-pixel strip down the left side of the outline forms the book's spine.
    g.fillRect (Rect (8.0f, 6.0f, 9.0f, 63.0f));
    for (int i = 0; i < 3; ++i)
        g.fillRoundedRectangle (Rect (25.0f, 20.0f + 12.0f * (float) i, 24.0f, 4.0f), 2.0f);
    return image;
}

juce::Image aboutIcon (const Fonts& fonts)
{
    auto image = blankImage (75, 75);
    juce::Graphics g (image);
    g.setColour (colours::print);
    g.drawEllipse (Rect (6.0f, 6.0f, 63.0f, 63.0f), 4.5f);
    g.setFont (font (fonts.bold, 44.0f));
    // The text rectangle is shifted 2 pixels down inside the circle.
    g.drawText ("i", Rect (0.0f, 2.0f, 75.0f, 75.0f), juce::Justification::centred, false);
    return image;
}

juce::Image closeCross()
{
    auto image = blankImage (38, 38);
    juce::Graphics g (image);
    g.setColour (colours::print);
    // Two 4.5-pixel diagonals from 8 to 30 form the cross, centred in the 38-pixel square.
    g.drawLine (8.0f, 8.0f, 30.0f, 30.0f, 4.5f);
    g.drawLine (30.0f, 8.0f, 8.0f, 30.0f, 4.5f);
    return image;
}

// The product's logo for the About dialog: a small CRT with a trace, and the product's name.
juce::Image aboutLogo (const Fonts& fonts)
{
    auto image = blankImage (815, 381);
    juce::Graphics g (image);

    const Rect screen (20.0f, 70.0f, 260.0f, 210.0f);
    g.setColour (colours::bezel);
    g.fillRoundedRectangle (screen, 34.0f);
    g.setColour (colours::bezelEdge);
    g.drawRoundedRectangle (screen, 34.0f, 4.0f);
    // The glass is inset 22 pixels inside the bezel, with a smaller corner radius.
    const auto glass = screen.reduced (22.0f);
    g.setColour (colours::glass);
    g.fillRoundedRectangle (glass, 22.0f);

    juce::Path wave;
    for (int i = 0; i <= 100; ++i)
    {
        const auto t = (float) i / 100.0f;
        // The wave has two sine periods across the glass, inset 14 pixels on each side. Its
        // amplitude starts at 44 pixels and falls linearly to 40% of that at the right edge; the
        // minus sign makes a positive sine go up.
        const juce::Point<float> p (glass.getX() + 14.0f + t * (glass.getWidth() - 28.0f),
                                    glass.getCentreY() - 44.0f * std::sin (t * 2.0f * juce::MathConstants<float>::twoPi)
                                                               * (1.0f - 0.6f * t));
        i == 0 ? wave.startNewSubPath (p) : wave.lineTo (p);
    }
    // With thickness 5 and glowWidth 16, the halo layers are 21, 17, 13 and 9 pixels wide.
    strokeGlowing (g, wave, 5.0f, colours::phosphorBright, 16.0f);

    g.setColour (colours::print);
    g.setFont (font (fonts.bold, 118.0f, 0.04f));
    // The name is fitted to one line in a 495 x 170 box without horizontal squeezing.
    g.drawFittedText ("NIMBRA", juce::Rectangle<int> (310, 60, 495, 170), juce::Justification::centredLeft, 1, 1.0f);
    g.setColour (colours::print.withAlpha (0.75f));
    g.setFont (font (fonts.light, 42.0f, 0.2f));
    g.drawText ("by Quillbird", Rect (316.0f, 228.0f, 499.0f, 60.0f), juce::Justification::centredLeft, false);
    return image;
}

juce::Image unused()
{
    // Returns a single transparent pixel.
    return blankImage (1, 1);
}
} // namespace

void addContainerPictures (PictureList& pictures, const Fonts& fonts)
{
    // These names must match FILE_LIST exactly: main compares the two sorted lists and stops
    // before writing anything if they differ.
    pictures.push_back ({ "QBFooterLogo.png", footerLogo });
    pictures.push_back ({ "QBHeaderLogo.png", [&fonts] { return headerLogo (fonts); } });
    pictures.push_back ({ "QBHeaderUpdateNotification.png", updateNotification });
    pictures.push_back ({ "QBHeaderPresetBG.png", presetStripBackground });
    pictures.push_back ({ "QBHeaderIconHeartOutline.png", [] { return heartPicture (false); } });
    pictures.push_back ({ "QBHeaderIconHeartSolid.png", [] { return heartPicture (true); } });
    pictures.push_back ({ "QBIconArrowUp.png", [] { return presetArrow (true); } });
    pictures.push_back ({ "QBIconArrowDown.png", [] { return presetArrow (false); } });
    pictures.push_back ({ "QBIconUpdate.png", updateIcon });
    pictures.push_back ({ "QBIconManual.png", manualIcon });
    pictures.push_back ({ "QBIconAbout.png", [&fonts] { return aboutIcon (fonts); } });
    pictures.push_back ({ "QBIconX.png", closeCross });
    // The About logo's lambda captures fonts by reference, as do the header logo and About icon
    // entries above it.
    pictures.push_back ({ "__ABOUTLOGO__.png", [&fonts] { return aboutLogo (fonts); } });

    // Entries that the catalogues carry but nothing reads: the smallest valid picture each.
    for (const auto* name : { "Bad pitch insert.png", "Bad pitch crt.png", "Bad Pitch.png", "crtMaskOld.png",
                              "Notches crt.png", "milky way crt opt.png", "quill-maninsert.png",
                              "QBHeaderAdvancedOff.png", "QBHeaderAdvancedOn.png", "QBHeaderTorvelin.png",
                              "QBIconArrowRight.png", "QBIconArrowUp - Copy.png", "QBIconArrowDown - Copy.png",
                              "QBIconSecretPreset.png" })
        pictures.push_back ({ name, unused });
}
} // namespace art
