/*
 * Derives a dialog's layout from its size in one pass. The title, inner area and close button are
 * placed from the box, and the inner area also from the title, so the order of the statements
 * matters.
 */
#include "container/dialogs/QBModalGeometry.h"

QBModalGeometry::QBModalGeometry (int w, int h)
    : width (w), height (h)
{
    int boxWidth, boxHeight;

    if (h < w)
    {
        const double limitedHeight = juce::jlimit (450.0, 900.0, h / 2.0);
        boxHeight = (int) limitedHeight;
        boxWidth = (int) (limitedHeight * 1.5);
    }
    else
    {
        const double boxWidthExact = w * 2.0 / 3.0;
        boxWidth = (int) boxWidthExact;
        boxHeight = (int) (boxWidthExact / 1.5);
    }

    // For 1200 x 800, 400 is clamped to 450, so the box is 675 x 450 at (262, 175), with the half
    // pixel truncated.
    box = { (w - boxWidth) / 2, (h - boxHeight) / 2, boxWidth, boxHeight };
    cornerSize = (float) (boxHeight * 0.044);
    fontHeight = (float) (18.0 + (juce::jlimit (450, 900, boxHeight) - 450) * 18.0 / 450.0);

    const double c = juce::jlimit (600, 900, h) - 600;
    const double e = boxHeight * 0.044;
    title = { 0, box.getY() + (int) (e * (1.0 + c / 300.0)), w, (int) (e * (2.2 + 0.55 * c / 300.0)) };

    const int margin = (int) (boxHeight * 0.088);
    inner = box.reduced (margin).withTop (title.getBottom());

    const int side = (int) (boxHeight * 0.044);
    closeButton = { box.getRight() - 2 * side, box.getY() + side, side, side };
}
