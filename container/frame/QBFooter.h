#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The bar under the product's editor: the hint for the control under the pointer, and a small
// logo at its right end.
class QBFooter : public juce::Component
{
public:
    static const juce::Colour backgroundColour;
    static const juce::Colour hintColour;
    static constexpr float fontHeight = 38.0f;
    static constexpr float extraKerning = 0.15f;
    static constexpr int margin = 24;

    // Where the footer's parts go in a W x H footer: the logo box ends a margin from the right
    // edge, the hint fills the rest, and tagged children take the middle from a quarter across.
    struct Layout
    {
        juce::Rectangle<int> logo, hint, tagged;
        float hintFontHeight = 0.0f;
    };

    static Layout computeLayout (int width, int height, double logoAspect);

    QBFooter();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Label& getHintLabel() noexcept { return *hintLabel; }
    juce::ImageComponent& getFooterLogo() noexcept { return *footerLogo; }

private:
    juce::Image logoImage;
    std::unique_ptr<juce::ImageComponent> footerLogo;
    std::unique_ptr<juce::Label> hintLabel;
    juce::Font font;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBFooter)
};
