#include "container/dialogs/QBAboutModal.h"

#include "BinaryData.h"
#include "container/assets/QBAssets.h"
#include "container/processor/QBProductInfo.h"

namespace
{
const juce::String creditLine ("Made by Quillbird, somewhere on planet Earth");
}

QBAboutModal::QBAboutModal() = default;

QBAboutModal::~QBAboutModal() = default;

const juce::Image& QBAboutModal::getLogo()
{
    // Decoding it takes a good part of a window's first opening on the message thread.
    if (! logoDecoded)
    {
        logo = QBAssets::image (BinaryData::__ABOUTLOGO___png, BinaryData::__ABOUTLOGO___pngSize);
        logoDecoded = true;
    }

    return logo;
}

juce::String QBAboutModal::text()
{
    return juce::String (QBProductInfo::productName) + " v" + QBProductInfo::version + "\n\n\n" + creditLine;
}

// The text's last lines sit four font heights above the inner bottom.
int QBAboutModal::getTextBaseline() const
{
    const auto geometry = getGeometry();
    return geometry.inner.getY() + juce::jmax (0, geometry.inner.getHeight() - (int) (4 * geometry.fontHeight));
}

// Two thirds of the inner width, centred, between two font heights below the inner top and the
// text block.
juce::Rectangle<int> QBAboutModal::getLogoArea() const
{
    const auto geometry = getGeometry();
    const auto& inner = geometry.inner;
    const float h = geometry.fontHeight;
    const int width = (int) (inner.getWidth() / 1.5);

    int height = inner.getHeight();

    for (const int cut : { (int) (4 * h), (int) h, (int) (2 * h), (int) (2 * h) })
        height = juce::jmax (0, height - cut);

    return { inner.getX() + (inner.getWidth() - width) / 2, inner.getY() + (int) (2 * h), width, height };
}

void QBAboutModal::paint (juce::Graphics& g)
{
    QBModal::paint (g);

    const auto h = getGeometry().fontHeight;
    // Inter in its bold face, from the catalogue: a font that only named it, with the bold style,
    // would be looked up among the system's fonts and fall back to another face where Inter is not
    // installed.
    g.setFont (juce::Font (QBAssets::interBold()).withHeight (h));
    g.setColour (textColour);
    g.drawMultiLineText (text(), 0, getTextBaseline(), getWidth(), juce::Justification::centred, 0.0f);

    if (const auto& picture = getLogo(); picture.isValid())
        g.drawImage (picture, getLogoArea().toFloat(), juce::RectanglePlacement::centred);
}
