#include "source/editor/chooser/OverlayComponent.h"

#include "BinaryData.h"
#include "container/assets/QBAssets.h"
#include "source/PluginProcessor.h"
#include "source/editor/Pictures.h"
#include "source/editor/Typefaces.h"

namespace
{
const juce::Colour cream { 0xfffaf3e3 };
const juce::Colour shade { 0xe62e2d2d };
const juce::Colour listFace { 0x80161616 };
const juce::Colour listOutline { 0x80faf3e3 };
constexpr float cornerSize = 24.0f;
constexpr float arrowFade = 0.5f;

// Design units.
const juce::Rectangle<int> closeArea { 1629, 62, 72, 72 };
const juce::Rectangle<int> prevArea { 128, 811, 87, 99 };
const juce::Rectangle<int> nextArea { 1585, 811, 87, 99 };
const juce::Rectangle<int> listArea { 307, 170, 1188, 138 };
const juce::Rectangle<int> insertArea { 600, 1530, 600, 138 };
const juce::Rectangle<int> titleArea { 307, 62, 1188, 108 };
const juce::Rectangle<float> pictureArea { 307.0f, 354.0f, 1188.0f, 954.0f };
const juce::Rectangle<float> listArrowArea { 1225.0f, 229.0f, 31.0f, 28.0f };
constexpr int descriptionX = 307;
constexpr int descriptionBaseline = 1392;
constexpr int descriptionWidth = 1188;

juce::Font titleFont()  { return typefaces::font (QBAssets::interMedium(), 45.0f, 0.12f); }
juce::Font labelFont()  { return typefaces::font (typefaces::interBold(), 50.0f, 0.1f); }

// How far a line of text reaches, from its first glyph to the end of its last visible one: the
// measure by which JUCE decides to break a line.
float inkedWidth (const juce::Font& font, const juce::String& line)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, line, 0.0f, 0.0f);

    for (int i = glyphs.getNumGlyphs(); --i >= 0;)
        if (! glyphs.getGlyph (i).isWhitespace())
            return glyphs.getGlyph (i).getRight() - glyphs.getGlyph (0).getLeft();

    return 0.0f;
}

// The font narrowed just enough for the line to fit the width (less a unit, so that JUCE does not
// break it); the font itself when the line fits.
juce::Font fittedToWidth (juce::Font font, const juce::String& line, float width)
{
    const auto room = width - 1.0f;

    // Widths grow in proportion to the horizontal scale; a second pass takes up rounding.
    for (int pass = 0; pass < 3; ++pass)
    {
        const auto inked = inkedWidth (font, line);

        if (inked <= room)
            break;

        font.setHorizontalScale (font.getHorizontalScale() * room / inked);
    }

    return font;
}

// Each line of a card's description on its own baseline, a font height below the one before, centred
// across the description's width: a line too long for it is narrowed to fit rather than broken.
void drawDescription (juce::Graphics& g, const juce::String& description)
{
    const auto font = g.getCurrentFont();
    const auto lines = juce::StringArray::fromLines (description);

    for (int i = 0; i < lines.size(); ++i)
    {
        g.setFont (fittedToWidth (font, lines[i], (float) descriptionWidth));
        g.drawMultiLineText (lines[i], descriptionX, descriptionBaseline + (int) ((float) i * font.getHeight()),
                             descriptionWidth, juce::Justification::centred, 0.0f);
    }

    g.setFont (font);
}

void setButtonPicture (juce::ImageButton& button, const juce::Image& picture, float normal, float over, float down)
{
    button.setImages (false, true, true,
                      picture, normal, juce::Colours::transparentBlack,
                      picture, over, juce::Colours::transparentBlack,
                      picture, down, juce::Colours::transparentBlack);
}
} // namespace

