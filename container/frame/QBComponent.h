#pragma once

#include "container/dialogs/QBAboutModal.h"
#include "container/dialogs/QBUpdateModal.h"
#include "container/frame/QBFooter.h"
#include "container/frame/QBHeader.h"
#include "container/menu/QBMenu.h"

#include <juce_audio_processors/juce_audio_processors.h>

class QBProcessor;

// The frame: the header above the product's editor and the footer below it, laid out at a fixed
// design size (the outer editor scales it as a whole), with the logo menu and the dialogs on top.
// It owns the product's editor and shows the hover hints that the processor relays.
class QBComponent : public juce::Component,
                    public juce::ActionListener
{
public:
    // Where the frame's parts go in a W x H frame: the extra height beyond the product's editor
    // goes 60 % to the header and 40 % to the footer; the logo menu (of the given height) hangs
    // from the header's left end with its rounded top corners behind the header; the dialogs
    // cover everything.
    struct Layout
    {
        juce::Rectangle<int> header, footer, editor, menu, dialogs;
    };

    static Layout computeLayout (int width, int height, double heightRatio, double menuHeight);

    QBComponent (QBProcessor& processor, std::unique_ptr<juce::AudioProcessorEditor> pluginEditor, double heightRatio);
    ~QBComponent() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    // Shows a hover hint in the footer exactly as sent; an empty one clears it.
    void actionListenerCallback (const juce::String& message) override;

    // The frame's click handlers.
    void showMenu();
    void showUpdateDialog();
    void showAbout();

    QBHeader& getHeader() noexcept { return header; }
    QBFooter& getFooter() noexcept { return footer; }
    juce::AudioProcessorEditor& getPluginEditor() noexcept { return *pluginEditor; }
    QBMenu& getMenu() noexcept { return *menu; }
    QBAboutModal& getAboutModal() noexcept { return *aboutModal; }
    QBUpdateModal& getUpdateModal() noexcept { return *updateModal; }

private:
    void moveTaggedChildren();

    QBProcessor& processor;
    const double heightRatio;
    QBFooter footer;
    QBHeader header;
    std::unique_ptr<juce::AudioProcessorEditor> pluginEditor;
    std::unique_ptr<QBMenu> menu;
    std::unique_ptr<QBAboutModal> aboutModal;
    std::unique_ptr<QBUpdateModal> updateModal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBComponent)
};
