#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "container/dialogs/QBModalGeometry.h"

// The base of the container's dialogs. A dialog is no window of its own: it covers the whole
// frame, dims it, and draws a centred rounded box with the container's logo as its title and a
// close button in the box's top-right corner; the derived dialog draws its content inside.
//
// The dialog is its own look-and-feel (palette, fonts at the dialog's font height, button
// drawing). Building one makes Inter Medium the default sans-serif typeface of the application's
// default look-and-feel, so that every text in the default typeface is Inter Medium from then on.
class QBModal : public juce::Component,
                public juce::LookAndFeel_V4
{
public:
    // The colour scheme of a text button made by initTextButton: cream, accent, or an outline
    // (any other value).
    enum QB_ButtonColour
    {
        outline = 0,
        cream = 1,
        accent = 2
    };

    QBModal();
    ~QBModal() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    virtual double getImplicitWidth() = 0;
    virtual double getImplicitHeight() = 0;
    virtual double getImplicitFit() = 0;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getPopupMenuFont() override;
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Makes `button` a text button in the dialog's style and adds it to the dialog, visible.
    void initTextButton (std::unique_ptr<juce::TextButton>& button, const juce::String& text,
                         const QB_ButtonColour& colour);

    juce::Rectangle<int> getTitleBounds() const;
    juce::Rectangle<int> getInnerModalBounds() const;

    // The layout of the dialog at its current size.
    QBModalGeometry getGeometry() const { return QBModalGeometry (getWidth(), getHeight()); }

    juce::ImageButton& getCloseButton() noexcept { return *closeButton; }

protected:
    const juce::Colour textColour { 0xfffaf3e3 };
    const juce::Colour backgroundColour { 0xff222222 };
    const juce::Colour popupBackgroundColour { 0xff222222 };
    const juce::Colour midGreyColour { 0xff5e5e5d };
    const juce::Colour lightGreyColour { 0xffaaa69c };
    const juce::Colour accentColour { 0xffff8677 };
    const juce::Colour transparentColour { 0x00000000 };

private:
    std::unique_ptr<juce::ImageButton> closeButton;
    std::unique_ptr<juce::DropShadowEffect> shadow;
    juce::Image titleImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBModal)
};
