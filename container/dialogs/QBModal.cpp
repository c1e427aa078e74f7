/*
 * Draws a dialog over its parent: a dimming backdrop across the whole component, a translucent
 * rounded box with the header logo, and a close button that only hides it. The component is also
 * its own look-and-feel, so the popup menus, fonts and text buttons it hosts go through the
 * overrides here. Every position and size comes from getGeometry(), called afresh in each method,
 * so all of them follow the dialog's current size.
 */
#include "container/dialogs/QBModal.h"

#include "ContainerBinaryData.h"
#include "container/assets/QBAssets.h"

namespace
{
// Alphas out of 255: the backdrop is black at about 40 percent, the box about 80 percent and the
// button outline about 70 percent opaque.
const juce::Colour backdropColour { 0x66000000 };
const juce::Colour shadowColour { 0x90000000 };
constexpr juce::uint8 boxAlpha = 0xcc;
constexpr juce::uint8 outlineAlpha = 0xb2;
} // namespace

QBModal::QBModal()
{
    titleImage = QBAssets::image (ContainerBinaryData::QBHeaderLogo_png, ContainerBinaryData::QBHeaderLogo_pngSize);

    // Qualified to set the look-and-feel's colour table, which popup menus read, rather than this
    // component's own colours; the highlighted row is a shade brighter than the background.
    juce::LookAndFeel::setColour (juce::PopupMenu::backgroundColourId, popupBackgroundColour);
    juce::LookAndFeel::setColour (juce::PopupMenu::textColourId, textColour);
    juce::LookAndFeel::setColour (juce::PopupMenu::highlightedBackgroundColourId, popupBackgroundColour.brighter (0.1f));
    juce::LookAndFeel::setColour (juce::PopupMenu::highlightedTextColourId, textColour);

    // Not yet a child nor its own look-and-feel: this is the application's default look-and-feel.
    getLookAndFeel().setDefaultSansSerifTypeface (QBAssets::interMedium());

    setLookAndFeel (this);

    // The component keeps only a pointer to the effect, so the destructor clears it before freeing
    // shadow.
    shadow = std::make_unique<juce::DropShadowEffect>();
    shadow->setShadowProperties (juce::DropShadow (shadowColour, 4, {}));
    setComponentEffect (shadow.get());

    const auto cross = QBAssets::image (ContainerBinaryData::QBIconX_png, ContainerBinaryData::QBIconX_pngSize);
    closeButton = std::make_unique<juce::ImageButton>();
    // The same cross serves the normal, hover and pressed states, scaled to the button's bounds
    // with its proportions kept.
    closeButton->setImages (false, true, true,
                            cross, 1.0f, juce::Colours::transparentBlack,
                            cross, 1.0f, juce::Colours::transparentBlack,
                            cross, 1.0f, juce::Colours::transparentBlack);
    // Closing only hides the dialog, the same state the constructor leaves it in at the end.
    closeButton->onClick = [this] { setVisible (false); };
    addAndMakeVisible (*closeButton);

    setVisible (false);
}

QBModal::~QBModal()
{
    setLookAndFeel (nullptr);
    setComponentEffect (nullptr);
    titleImage = {};
    shadow.reset();
    closeButton.reset();
}

void QBModal::paint (juce::Graphics& g)
{
    const auto geometry = getGeometry();

    g.fillAll (backdropColour);

    g.setColour (backgroundColour.withAlpha (boxAlpha));
    g.fillRoundedRectangle (geometry.box.toFloat(), geometry.cornerSize);

    if (titleImage.isValid())
        g.drawImage (titleImage, geometry.title.toFloat(), juce::RectanglePlacement::centred);
}

void QBModal::resized()
{
    closeButton->setBounds (getGeometry().closeButton);
}

juce::Rectangle<int> QBModal::getTitleBounds() const
{
    return getGeometry().title;
}

juce::Rectangle<int> QBModal::getInnerModalBounds() const
{
    return getGeometry().inner;
}

//==================================================================================================
juce::Font QBModal::getTextButtonFont (juce::TextButton&, int)
{
    return juce::Font (getGeometry().fontHeight);
}

juce::Font QBModal::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (getGeometry().fontHeight);
}

juce::Font QBModal::getPopupMenuFont()
{
    return juce::Font (getGeometry().fontHeight);
}

void QBModal::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                    bool highlighted, bool down)
{
    // Focus raises saturation by 1.3 and otherwise it drops to 0.9, disabled buttons are half as
    // opaque, and pressing or hovering shifts towards contrast by 0.2 or 0.05.
    auto base = colour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                      .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    if (down || highlighted)
        base = base.contrasting (down ? 0.2f : 0.05f);

    // Scales with the box: a 400-pixel-high box gives 400 × 1.5 × 0.0125 = 7.5 px corners.
    const float cornerSize = (float) getGeometry().box.getHeight() * 1.5f * 0.0125f;
    const auto bounds = button.getLocalBounds().toFloat();

    g.setColour (base);
    g.fillRoundedRectangle (bounds.reduced (0.5f), cornerSize);

    // The outline colour is the ComboBox outline id that initTextButton sets on each button from
    // its scheme.
    g.setColour (button.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (1.6f), cornerSize, 4.0f);
}

void QBModal::initTextButton (std::unique_ptr<juce::TextButton>& button, const juce::String& text,
                              const QB_ButtonColour& colour)
{
    button = std::make_unique<juce::TextButton> (text);

    // Button, button when on, text off, text on, and the outline drawButtonBackground draws.
    struct Scheme
    {
        juce::Colour button, buttonOn, textOff, textOn, outline;
    };

    const auto scheme = [&]() -> Scheme
    {
        switch (colour)
        {
            case cream:
                return { textColour, textColour.darker (0.5f), backgroundColour, backgroundColour, backgroundColour };
            case accent:
                return { accentColour.darker (0.5f), accentColour.darker (0.5f), backgroundColour, backgroundColour,
                         backgroundColour };
            case outline:
            default:
                // Outline, and any value not listed, stays transparent until the button is on,
                // when it fills with the text colour.
                return { transparentColour, textColour, textColour, textColour, textColour.withAlpha (outlineAlpha) };
        }
    }();

    button->setColour (juce::TextButton::buttonColourId, scheme.button);
    button->setColour (juce::TextButton::buttonOnColourId, scheme.buttonOn);
    button->setColour (juce::TextButton::textColourOffId, scheme.textOff);
    button->setColour (juce::TextButton::textColourOnId, scheme.textOn);
    button->setColour (juce::ComboBox::outlineColourId, scheme.outline);

    // Using this look-and-feel routes the button's background through drawButtonBackground and its
    // font through getTextButtonFont; the button is also kept above the other children.
    button->setLookAndFeel (this);
    button->toFront (false);
    button->setAlwaysOnTop (true);
    addAndMakeVisible (*button);
}
