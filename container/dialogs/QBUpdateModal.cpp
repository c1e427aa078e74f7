#include "container/dialogs/QBUpdateModal.h"

#include "container/assets/QBAssets.h"
#include "container/processor/QBProductInfo.h"
#include "container/update/QBUpdateManager.h"
#include "container/web/QBWebPage.h"

QBUpdateModal::QBUpdateModal (QBUpdateManager& manager)
    : updateManager (manager),
      font (juce::Font (QBAssets::interMedium()).withHeight (36.0f))
{
    initTextButton (updateButton, "Update Now", cream);

    // A browser that cannot be started leaves the dialog as it is; there is nothing to report.
    updateButton->onClick = [] { QBWebPage::open (QBWebAddresses::Page::downloads); };
}

QBUpdateModal::~QBUpdateModal()
{
    updateButton.reset();
}

juce::String QBUpdateModal::text (const juce::String& latestVersion)
{
    return "An update is available!\n\nLatest version: " + latestVersion + "\nYour version: " + QBProductInfo::version;
}

void QBUpdateModal::visibilityChanged()
{
    if (! isVisible())
        updateManager.setSeen();
}

void QBUpdateModal::paint (juce::Graphics& g)
{
    QBModal::paint (g);

    g.setColour (textColour);
    g.setFont (font.withHeight (getGeometry().fontHeight));
    g.drawMultiLineText (text (updateManager.getLatestVersion()), 0, getTextBaseline(), getWidth(),
                         juce::Justification::centred, 0.0f);
}

// The button sits in the lower part of the box: three sixteenths of its width, a tenth of its
// height high, two and a half button heights above the inner bottom.
void QBUpdateModal::resized()
{
    QBModal::resized();

    const auto geometry = getGeometry();
    const int width = (int) (geometry.box.getWidth() * 0.1875);
    const int height = (int) (geometry.box.getHeight() * 0.1);
    const int y = geometry.inner.getBottom() - (int) (geometry.box.getHeight() * 0.03) - 2 * height - height / 2;

    updateButton->setBounds (getWidth() / 2 - width / 2, y, width, height);
}
