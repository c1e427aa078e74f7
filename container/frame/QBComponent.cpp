#include "container/frame/QBComponent.h"

#include "container/frame/QBFrameIds.h"
#include "container/frame/QBFrameParts.h"
#include "container/processor/QBProcessor.h"

QBComponent::Layout QBComponent::computeLayout (int width, int height, double heightRatio)
{
    const double extra = (heightRatio - 1.0) * height;
    const int headerHeight = juce::jmin (height, (int) (0.6 * extra));
    const int footerHeight = juce::jmin (height - headerHeight, (int) (0.4 * extra));

    Layout layout;
    layout.header = { 0, 0, width, headerHeight };
    layout.footer = { 0, height - footerHeight, width, footerHeight };
    layout.editor = { 0, headerHeight, width, juce::jmax (0, height - headerHeight - footerHeight) };
    layout.menu = QBFrameParts::menuBounds (layout.header);
    layout.dialogs = { 0, 0, width, height };
    return layout;
}

QBComponent::QBComponent (QBProcessor& p, std::unique_ptr<juce::AudioProcessorEditor> editor, double ratio)
    : processor (p),
      heightRatio (ratio),
      header (p),
      pluginEditor (std::move (editor))
{
    processor.addActionListener (this);

    addAndMakeVisible (footer);
    addAndMakeVisible (header);

    aboutModal = QBFrameParts::createAboutModal (processor);
    updateModal = QBFrameParts::createUpdateModal (processor);

    for (auto* dialog : { aboutModal.get(), updateModal.get() })
        if (dialog != nullptr)
            addChildComponent (*dialog);

    menu = QBFrameParts::createMenu (processor, { [this] { showUpdateDialog(); },
                                                  [] { QBFrameParts::openManual(); },
                                                  [this] { showAbout(); } });

    if (menu != nullptr)
    {
        addChildComponent (*menu);
        menu->setAlwaysOnTop (true);
    }

    // The header covers the top of the menu.
    header.toFront (false);
    header.setAlwaysOnTop (true);

    addAndMakeVisible (*pluginEditor);

    header.getLogo().onClick = [this] { showMenu(); };
    header.getUpdateButton().onClick = [this] { showUpdateDialog(); };

    for (auto* dialog : { aboutModal.get(), updateModal.get() })
        if (dialog != nullptr)
            dialog->setAlwaysOnTop (true);

    if (updateModal != nullptr)
    {
        updateModal->setVisible (false);

        if (auto* settings = processor.getApplicationProperties().getCommonSettings (true))
            updateModal->setVisible (settings->getBoolValue (QBFrameParts::notificationSettingKey, false));
    }

    moveTaggedChildren();
    setSize (pluginEditor->getWidth(), pluginEditor->getHeight());
}

QBComponent::~QBComponent()
{
    processor.removeActionListener (this);
    pluginEditor.reset();
    updateModal.reset();
    aboutModal.reset();
    menu.reset();
}

void QBComponent::moveTaggedChildren()
{
    // Walking by index: after a removal the next child has moved into the freed place.
    for (int i = 0; i < pluginEditor->getNumChildComponents();)
    {
        auto* child = pluginEditor->getChildComponent (i);
        const auto& id = child->getComponentID();
        juce::Component* target = id == QBFrameIds::header ? static_cast<juce::Component*> (&header)
                                : id == QBFrameIds::footer ? static_cast<juce::Component*> (&footer)
                                                           : nullptr;

        if (target == nullptr)
        {
            ++i;
            continue;
        }

        pluginEditor->removeChildComponent (i);
        child->setVisible (true);
        target->addAndMakeVisible (child);
    }
}

void QBComponent::resized()
{
    const auto layout = computeLayout (getWidth(), getHeight(), heightRatio);
    header.setBounds (layout.header);
    footer.setBounds (layout.footer);
    pluginEditor->setBounds (layout.editor);

    if (menu != nullptr)
        menu->setBounds (layout.menu);

    for (auto* dialog : { aboutModal.get(), updateModal.get() })
        if (dialog != nullptr)
            dialog->setBounds (layout.dialogs);
}

void QBComponent::actionListenerCallback (const juce::String& message)
{
    footer.getHintLabel().setText (message, juce::dontSendNotification);
}

void QBComponent::showMenu()
{
    if (menu == nullptr)
        return;

    QBFrameParts::openMenu (*menu);
    resized();
}

void QBComponent::showUpdateDialog()
{
    if (updateModal != nullptr)
        updateModal->setVisible (true);
}

void QBComponent::showAbout()
{
    if (aboutModal != nullptr)
        aboutModal->setVisible (true);
}
