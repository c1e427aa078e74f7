#pragma once

#include "container/dialogs/QBModal.h"

// The About dialog: product name and version, a credit line and the About logo.
class QBAboutModal : public QBModal
{
public:
    QBAboutModal();
    ~QBAboutModal() override;

    void paint (juce::Graphics& g) override;

    double getImplicitWidth() override  { return getWidth() * 0.25; }
    double getImplicitHeight() override { return getHeight() * 0.65; }
    double getImplicitFit() override    { return 0.5; }

    // "Nimbra v" and the version, three line breaks, the credit line.
    static juce::String text();

    // The first baseline of the text and the area of the logo, at the dialog's current size.
    int getTextBaseline() const;
    juce::Rectangle<int> getLogoArea() const;

    // Whether the logo has been decoded: when the dialog is first painted, not when it is built
    // with every window, most of which never show it.
    bool isLogoDecoded() const noexcept { return logoDecoded; }

private:
    const juce::Image& getLogo();

    juce::Image logo;
    bool logoDecoded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBAboutModal)
};
