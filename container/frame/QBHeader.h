#pragma once

#include "container/frame/QBLogo.h"
#include "container/presets/strip/QBPresetPanel.h"

class QBProcessor;

// The bar above the product's editor: the logo (which opens the logo menu), the preset strip in
// the middle and the update notice, shown only while an update is available.
//
// Building a header styles the default look-and-feel, which it uses at that moment: its default
// sans-serif face becomes Inter Light and popup menus without a look-and-feel of their own, the
// preset menu among them, take the header's colours.
class QBHeader : public juce::Component,
                 private juce::Value::Listener
{
public:
    static const juce::Colour backgroundColour;

    // The update status that shows the notice (0 no answer, 1 up to date, 2 update available).
    static constexpr int updateAvailable = 2;

    // Where the header's parts go in a W x H header, given the proportions of the strip's
    // background, the logo and the update picture. The strip is centred between side margins of a
    // third of the height; the logo and the notice follow each other from the left margin.
    struct Layout
    {
        juce::Rectangle<int> strip, logo, updateButton, tagged;
    };

    static Layout computeLayout (int width, int height, double stripAspect, double logoAspect, double updateAspect);

    explicit QBHeader (QBProcessor& processor);
    ~QBHeader() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    QBLogo& getLogo() noexcept { return *logo; }
    QBPresetPanel& getPresetPanel() noexcept { return *presetPanel; }
    juce::ImageButton& getUpdateButton() noexcept { return *updateButton; }

private:
    void valueChanged (juce::Value&) override;
    void styleDefaultLookAndFeel();

    juce::Value updateStatus;
    juce::Image updateImage;
    std::unique_ptr<QBLogo> logo;
    std::unique_ptr<QBPresetPanel> presetPanel;
    std::unique_ptr<juce::ImageButton> updateButton;
    QBProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBHeader)
};
