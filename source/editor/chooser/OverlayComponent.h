#pragma once

#include "source/editor/Pictures.h"
#include "source/editor/chooser/ChooserCards.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PluginProcessor;

// The card chooser: a layer as large as the editor that shows one card at a time (picture,
// description, colour), browses the five cards with arrows or a list, and inserts the chosen card
// with its defaults. Only inserting reaches the processor; browsing and closing change nothing.
// It is its own look-and-feel, so that its colours and fonts reach its buttons and list.
class OverlayComponent : public juce::Component,
                         public juce::LookAndFeel_V4
{
public:
    explicit OverlayComponent (PluginProcessor& processor);
    ~OverlayComponent() override;

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getPopupMenuFont() override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    // What the insert button's label reads: inserting the selected card or, with nothing selected
    // (no card inserted when the chooser opened), keeping the slot empty.
    static constexpr const char* insertLabel = "Insert card";
    static constexpr const char* removeLabel = "Remove card";

private:
    void selectCard (int card);
    void showPrevious();
    void showNext();
    void insertSelected();
    const ChooserCard* selectedCard() const noexcept;

    PluginProcessor& processor;

    juce::ImageButton prevButton;
    juce::ImageButton nextButton;
    juce::ImageButton closeButton;
    juce::ComboBox cardBox;
    juce::TextButton insertButton { insertLabel };

    // Indexed by card - 1.
    // Each decoded when the chooser first shows its card.
    std::array<pictures::DecodedOnUse, numChooserCards> cardPictures;
    juce::Image closeIcon;
    juce::Image leftArrow;
    juce::Image rightArrow;
    juce::Image downArrow;
    juce::Image upArrow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayComponent)
};