OverlayComponent::OverlayComponent (PluginProcessor& p)
    : processor (p),
      closeIcon (pictures::load (BinaryData::Close_icon_png, BinaryData::Close_icon_pngSize)),
      leftArrow (pictures::load (BinaryData::Left_arrow_png, BinaryData::Left_arrow_pngSize)),
      rightArrow (pictures::load (BinaryData::Right_arrow_png, BinaryData::Right_arrow_pngSize)),
      downArrow (pictures::faded (pictures::load (BinaryData::down_small_png, BinaryData::down_small_pngSize), arrowFade)),
      upArrow (pictures::faded (pictures::load (BinaryData::up_small_png, BinaryData::up_small_pngSize), arrowFade))
{
    for (const auto& entry : chooserCards())
        cardPictures[(size_t) chooserItemIndexFor (entry.card)] = pictures::DecodedOnUse ([card = (int) entry.card] { return chooserPictureFor (card); });

    addAndMakeVisible (closeButton);
    addAndMakeVisible (prevButton);
    addAndMakeVisible (nextButton);
    addAndMakeVisible (cardBox);
    addAndMakeVisible (insertButton);

    for (const auto& entry : chooserCards())
        cardBox.addItem (entry.name, chooserItemIdFor (entry.card));

    cardBox.onChange = [this] { repaint(); };
    prevButton.onClick = [this] { showPrevious(); };
    nextButton.onClick = [this] { showNext(); };
    closeButton.onClick = [this] { setVisible (false); };
    insertButton.onClick = [this] { insertSelected(); };

    // Set on the look-and-feel, not on this component, so that the children find them; and before
    // the look-and-feel is applied, because the list copies its text colour only when that happens.
    juce::LookAndFeel::setColour (juce::PopupMenu::backgroundColourId, listFace);
    juce::LookAndFeel::setColour (juce::PopupMenu::textColourId, cream);
    juce::LookAndFeel::setColour (juce::PopupMenu::highlightedBackgroundColourId,
                                  juce::Colour (0xff161616).brighter (0.1f).withAlpha (0.5f));
    juce::LookAndFeel::setColour (juce::PopupMenu::highlightedTextColourId, cream);
    juce::LookAndFeel::setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    juce::LookAndFeel::setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    juce::LookAndFeel::setColour (juce::ComboBox::focusedOutlineColourId, juce::Colours::transparentBlack);
    juce::LookAndFeel::setColour (juce::ComboBox::arrowColourId, juce::Colours::transparentBlack);
    juce::LookAndFeel::setColour (juce::ComboBox::textColourId, cream);
    // The insert button's face and label are painted by the chooser itself.
    juce::LookAndFeel::setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    juce::LookAndFeel::setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    juce::LookAndFeel::setColour (juce::TextButton::textColourOffId, juce::Colours::transparentBlack);
    juce::LookAndFeel::setColour (juce::TextButton::textColourOnId, juce::Colours::transparentBlack);
    setLookAndFeel (this);

    cardBox.setTextWhenNothingSelected ("None");
    cardBox.setJustificationType (juce::Justification::centred);
    selectCard (processor.getDSPSelection());

    insertButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    setButtonPicture (closeButton, closeIcon, 0.4f, 0.7f, 0.4f);
    setButtonPicture (prevButton, leftArrow, 0.4f, 0.9f, 0.4f);
    setButtonPicture (nextButton, rightArrow, 0.4f, 0.9f, 0.4f);
}

OverlayComponent::~OverlayComponent()
{
    setLookAndFeel (nullptr);
}

//==============================================================================
void OverlayComponent::selectCard (int card)
{
    // Id 0 selects nothing: no card inserted.
    cardBox.setSelectedId (chooserCardFor (card) != nullptr ? chooserItemIdFor (card) : 0, juce::sendNotificationAsync);
}

const ChooserCard* OverlayComponent::selectedCard() const noexcept
{
    return chooserCardFor (cardBox.getSelectedId() - 1);
}

void OverlayComponent::showPrevious()
{
    auto index = cardBox.getSelectedItemIndex();

    // Left from the first card, or from nothing, wraps to the last.
    if (index < 1)
        index = cardBox.getNumItems();

    cardBox.setSelectedItemIndex (index - 1, juce::sendNotificationAsync);
}

