/*
 * Builds the frame around the product's editor: the header, the footer, the logo menu and both
 * dialogs, with the editor's tagged widgets moved into the header or footer. Every layout pass
 * goes through computeLayout, which is fed the menu's current height. Hover hints sent by the
 * processor land in the footer's label. The header must exist before the dialogs, and the stacking
 * calls run in an order that keeps the header over the menu.
 */
#include "container/frame/QBComponent.h"

#include "container/frame/QBFrameIds.h"
#include "container/processor/QBProcessor.h"
#include "container/update/QBUpdateManager.h"
#include "container/web/QBWebPage.h"

QBComponent::Layout QBComponent::computeLayout (int width, int height, double heightRatio, double menuHeight)
{
    // For a 1000 x 1087 frame at 1.0875, extra is about 95.1, so the header gets 57, the footer 38
    // and the editor 992 in between. The clamps keep each part within the height that is left.
    const double extra = (heightRatio - 1.0) * height;
    const int headerHeight = juce::jmin (height, (int) (0.6 * extra));
    const int footerHeight = juce::jmin (height - headerHeight, (int) (0.4 * extra));

    Layout layout;
    layout.header = { 0, 0, width, headerHeight };
    layout.footer = { 0, height - footerHeight, width, footerHeight };
    layout.editor = { 0, headerHeight, width, juce::jmax (0, height - headerHeight - footerHeight) };
    // The menu starts cornerSize above the header's bottom, so that strip lies under the header,
    // which stays in front.
    layout.menu = { layout.header.getX(), layout.header.getBottom() - (int) QBMenu::cornerSize,
                    (int) QBMenu::menuWidth, (int) (QBMenu::cornerSize + menuHeight) };
    layout.dialogs = { 0, 0, width, height };
    return layout;
}

QBComponent::QBComponent (QBProcessor& p, std::unique_ptr<juce::AudioProcessorEditor> editor, double ratio)
    : processor (p),
      heightRatio (ratio),
      header (p),
      pluginEditor (std::move (editor))
{
    // Removed again in the destructor, before any member is gone.
    processor.addActionListener (this);

    addAndMakeVisible (footer);
    addAndMakeVisible (header);

    // Built after the header: the dialogs make Inter Medium the default face that the header set.
    aboutModal = std::make_unique<QBAboutModal>();
    updateModal = std::make_unique<QBUpdateModal> (processor.getUpdateManager());
    addChildComponent (*aboutModal);
    addChildComponent (*updateModal);

    menu = std::make_unique<QBMenu> (&processor);
    menu->addStandardItems ({ [this] { showUpdateDialog(); },
                              [] { QBWebPage::open (QBWebAddresses::Page::manual); },
                              [this] { showAbout(); } });
    addChildComponent (*menu);
    menu->setAlwaysOnTop (true);

    // The header covers the top of the menu.
    header.toFront (false);
    // Bringing the header to the front after the menu is made always-on-top keeps the header drawn
    // over the menu.
    header.setAlwaysOnTop (true);

    addAndMakeVisible (*pluginEditor);

    header.getLogo().onClick = [this] { showMenu(); };
    header.getUpdateButton().onClick = [this] { showUpdateDialog(); };

    aboutModal->setAlwaysOnTop (true);
    updateModal->setAlwaysOnTop (true);
    updateModal->setVisible (false);

    // The dialog opens by itself only over a version that an answer has named: the setting may be
    // left on from an earlier answer while this instance has none (yet).
    if (auto* settings = processor.getApplicationProperties().getCommonSettings (true))
        updateModal->setVisible (settings->getBoolValue (QBUpdateManager::notificationKey, false)
                                 && processor.getUpdateManager().isUpdateAvailable());

    // Runs before setSize, so the layout pass that setSize starts also places the moved widgets.
    moveTaggedChildren();
    setSize (pluginEditor->getWidth(), pluginEditor->getHeight());
}

QBComponent::~QBComponent()
{
    processor.removeActionListener (this);
    // The product's editor is destroyed while the header and footer that now hold its moved
    // widgets still exist.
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

        // Removing does not advance i. The moved child is shown even if the editor had hidden it,
        // then reparented.
        pluginEditor->removeChildComponent (i);
        child->setVisible (true);
        target->addAndMakeVisible (child);
    }
}

void QBComponent::resized()
{
    // The menu's bounds depend on its height at this moment, so the layout is recomputed in full
    // each time.
    const auto layout = computeLayout (getWidth(), getHeight(), heightRatio, menu->getMenuHeight());
    header.setBounds (layout.header);
    footer.setBounds (layout.footer);
    pluginEditor->setBounds (layout.editor);
    menu->setBounds (layout.menu);
    aboutModal->setBounds (layout.dialogs);
    updateModal->setBounds (layout.dialogs);
}

void QBComponent::actionListenerCallback (const juce::String& message)
{
    footer.getHintLabel().setText (message, juce::dontSendNotification);
}

void QBComponent::showMenu()
{
    menu->open();
    // Lays out again after opening, so the menu's bounds match its height as open() left it.
    resized();
}

void QBComponent::showUpdateDialog()
{
    updateModal->setVisible (true);
}

void QBComponent::showAbout()
{
    aboutModal->setVisible (true);
}
