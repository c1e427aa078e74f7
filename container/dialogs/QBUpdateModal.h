#pragma once

#include "container/dialogs/QBModal.h"

class QBUpdateManager;

// The update dialog: the latest and the installed version, and an "Update Now" button that opens
// the downloads page. Hiding it records that the user has seen the notice.
class QBUpdateModal : public QBModal
{
public:
    explicit QBUpdateModal (QBUpdateManager& updateManager);
    ~QBUpdateModal() override;

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    double getImplicitWidth() override  { return getWidth() * 0.25; }
    double getImplicitHeight() override { return getHeight() * 0.65; }
    double getImplicitFit() override    { return 0.5; }

    // "An update is available!", the latest version and this build's version.
    static juce::String text (const juce::String& latestVersion);

    // The first baseline of the text at the dialog's current size.
    int getTextBaseline() const { return (int) (getHeight() * 0.45); }

    juce::TextButton& getUpdateButton() noexcept { return *updateButton; }

private:
    QBUpdateManager& updateManager;
    juce::Font font;
    std::unique_ptr<juce::TextButton> updateButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBUpdateModal)
};
