/*
 * Draws the header bar: the preset strip centred, the logo at the left, an update notice after the
 * logo, and children tagged for the header to the right of the strip. The processor's update
 * status is shared through a Value that this header listens to. Each change reruns resized, which
 * shows the notice only for updateAvailable. Construction first restyles the default
 * look-and-feel, with Inter Light as its sans-serif face until the dialogs replace it.
 */
#include "container/frame/QBHeader.h"

#include "ContainerBinaryData.h"
#include "container/assets/QBAssets.h"
#include "container/frame/QBFrameIds.h"
#include "container/processor/QBProcessor.h"

const juce::Colour QBHeader::backgroundColour (0xff222222);

namespace
{
constexpr float updateImageAlpha = 0.8f;

double aspectOf (const juce::Image& image)
{
    // An invalid image yields aspect 0, so its box in the layout is zero wide.
    return image.isValid() ? (double) image.getWidth() / (double) image.getHeight() : 0.0;
}
} // namespace

QBHeader::Layout QBHeader::computeLayout (int width, int height, double stripAspect, double logoAspect, double updateAspect)
{
    const int third = height / 3;
    const int sixth = height / 6;
    // For a 1200 x 96 header with strip aspect 5, logo aspect 2 and notice aspect 1.5: third is
    // 32, sixth 16, free 1136 and inner 64. The strip is 320 wide at x 440, the logo 132 wide at x
    // 32, the gap 21, the notice 57 wide at x 185, and tagged children span x 760 to 1200.
    int free = juce::jmax (0, width - 2 * third);
    const int innerHeight = juce::jmax (0, height - 2 * sixth);

    Layout layout;

    // The strip is centred in the free width whatever the logo and the notice take.
    const int stripWidth = (int) (stripAspect * innerHeight);
    const int stripX = third + free / 2 - stripWidth / 2;
    layout.strip = { stripX, sixth, stripWidth, innerHeight };

    const int logoWidth = juce::jmin (free, (int) (logoAspect * innerHeight) + 4);
    layout.logo = { third, sixth + 2, logoWidth, innerHeight + 4 };
    free -= logoWidth;
    int x = third + logoWidth;

    const int gap = juce::jmin (free, (int) (third * 0.6666666666666666));
    x += gap;
    free -= gap;
    layout.updateButton = { x, sixth - 2, juce::jmin (free, (int) (updateAspect * innerHeight * 0.6)), innerHeight };

    layout.tagged = { stripX + stripWidth, 0, width - (stripX + stripWidth), height };
    return layout;
}

QBHeader::QBHeader (QBProcessor& p)
    : updateImage (QBAssets::image (ContainerBinaryData::QBHeaderUpdateNotification_png,
                                             ContainerBinaryData::QBHeaderUpdateNotification_pngSize)),
      processor (p)
{
    styleDefaultLookAndFeel();

    logo = std::make_unique<QBLogo> ("");
    addAndMakeVisible (*logo);

    updateButton = std::make_unique<juce::ImageButton>();
    // The same image at alpha 0.8 serves the normal, over and down states, rescaled with the
    // button and kept in proportion.
    updateButton->setImages (false, true, true,
                             updateImage, updateImageAlpha, {},
                             updateImage, updateImageAlpha, {},
                             updateImage, updateImageAlpha, {});
    // Added hidden; resized decides whether it shows.
    addChildComponent (*updateButton);

    presetPanel = std::make_unique<QBPresetPanel> (processor.getPresetManager());
    addAndMakeVisible (*presetPanel);

    // Refers to the processor's own value, so a status change there reaches valueChanged here.
    updateStatus.referTo (processor.getUpdateStatus());
    updateStatus.addListener (this);
}

QBHeader::~QBHeader()
{
    updateStatus.removeListener (this);
    updateButton.reset();
    presetPanel.reset();
    logo.reset();
}

void QBHeader::styleDefaultLookAndFeel()
{
    // The header has neither a parent nor a look-and-feel of its own yet: this is the default one.
    auto& defaultLook = getLookAndFeel();
    defaultLook.setDefaultSansSerifTypeface (QBAssets::interLight());
    defaultLook.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff222222));
    defaultLook.setColour (juce::PopupMenu::textColourId, juce::Colour (0xffbcbcbc));
    defaultLook.setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xffbcbcbc));
    defaultLook.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff111111));
    defaultLook.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffff));
}

void QBHeader::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void QBHeader::resized()
{
    const auto layout = computeLayout (getWidth(), getHeight(), aspectOf (presetPanel->getBackground()),
                                       aspectOf (logo->logoImage), aspectOf (updateImage));

    presetPanel->setBounds (layout.strip);
    logo->setBounds (layout.logo);

    const bool showUpdate = (int) updateStatus.getValue() == updateAvailable;
    updateButton->setVisible (showUpdate);

    // A hidden notice keeps the bounds it had.
    if (showUpdate)
        updateButton->setBounds (layout.updateButton);

    for (auto* child : getChildren())
        if (child->getComponentID() == QBFrameIds::header)
            child->setBounds (layout.tagged);
}

void QBHeader::valueChanged (juce::Value&)
{
    // Any status change lays out the header again, which is what shows or hides the notice.
    resized();
}
