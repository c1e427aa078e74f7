#pragma once

#include "container/widgets/QBFadingImageButton.h"

// The header logo: a button that opens the logo menu and fades between its state opacities. At
// rest its picture shows at 0.8 on a component at 0.8.
class QBLogo : public QBFadingImageButton
{
public:
    explicit QBLogo (const juce::String& name);

    const juce::Image logoImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBLogo)
};