void OverlayComponent::showNext()
{
    const auto index = cardBox.getSelectedItemIndex();

    // Right from the last card wraps to the first; from nothing it starts at the first.
    cardBox.setSelectedItemIndex (index < cardBox.getNumItems() - 1 ? index + 1 : 0, juce::sendNotificationAsync);
}

void OverlayComponent::insertSelected()
{
    if (const auto* entry = selectedCard())
    {
        processor.setDSPSelection (entry->card);
        processor.resetToDefaults (entry->card);
    }
    else
    {
        // Nothing selected only when the chooser opened on an empty slot: it stays empty, and the
        // parameters keep their values.
        processor.setDSPSelection (NONE);
    }

    setVisible (false);
}

//==============================================================================
void OverlayComponent::visibilityChanged()
{
    selectCard (processor.getDSPSelection());
}

void OverlayComponent::resized()
{
    closeButton.setBounds (closeArea);
    prevButton.setBounds (prevArea);
    nextButton.setBounds (nextArea);
    cardBox.setBounds (listArea);
    insertButton.setBounds (insertArea);
}

void OverlayComponent::paint (juce::Graphics& g)
{
    g.fillAll (shade);

    g.setColour (listFace);
    g.fillRoundedRectangle (listArea.toFloat(), cornerSize);
    g.setColour (listOutline);
    g.drawRoundedRectangle (listArea.toFloat(), cornerSize, 2.0f);

    juce::String description;
    auto faceColour = juce::Colours::transparentBlack;

    if (const auto* entry = selectedCard())
    {
        g.setOpacity (1.0f);
        g.drawImage (cardPictures[(size_t) chooserItemIndexFor (entry->card)].get(), pictureArea,
                     juce::RectanglePlacement::stretchToFit);
        description = entry->description;
        faceColour = chooserCardColour (*entry);
    }

    g.setColour (faceColour);
    g.fillRoundedRectangle (insertArea.toFloat(), cornerSize);

    g.setColour (cream);
    g.setFont (titleFont());
    g.drawText ("Select effect card", titleArea, juce::Justification::centred, true);
    drawDescription (g, description);
}

void OverlayComponent::paintOverChildren (juce::Graphics& g)
{
    g.setColour (cream);
    g.setFont (labelFont());
    g.drawText (selectedCard() != nullptr ? insertLabel : removeLabel, insertArea, juce::Justification::centred, true);

    g.drawImage (cardBox.isPopupActive() ? upArrow : downArrow, listArrowArea);
}

//==============================================================================
juce::Font OverlayComponent::getComboBoxFont (juce::ComboBox&)
{
    return labelFont();
}

juce::Font OverlayComponent::getPopupMenuFont()
{
    return labelFont();
}

void OverlayComponent::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // LookAndFeel_V4's button background with the chooser's rounder corners.
    const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f, 0.5f);

    auto baseColour = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                                      .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    if (shouldDrawButtonAsDown || shouldDrawButtonAsHighlighted)
        baseColour = baseColour.contrasting (shouldDrawButtonAsDown ? 0.2f : 0.05f);

    const auto flatOnLeft = button.isConnectedOnLeft();
    const auto flatOnRight = button.isConnectedOnRight();
    const auto flatOnTop = button.isConnectedOnTop();
    const auto flatOnBottom = button.isConnectedOnBottom();

    juce::Path path;
    path.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                              cornerSize, cornerSize,
                              ! (flatOnLeft || flatOnTop), ! (flatOnRight || flatOnTop),
                              ! (flatOnLeft || flatOnBottom), ! (flatOnRight || flatOnBottom));

    g.setColour (baseColour);
    g.fillPath (path);
    g.setColour (button.findColour (juce::ComboBox::outlineColourId));
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

void OverlayComponent::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // The list's face and outline only: the chooser paints its own arrow pictures over it.
    const auto corner = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;
    const juce::Rectangle<int> boxBounds (0, 0, width, height);

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (boxBounds.toFloat(), corner);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (boxBounds.toFloat().reduced (0.5f, 0.5f), corner, 1.0f);
}
