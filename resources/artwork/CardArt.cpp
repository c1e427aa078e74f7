// The five effect cards: the chooser's card faces and the edges that show in the panel's slot.
// Each card has its own colour (the chooser's card colour) and a motif of what it does.

#include "resources/artwork/ArtKit.h"
#include "source/editor/panel/PanelLayout.h"

namespace art
{
namespace
{
using juce::MathConstants;
using Rect = juce::Rectangle<float>;

// Describes one effect card: its display name, its body colour as ARGB, the file name and height
// in pixels of its chooser face, the file name of its slot insert, and the kind text printed under
// the name.
struct Card
{
    const char* name;
    juce::uint32 colour;
    const char* faceFile;
    // Face pictures are all faceWidth wide; this is the height of this card's face picture in
    // pixels.
    int faceHeight;
    const char* insertFile;
    const char* kind;
};

// The order of this table matters. The index picks the motif in drawMotif (0 is notches, and any
// index from 4 up is zozad) and the two-digit number printed on the face (index + 1).
const Card cards[] = {
    { "Notches", 0xffffbd59, "Notches.png", 954, "notches.png", "PHASER" },
    { "Singularity", 0xff20201e, "singularity.png", 953, "Singularity insert.png", "LAYERED FLANGER" },
    { "Vevar Ovezaz", 0xff6c7e54, "Vevar Ovezaz.png", 954, "Vevar ovezaz insert.png", "SWEPT REVERB" },
    { "Canyon", 0xff89593f, "Canyon.png", 954, "Canyon insert.png", "GATED REVERB" },
    { "Zozad Oziro Dorod", 0xff293274, "Zozad oziro dorod.png", 954, "Zozad Oziro dorod insert.png", "MICRO PITCH" },
};

constexpr int faceWidth = 1188;

// Print colour on a card: dark on the light amber card, cream on the others.
juce::Colour inkOn (juce::Colour body)
{
    // The threshold is perceived brightness 0.6. The amber body 0xffffbd59 measures about 0.79,
    // while the olive body 0xff6c7e54 measures about 0.47 and gets cream ink.
    return body.getPerceivedBrightness() > 0.6f ? juce::Colour (0xff1e1b16) : colours::print;
}

// The card body, lighter at the top edge, with a thin bright rim.
void drawBody (juce::Graphics& g, Rect area, float corner, juce::Colour body)
{
    juce::Path p;
    p.addRoundedRectangle (area, corner);
    // Singularity's body is almost black: lift its top a little more, so the card still reads.
    const auto lift = body.getPerceivedBrightness() < 0.2f ? 0.35f : 0.2f;
    // The top of the body is brightened by lift and the bottom darkened by 0.35, as a vertical
    // gradient over the rounded rectangle.
    fillVertical (g, p, body.brighter (lift), body.darker (0.35f));
    g.setColour (body.brighter (0.6f).withAlpha (0.6f));
    // The 3-pixel rim is centred on the outline, so half of it lies outside area.
    g.strokePath (p, juce::PathStrokeType (3.0f));
}

//==================================================================================================
// Motifs, drawn into an area in one ink colour.

void notchesMotif (juce::Graphics& g, Rect area, juce::Colour ink, float line)
{
    // A response with sweeping notches over a grid.
    g.setColour (ink.withAlpha (0.2f));
    // Seven vertical lines split the area into eighths and three horizontal lines into quarters.
    // Their positions are truncated to whole pixels.
    for (int i = 1; i < 8; ++i)
        g.drawVerticalLine ((int) (area.getX() + area.getWidth() * (float) i / 8.0f), area.getY(), area.getBottom());
    for (int i = 1; i < 4; ++i)
        g.drawHorizontalLine ((int) (area.getY() + area.getHeight() * (float) i / 4.0f), area.getX(), area.getRight());

    juce::Path response;
    // The curve is sampled at steps + 1 = 401 points, from t = 0 to t = 1.
    constexpr int steps = 400;
    for (int i = 0; i <= steps; ++i)
    {
        const auto t = (float) i / steps;
        // The phase grows with t^1.6 and reaches 5 full turns at the right edge, so the notches
        // crowd together toward the right.
        const auto phase = std::pow (t, 1.6f) * 5.0f * MathConstants<float>::twoPi;
        // |cos(phase / 2)| is zero at phase = pi, 3pi, 5pi, 7pi and 9pi, which gives five notches
        // across the sweep. The 0.35 power lifts values near zero, keeping each notch narrow.
        const auto depth = std::pow (std::abs (std::cos (phase * 0.5f)), 0.35f);
        const auto x = area.getX() + t * area.getWidth();
        // Depth 1 puts the curve 18% of the way down the area and depth 0 puts it at 90%, so each
        // notch dips to just above the bottom tenth.
        const auto y = area.getY() + area.getHeight() * (0.18f + 0.72f * (1.0f - depth));
        if (i == 0)
            response.startNewSubPath (x, y);
        else
            response.lineTo (x, y);
    }
    g.setColour (ink);
    g.strokePath (response, juce::PathStrokeType (line, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void singularityMotif (juce::Graphics& g, Rect area, juce::Colour ink, float line)
{
    // A black hole: a tilted accretion disc around a dark core, with light bent over the top.
    const auto centre = area.getCentre();
    // r is 42% of the smaller of half the width and the full height. The core is 2r across, and
    // the rings around it are wider still.
    const auto r = std::min (area.getWidth() * 0.5f, area.getHeight()) * 0.42f;
    for (int i = 0; i < 6; ++i)
    {
        // Six flattened rings run from k = 1.25 to 3.0. Each is 2.2 * r * k wide and a quarter as
        // tall, and each step fades the alpha by 0.14 and thins the line by 10%.
        const auto k = 1.25f + 0.35f * (float) i;
        g.setColour (ink.withAlpha (1.0f - 0.14f * (float) i));
        g.drawEllipse (Rect (r * k * 2.2f, r * k * 0.55f).withCentre (centre), line * (1.0f - 0.1f * (float) i));
    }
    g.setColour (ink.withAlpha (0.8f));
    g.drawEllipse (Rect (r * 2.3f, r * 2.3f).withCentre (centre), line);
    // The black core is filled after the rings, so it hides the middle of every ring that crosses
    // it.
    g.setColour (juce::Colours::black);
    g.fillEllipse (Rect (r * 2.0f, r * 2.0f).withCentre (centre));
    g.setColour (ink);
    g.drawEllipse (Rect (r * 2.0f, r * 2.0f).withCentre (centre), line * 0.6f);
}

void vevarOvezazMotif (juce::Graphics& g, Rect area, juce::Colour ink, float line)
{
    // A swept swirl: three spiral arms.
    const auto centre = area.getCentre();
    // r is 46% of the shorter side, so the swirl and its circle fit inside the area.
    const auto r = std::min (area.getWidth(), area.getHeight()) * 0.46f;
    for (int arm = 0; arm < 3; ++arm)
    {
        juce::Path spiral;
        for (int i = 0; i <= 200; ++i)
        {
            const auto t = (float) i / 200.0f;
            // The arms start 120 degrees apart. Each turns 3.2 pi, or 1.6 turns, while its radius
            // grows linearly from 0 to r.
            const auto a = (float) arm * MathConstants<float>::twoPi / 3.0f + t * 3.2f * MathConstants<float>::pi;
            const auto p = centre + juce::Point<float> (std::cos (a), std::sin (a)) * (r * t);
            if (i == 0)
                spiral.startNewSubPath (p);
            else
                spiral.lineTo (p);
        }
        g.setColour (ink);
        g.strokePath (spiral, juce::PathStrokeType (line, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    // The outer circle has radius r, where every arm ends. It uses the ink colour that was last
    // set inside the loop.
    g.drawEllipse (Rect (r * 2.0f, r * 2.0f).withCentre (centre), line * 0.6f);
}

void canyonMotif (juce::Graphics& g, Rect area, juce::Colour ink, float line)
{
    // Canyon walls in layers, and echoes rising between them.
    for (int layer = 0; layer < 4; ++layer)
    {
        // Each layer starts 16% of the height lower, from 30% down to 78%, and its gap from the
        // centre widens by 5% of the width.
        const auto top = area.getY() + area.getHeight() * (0.3f + 0.16f * (float) layer);
        const auto gap = area.getWidth() * (0.1f + 0.05f * (float) layer);
        juce::Path left, right;
        left.startNewSubPath (area.getX(), top);
        // Each wall drops a fixed 6 pixels to a ledge, then falls to the area's bottom edge at
        // centre plus or minus gap.
        left.lineTo (area.getCentreX() - gap - area.getWidth() * 0.08f, top + 6.0f);
        left.lineTo (area.getCentreX() - gap, area.getBottom());
        right.startNewSubPath (area.getRight(), top);
        right.lineTo (area.getCentreX() + gap + area.getWidth() * 0.08f, top + 6.0f);
        right.lineTo (area.getCentreX() + gap, area.getBottom());
        g.setColour (ink.withAlpha (1.0f - 0.2f * (float) layer));
        g.strokePath (left, juce::PathStrokeType (line));
        g.strokePath (right, juce::PathStrokeType (line));
    }
    for (int echo = 0; echo < 4; ++echo)
    {
        const auto w = area.getWidth() * (0.08f + 0.07f * (float) echo);
        juce::Path arc;
        // The arcs are centred 35% down, with radii w and 0.45 * w. They span -1.1 to 1.1 radians,
        // which JUCE measures clockwise from 12 o'clock, so each arc caps the centre from above.
        arc.addCentredArc (area.getCentreX(), area.getY() + area.getHeight() * 0.35f, w, w * 0.45f, 0.0f,
                           -1.1f, 1.1f, true);
        g.setColour (ink.withAlpha (1.0f - 0.22f * (float) echo));
        g.strokePath (arc, juce::PathStrokeType (line * 0.7f));
    }
}

void zozadMotif (juce::Graphics& g, Rect area, juce::Colour ink, float line)
{
    // A fan of feathers with eyes, fanned out to both sides: a sound made wide.
    const juce::Point<float> root (area.getCentreX(), area.getBottom());
    // The length is capped by the height and by half the width. At the outermost angle of 1.25 rad
    // a feather spans sin(1.25) * 0.5 * width, about 0.47 of the width, so it stays inside the
    // area.
    const auto length = std::min (area.getHeight() * 0.92f, area.getWidth() * 0.5f);
    constexpr int feathers = 11;
    for (int i = 0; i < feathers; ++i)
    {
        // The angles run evenly from -1.25 to 1.25 radians from vertical in 10 steps of 0.25, so
        // feather 5 points straight up.
        const auto a = -1.25f + 2.5f * (float) i / (feathers - 1);
        const auto tip = root + juce::Point<float> (std::sin (a), -std::cos (a)) * length;
        g.setColour (ink.withAlpha (0.7f));
        g.drawLine ({ root, tip }, line * 0.6f);
        // Each eye is an ellipse of 7 by 9 line widths around the feather's tip. Its filled pupil
        // is inset 2.2 line widths on every side.
        const auto eye = Rect (line * 7.0f, line * 9.0f).withCentre (tip);
        g.setColour (ink);
        g.drawEllipse (eye, line * 0.7f);
        g.fillEllipse (eye.reduced (line * 2.2f));
    }
}

void drawMotif (juce::Graphics& g, int card, Rect area, juce::Colour ink, float line)
{
    // The card index chooses the motif; default covers index 4 and any other value.
    switch (card)
    {
        case 0: notchesMotif (g, area, ink, line); break;
        case 1: singularityMotif (g, area, ink, line); break;
        case 2: vevarOvezazMotif (g, area, ink, line); break;
        case 3: canyonMotif (g, area, ink, line); break;
        default: zozadMotif (g, area, ink, line); break;
    }
}

//==================================================================================================

juce::Image cardFace (int index, const Fonts& fonts)
{
    // index must be valid for cards; addCardPictures passes only 0 to 4.
    const auto& card = cards[index];
    auto image = blankImage (faceWidth, card.faceHeight);
    juce::Graphics g (image);
    const juce::Colour body (card.colour);
    const auto ink = inkOn (body);

    const Rect bounds (0.0f, 0.0f, (float) faceWidth, (float) card.faceHeight);
    // These margins leave room around the card for its drop shadow and rim.
    const auto cardArea = bounds.reduced (24.0f, 18.0f);

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The drop shadow is the card's rounded shape shifted 10 pixels down, drawn before the body.
    g.fillRoundedRectangle (cardArea.translated (0.0f, 10.0f), 54.0f);
    drawBody (g, cardArea, 54.0f, body);

    // Title band.
    drawEngraved (g, card.name, { cardArea.getX() + 60.0f, cardArea.getY() + 40.0f, cardArea.getWidth() - 340.0f, 130.0f },
                  font (fonts.bold, 104.0f, 0.02f), ink, juce::Justification::centredLeft);
    // The kind line sits below the title band at 75% ink alpha.
    g.setColour (ink.withAlpha (0.75f));
    g.setFont (font (fonts.medium, 34.0f, 0.3f));
    g.drawText (card.kind, Rect (cardArea.getX() + 64.0f, cardArea.getY() + 172.0f, 700.0f, 44.0f),
                juce::Justification::centredLeft, false);
    g.setFont (font (fonts.bold, 60.0f, 0.1f));
    // %02d of index + 1 gives 01 to 05. The number is right-aligned in the space the title leaves
    // free: the title box ends 280 pixels from the right, and this box spans 260 to 60 pixels from
    // the right.
    g.drawText (juce::String::formatted ("%02d", index + 1),
                Rect (cardArea.getRight() - 260.0f, cardArea.getY() + 40.0f, 200.0f, 130.0f),
                juce::Justification::centredRight, false);

    // Window with the motif.
    const Rect window (cardArea.getX() + 60.0f, cardArea.getY() + 250.0f, cardArea.getWidth() - 120.0f, 440.0f);
    // The window is a near-black backing that the motif is drawn on.
    g.setColour (juce::Colour (0xff0e0e0f));
    g.fillRoundedRectangle (window, 30.0f);
    g.setColour (body.brighter (0.4f).withAlpha (0.5f));
    g.drawRoundedRectangle (window, 30.0f, 3.0f);
    // The near-black card draws its motif in cream print, since its body brightened by 0.5 would
    // still be close to black. The others use their brightened body colour.
    const auto motifInk = index == 1 ? colours::print : body.brighter (0.5f);
    drawMotif (g, index, window.reduced (60.0f, 50.0f), motifInk, 6.0f);

    // Contacts along the bottom edge and the maker's print.
    g.setColour (ink.withAlpha (0.7f));
    g.setFont (font (fonts.medium, 28.0f, 0.35f));
    g.drawText ("NIMBRA EFFECT CARD", Rect (cardArea.getX() + 64.0f, window.getBottom() + 24.0f, 700.0f, 40.0f),
                juce::Justification::centredLeft, false);
    constexpr int contacts = 24;
    const auto contactRow = Rect (cardArea.getX() + 120.0f, cardArea.getBottom() - 90.0f, cardArea.getWidth() - 240.0f, 62.0f);
    for (int i = 0; i < contacts; ++i)
    {
        // Each contact gets an equal slice of the row, with the pad in the middle 60%. Here
        // cardArea is 1140 wide and the row is 900, so w is 37.5 and each pad is 22.5 wide,
        // starting 7.5 into its slice.
        const auto w = contactRow.getWidth() / contacts;
        const auto pad = Rect (contactRow.getX() + (float) i * w + w * 0.2f, contactRow.getY(), w * 0.6f, contactRow.getHeight());
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe8c36a), pad.getTopLeft(), juce::Colour (0xff8a6a22),
                                                 pad.getBottomLeft(), false));
        g.fillRoundedRectangle (pad, 4.0f);
    }

    return image;
}

juce::Image cardInsert (int index, const Fonts& fonts)
{
    const auto& card = cards[index];
    // The insert picture takes the size of the panel's insert image, as given by the layout.
    auto image = blankImage (layout::insertWidth, layout::insertHeight);
    juce::Graphics g (image);
    const juce::Colour body (card.colour);
    const auto ink = inkOn (body);

    // The card fills the slot's opening; the slot throws a shadow on its top edge.
    const auto face = layout::slotOpening.expanded (4.0f);
    // The face is 4 pixels larger than the slot's opening on every side.
    drawBody (g, face, layout::slotCorner, body);
    // The shadow fades from 70% black at the face's top edge to transparent 30 pixels below. Past
    // the gradient's end the fill is transparent, so the rest of the face is left as it was.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.7f), 0.0f, face.getY(),
                                             juce::Colours::transparentBlack, 0.0f, face.getY() + 30.0f, false));
    g.fillRect (face);

    // The motif box is 120 pixels wide, starting 26 pixels in from the face's left edge.
    const Rect motifArea (face.getX() + 26.0f, face.getY() + 24.0f, 120.0f, face.getHeight() - 44.0f);
    g.setColour (juce::Colour (0xff0e0e0f));
    // The dark backing extends 8 pixels beyond the box horizontally and 4 vertically.
    g.fillRoundedRectangle (motifArea.expanded (8.0f, 4.0f), 10.0f);
    // A thinner line of 2.5 pixels suits the small box; the ink is chosen as on the face.
    drawMotif (g, index, motifArea.reduced (4.0f), index == 1 ? colours::print : body.brighter (0.5f), 2.5f);

    const Rect text (motifArea.getRight() + 30.0f, face.getY() + 20.0f, 330.0f, face.getHeight() - 36.0f);
    // The name fills the top 62% of the text column, aligned to its bottom. The kind starts at
    // 66%, which leaves a small gap between them.
    drawEngraved (g, card.name, text.withHeight (text.getHeight() * 0.62f), font (fonts.bold, 40.0f, 0.02f),
                  ink, juce::Justification::bottomLeft);
    g.setColour (ink.withAlpha (0.7f));
    g.setFont (font (fonts.medium, 19.0f, 0.3f));
    g.drawText (card.kind, text.withTrimmedTop (text.getHeight() * 0.66f), juce::Justification::topLeft, false);

    // A grip at the right end, to pull the card out by.
    for (int i = 0; i < 7; ++i)
    {
        // Seven ridges sit 11 pixels apart, from 90 to 24 pixels in from the face's right edge.
        const auto x = face.getRight() - 90.0f + (float) i * 11.0f;
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRoundedRectangle (Rect (x, face.getY() + 30.0f, 4.0f, face.getHeight() - 52.0f), 2.0f);
        g.setColour (body.brighter (0.6f).withAlpha (0.4f));
        // A 2-pixel highlight to the right of each 4-pixel dark groove makes the ridge look
        // raised.
        g.fillRoundedRectangle (Rect (x + 4.0f, face.getY() + 30.0f, 2.0f, face.getHeight() - 52.0f), 1.0f);
    }

    return image;
}
} // namespace

void addCardPictures (PictureList& pictures, const Fonts& fonts)
{
    // Each card adds two pictures, its face and its insert, so the five cards give ten entries.
    for (int i = 0; i < (int) std::size (cards); ++i)
    {
        // The lambda captures i by value and fonts by reference. The Fonts object must outlive the
        // list until every draw has run.
        pictures.push_back ({ cards[i].faceFile, [i, &fonts] { return cardFace (i, fonts); } });
        pictures.push_back ({ cards[i].insertFile, [i, &fonts] { return cardInsert (i, fonts); } });
    }
}
} // namespace art
