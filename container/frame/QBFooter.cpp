/*
 * Fills the footer with its background, puts the hint label on the left and the logo box at the
 * right, and places any child tagged for the footer between them. Every position comes from
 * computeLayout, which runs again on each resize.
 */
#include "container/frame/QBFooter.h"

#include "ContainerBinaryData.h"
#include "container/assets/QBAssets.h"
#include "container/frame/QBFrameIds.h"

const juce::Colour QBFooter::backgroundColour (0xff222222);
const juce::Colour QBFooter::hintColour (0xfffaf3e3);

QBFooter::Layout QBFooter::computeLayout (int width, int height, double logoAspect)
{
    Layout layout;
    // For a 1000 x 66 footer and a logo three times as wide as it is high: free is 952, the logo
    // box is 372 wide at x 604, the hint is 580 wide from x 24, the font is 38 high, and tagged
    // children span x 250 to 604.
    int free = juce::jmax (0, width - 2 * margin);
    const int innerHeight = juce::jmax (0, height - 4);

    // A box twice as wide as the picture at that height; the image component centres it.
    const int logoWidth = juce::jmin (free, (int) (2.0 * innerHeight * logoAspect));
    free -= logoWidth;

    layout.logo = { free + margin, 2, logoWidth, innerHeight };
    layout.hint = { margin, 2, free, innerHeight };
    layout.hintFontHeight = (float) height * fontHeight / 66.0f;
    layout.tagged = { width / 4, 0, layout.logo.getX() - width / 4, height };
    return layout;
}

QBFooter::QBFooter()
    : logoImage (QBAssets::image (ContainerBinaryData::QBFooterLogo_png, ContainerBinaryData::QBFooterLogo_pngSize)),
      footerLogo (std::make_unique<juce::ImageComponent>()),
      hintLabel (std::make_unique<juce::Label>()),
      // Built from the typeface object: a face loaded from memory is not found by its name on Linux.
      font (juce::Font (QBAssets::interMedium()).withHeight (fontHeight))
{
    footerLogo->setImage (logoImage);
    footerLogo->setAlpha (0.8f);
    addAndMakeVisible (*footerLogo);

    hintLabel->setColour (juce::Label::textColourId, hintColour);
    hintLabel->setJustificationType (juce::Justification::centredLeft);
    hintLabel->setFont (font.withExtraKerningFactor (extraKerning));
    hintLabel->setMinimumHorizontalScale (1.0f);
    hintLabel->setText ({}, juce::dontSendNotification);
    addAndMakeVisible (*hintLabel);
}

void QBFooter::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void QBFooter::resized()
{
    // An invalid image gives aspect 0, which leaves the logo box zero wide and gives the hint the
    // whole free width.
    const auto aspect = logoImage.isValid() ? (double) logoImage.getWidth() / (double) logoImage.getHeight() : 0.0;
    const auto layout = computeLayout (getWidth(), getHeight(), aspect);

    footerLogo->setBounds (layout.logo);
    // The font height follows the footer's height, so the label's font is replaced on each resize.
    hintLabel->setFont (font.withExtraKerningFactor (extraKerning).withHeight (layout.hintFontHeight));
    hintLabel->setBounds (layout.hint);

    for (auto* child : getChildren())
        if (child->getComponentID() == QBFrameIds::footer)
            child->setBounds (layout.tagged);
}
