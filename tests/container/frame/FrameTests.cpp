/*
 * Tests the outer plugin editor opened on a real PluginProcessor, with the settings file on disk
 * reset before and after each test. It covers the window scale stored as "sizeRatio" and how it is
 * read, written and constrained. It covers the layout that the header, footer, menu and dialogs
 * share, and the z-order of the frame's children. It also covers the logo menu, the update notice
 * and dialog driven by the processor's update status, hover hints relayed through the processor,
 * fonts, the logo's fade, and children of the product editor tagged to move into the header and
 * footer. Most results arrive through the message loop, so tests pump messages until a condition
 * holds rather than checking at once.
 */
#include <gtest/gtest.h>

#include "container/assets/QBAssets.h"
#include "container/frame/QBAudioProcessorEditor.h"
#include "container/update/QBUpdateManager.h"
#include "source/PluginProcessor.h"
#include "container/dialogs/QBUpdateModal.h"
#include "container/web/QBWebAddresses.h"
#include "tests/support/EditorTesting.h"
#include "tests/support/HostileInputs.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/RecordingBrowser.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestProcessing.h"
#include "tests/support/UserFiles.h"
#include "tests/support/Watchdog.h"

// The outer editor, the frame with its header, footer, logo menu and dialogs, opened on the real
// processor as a host opens them, with the settings file on disk.

namespace
{
using editor_testing::OpenedEditor;
using testing_support::pumpMessagesUntil;
using testing_support::storedSetting;

// Each test gets a fresh processor built after the user files are reset, since the processor reads
// its settings when it is constructed.
class Frame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Makes sure the helpers reset the same location the processor reads, so no test touches
        // real user settings.
        ASSERT_EQ (testing_support::containerLocation(), QBProcessor::location);
        testing_support::resetUserFiles();
        processor = std::make_unique<PluginProcessor>();
    }

    void TearDown() override
    {
        // The processor is destroyed before the files are reset again, so the next test starts
        // from empty files.
        processor.reset();
        testing_support::resetUserFiles();
    }

    std::unique_ptr<PluginProcessor> processor;
};

float scaleOf (const juce::Component& component)
{
    // The horizontal scale factor of the component's affine transform; valid because the frame is
    // only ever scaled, never rotated.
    return component.getTransform().mat00;
}

std::vector<juce::Component*> childrenOf (juce::Component& parent)
{
    // Children copied in z-order, back to front.
    return { parent.getChildren().begin(), parent.getChildren().end() };
}
} // namespace

//==============================================================================
// Scale and the stored "sizeRatio"

TEST_F (Frame, OpensAtTheDefaultScaleThenKeepsEachResizeForTheNextOpening)
{
    {
        OpenedEditor editor (*processor);
        auto& outer = editor.as<QBAudioProcessorEditor>();

        // The default ratio 0.4 gives 0.4 * 1800 = 720 by 0.4 * 1990 = 796.
        EXPECT_EQ (outer.getWidth(), 720);
        EXPECT_EQ (outer.getHeight(), 796);
        // The ratio is stored from a float, so 0.4 is written as the double value of 0.4f.
        EXPECT_EQ (storedSetting ("sizeRatio"), "0.4000000059604645");
        EXPECT_FLOAT_EQ (scaleOf (outer.getFrame()), 0.4f);
        // The frame keeps its design size and is shrunk by its transform, not by its bounds.
        EXPECT_EQ (outer.getFrame().getBounds(), juce::Rectangle<int> (0, 0, 1800, 1990));

        // Resizing stores 1200 / 1800 as a float, written as 0.6666666865348816.
        outer.setSize (1200, 1326);
        EXPECT_EQ (storedSetting ("sizeRatio"), "0.6666666865348816");
        EXPECT_FLOAT_EQ (scaleOf (outer.getFrame()), 1200.0f / 1800.0f);
        // Scaled, the frame's height 1990 * 0.6667 = 1326.67 rounds to 1327, one more than the
        // window's 1326.
        EXPECT_EQ (outer.getFrame().getBoundsInParent(), juce::Rectangle<int> (0, 0, 1200, 1327));
    }

    // A new editor on the same processor opens at the stored ratio.
    OpenedEditor reopened (*processor);
    EXPECT_EQ (reopened->getWidth(), 1200);
    EXPECT_EQ (reopened->getHeight(), 1326);
}

TEST (FrameSizeRatio, AStoredScaleIsUsedOnlyWhenItIsAFiniteNumberInASaneRange)
{
    // Only 0.2, 0.25 and 0.667 are accepted. Every other value falls back to 0.4: empty, zero,
    // negative, non-numeric and non-finite values, and finite ones outside the range such as 5,
    // 1e9 and 0.01.
    const std::pair<const char*, double> cases[] {
        { "", 0.4 },   { "0.25", 0.25 }, { "0.6666666865348816", 0.6666666865348816 }, { "0.2", 0.2 },
        { "0", 0.4 },  { "-0.5", 0.4 },  { "1e9", 0.4 }, { "5", 0.4 }, { "0.01", 0.4 },
        { "nan", 0.4 }, { "inf", 0.4 }, { "-inf", 0.4 }, { "not a number", 0.4 },
    };

    for (auto [stored, expected] : cases)
        EXPECT_EQ (QBAudioProcessorEditor::sizeRatioFromSetting (stored), expected) << stored;
}

TEST_F (Frame, AnUnusableStoredScaleOpensAtTheDefaultSize)
{
    for (const auto* stored : { "nan", "-3", "1e300" })
    {
        processor.reset();
        // Writes a minimal properties file holding only the bad ratio, then builds a new processor
        // so it reads it.
        testing_support::settingsFile().replaceWithText (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                                                       "  <VALUE name=\"sizeRatio\" val=\"") + stored + "\"/>\n</PROPERTIES>\n");
        processor = std::make_unique<PluginProcessor>();

        OpenedEditor editor (*processor);
        EXPECT_EQ (editor->getWidth(), 720) << stored;
        EXPECT_EQ (editor->getHeight(), 796) << stored;
    }
}

TEST_F (Frame, AnUnreadableSettingsFileOpensTheEditorAtTheDefaultsAndStaysUntilTheUserResizes)
{
    // Each hostile file must open the editor within the deadline at the default size, with the
    // update dialog closed.
    for (const auto& [name, text] : testing_support::hostileSettingsFiles())
    {
        processor.reset();
        testing_support::settingsFile().replaceWithData (text.data(), text.size());
        processor = std::make_unique<PluginProcessor>();

        {
            std::unique_ptr<OpenedEditor> editor;
            // The opening runs under a deadline, so a hang fails the test instead of blocking the
            // run.
            testing_support::mustReturnWithin ("opening the editor over " + name, [&] { editor = std::make_unique<OpenedEditor> (*processor); },
                                               testing_support::editorDeadline);

            EXPECT_EQ ((*editor)->getWidth(), 720) << name;
            EXPECT_EQ ((*editor)->getHeight(), 796) << name;
            EXPECT_FALSE (editor->as<QBAudioProcessorEditor>().getFrame().getUpdateModal().isVisible()) << name;
            testing_support::mustReturnWithin ("closing the editor over " + name, [&] { editor.reset(); }, testing_support::editorDeadline);
        }

        juce::MemoryBlock onDisk;
        testing_support::settingsFile().loadFileAsData (onDisk);
        // Compared byte for byte: opening and closing the editor must leave the unreadable file
        // exactly as it was.
        EXPECT_TRUE (onDisk == juce::MemoryBlock (text.data(), text.size())) << name;

        // The user's own resize is a change of a setting: the file is replaced.
        OpenedEditor editor (*processor);
        // 900 / 1800 = 0.5, so this resize writes a new file.
        editor->setSize (900, 995);
        EXPECT_EQ (storedSetting ("sizeRatio"), "0.5") << name;
    }
}

TEST_F (Frame, ResizingKeepsTheKeysAnotherInstanceWroteMeanwhile)
{
    OpenedEditor editor (*processor);

    // A second instance writes its own key after this one read the file.
    {
        // A second processor writes and saves its key while this editor already holds its settings
        // in memory.
        PluginProcessor other;
        auto* settings = other.getApplicationProperties().getCommonSettings (true);
        ASSERT_NE (settings, nullptr);
        settings->setValue ("notification_menu_show", true);
        ASSERT_TRUE (settings->saveIfNeeded());
    }

    editor->setSize (900, 995);

    // Both keys must be present after the resize, so the save keeps what is on disk and does not
    // write back a stale copy.
    EXPECT_EQ (storedSetting ("sizeRatio"), "0.5");
    EXPECT_EQ (storedSetting ("notification_menu_show"), "1");
}

TEST_F (Frame, ResizesKeepTheProportionsWithinAFifthAndTwoThirdsOfTheDesignSize)
{
    OpenedEditor editor (*processor);
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    // Minimum width 360 = 0.2 * 1800; maximum 1200 by 1326 is two thirds of the design size, since
    // 1990 * 2 / 3 = 1326.67 is cut to 1326.
    EXPECT_EQ (constrainer->getMinimumWidth(), 360);
    EXPECT_EQ (constrainer->getMinimumHeight(), 497);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1200);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1326);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1800.0 / 1990.0);
    EXPECT_TRUE (editor->isResizable());

    // An oversized request is clamped to the maximum.
    editor->setBoundsConstrained ({ 0, 0, 3000, 3000 });
    EXPECT_LE (editor->getWidth(), 1200);
    EXPECT_LE (editor->getHeight(), 1326);

    editor->setBoundsConstrained ({ 0, 0, 100, 100 });
    EXPECT_GE (editor->getWidth(), 360);
    EXPECT_GE (editor->getHeight(), 497);
    // Integer rounding of the clamped size allows a small deviation from the design aspect ratio.
    EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1800.0 / 1990.0, 0.01);
}

//==============================================================================
// Layout at the design size

TEST (FrameLayout, SplitsTheExtraHeightBetweenHeaderAndFooter)
{
    // The menu's height, two margins and three rows, is the 300 of its rectangle. Header, editor
    // and footer stack to 104 + 1817 + 69 = 1990, so the 173 pixels left beside the editor are
    // split 104 above and 69 below.
    const auto layout = QBComponent::computeLayout (1800, 1990, 1.0875, 2 * QBMenu::verticalMargin + 3 * QBMenu::rowHeight);

    EXPECT_EQ (layout.header, juce::Rectangle<int> (0, 0, 1800, 104));
    EXPECT_EQ (layout.editor, juce::Rectangle<int> (0, 104, 1800, 1817));
    EXPECT_EQ (layout.footer, juce::Rectangle<int> (0, 1921, 1800, 69));
    // The menu starts at y 90, overlapping the header's last 14 pixels.
    EXPECT_EQ (layout.menu, juce::Rectangle<int> (0, 90, 367, 300));
    EXPECT_EQ (layout.dialogs, juce::Rectangle<int> (0, 0, 1800, 1990));
}

TEST (FrameLayout, HeaderCentresTheStripAndLinesUpLogoAndUpdateNotice)
{
    // The strip is centred, 546 + 709 / 2 = 900.5; the tagged area runs from the strip's right
    // edge, 1255, to the frame's edge at full header height.
    const auto layout = QBHeader::computeLayout (1800, 104, 750.0 / 74.0, 323.0 / 75.0, 96.0 / 75.0);

    EXPECT_EQ (layout.strip, juce::Rectangle<int> (546, 17, 709, 70));
    EXPECT_EQ (layout.logo, juce::Rectangle<int> (34, 19, 305, 74));
    EXPECT_EQ (layout.updateButton, juce::Rectangle<int> (361, 15, 53, 70));
    EXPECT_EQ (layout.tagged, juce::Rectangle<int> (1255, 0, 545, 104));
}

TEST (FrameLayout, FooterPutsTheHintLeftOfTheLogo)
{
    // The hint runs from 24 up to the logo's left edge at 1631, and the tagged area spans from 450
    // to that same edge at full footer height.
    const auto layout = QBFooter::computeLayout (1800, 69, 84.0 / 75.0);

    EXPECT_EQ (layout.logo, juce::Rectangle<int> (1631, 2, 145, 65));
    EXPECT_EQ (layout.hint, juce::Rectangle<int> (24, 2, 1607, 65));
    EXPECT_NEAR (layout.hintFontHeight, 39.727f, 0.001f);
    EXPECT_EQ (layout.tagged, juce::Rectangle<int> (450, 0, 1181, 69));
}

// The live components must sit where the static layouts computed them.
TEST_F (Frame, PlacesItsPartsAndStacksThemFooterEditorMenuHeaderDialogs)
{
    OpenedEditor editor (*processor);
    auto& frame = editor.as<QBAudioProcessorEditor>().getFrame();
    auto& header = frame.getHeader();

    EXPECT_EQ (header.getBounds(), juce::Rectangle<int> (0, 0, 1800, 104));
    EXPECT_EQ (frame.getPluginEditor().getBounds(), juce::Rectangle<int> (0, 104, 1800, 1817));
    EXPECT_EQ (frame.getFooter().getBounds(), juce::Rectangle<int> (0, 1921, 1800, 69));
    EXPECT_EQ (header.getPresetPanel().getBounds(), juce::Rectangle<int> (546, 17, 709, 70));
    EXPECT_EQ (header.getLogo().getBounds(), juce::Rectangle<int> (34, 19, 305, 74));
    EXPECT_EQ (frame.getFooter().getHintLabel().getBounds(), juce::Rectangle<int> (24, 2, 1607, 65));

    EXPECT_EQ (frame.getMenu().getBounds(), juce::Rectangle<int> (0, 90, 367, 300));
    EXPECT_EQ (frame.getAboutModal().getBounds(), juce::Rectangle<int> (0, 0, 1800, 1990));
    EXPECT_EQ (frame.getUpdateModal().getBounds(), juce::Rectangle<int> (0, 0, 1800, 1990));

    // The menu lies above the plugin editor but below the header; both dialogs are last, so they
    // draw over everything.
    const std::vector<juce::Component*> backToFront { &frame.getFooter(), &frame.getPluginEditor(), &frame.getMenu(),
                                                      &header, &frame.getAboutModal(), &frame.getUpdateModal() };
    EXPECT_EQ (childrenOf (frame), backToFront);
    EXPECT_FALSE (frame.getMenu().isVisible() || frame.getAboutModal().isVisible() || frame.getUpdateModal().isVisible());
}

//==============================================================================
// The logo menu and the dialogs

TEST_F (Frame, TheUpdateDialogOpensWithTheEditorOnlyOverAKnownUpdateWhileTheSettingSaysSo)
{
    // One combination of stored setting and update answer, with whether the dialog opens.
    struct Case
    {
        const char* stored;   // the setting before the processor starts; null: absent
        const char* manifest; // the update host's answer; null: none (the closed port)
        bool opens;
    };

    // An answer naming another version turns an absent setting on.
    const Case cases[] { { nullptr, nullptr, false }, { "0", nullptr, false }, { "1", nullptr, false },
                         { nullptr, R"({"linux":"1.0.2"})", true }, { "0", R"({"linux":"1.0.2"})", false },
                         { "1", R"({"linux":"1.0.2"})", true }, { "1", R"({"linux":")" NIMBRA_VERSION R"("})", false } };

    for (const auto& c : cases)
    {
        // A readable case label for failure messages.
        const auto name = juce::String (c.stored != nullptr ? c.stored : "absent") + ", " + (c.manifest != nullptr ? c.manifest : "no answer");
        processor.reset();
        testing_support::resetUserFiles();

        if (c.stored != nullptr)
            testing_support::settingsFile().replaceWithText (testing_support::settingsDocument ("  <VALUE name=\"notification_menu_show\" val=\"" + std::string (c.stored) + "\"/>\n"));

        std::unique_ptr<testing_support::LocalHttpServer> server;

        if (c.manifest != nullptr)
        {
            server = std::make_unique<testing_support::LocalHttpServer> (testing_support::LocalHttpServer::Response::json (c.manifest));
            // The update host is swapped only while the processor is constructed, which is when it
            // starts its check; restoring the previous host keeps later cases unaffected.
            const auto previous = QBWebAddresses::setUpdateHost ("http://127.0.0.1:" + juce::String (server->port()));
            processor = std::make_unique<PluginProcessor>();
            QBWebAddresses::setUpdateHost (previous);
            // The editor must open on a settled status. With a server the test waits for the
            // status to leave 0; without one it waits for the check to end.
            ASSERT_TRUE (pumpMessagesUntil ([&] { return (int) processor->getUpdateStatus().getValue() != 0; })) << name;
        }
        else
        {
            processor = std::make_unique<PluginProcessor>();
            ASSERT_TRUE (pumpMessagesUntil ([&] { return ! processor->getUpdateManager().isChecking(); })) << name;
        }

        OpenedEditor editor (*processor);
        const auto& dialog = editor.as<QBAudioProcessorEditor>().getFrame().getUpdateModal();
        EXPECT_EQ (dialog.isVisible(), c.opens) << name;

        if (dialog.isVisible())
        {
            // The shown text carries the version the manager received from the manifest.
            EXPECT_TRUE (QBUpdateModal::text (processor->getUpdateManager().getLatestVersion()).contains ("Latest version: 1.0.2")) << name;
            EXPECT_TRUE (testing_support::saveScreenshot (*editor.get(), "window-0.4-update-known").existsAsFile()) << name;
        }
    }
}

TEST_F (Frame, ClicksOpenTheMenuTheDialogsAndTheManual)
{
    testing_support::RecordingBrowser browser;
    OpenedEditor editor (*processor);
    auto& frame = editor.as<QBAudioProcessorEditor>().getFrame();
    auto& menu = frame.getMenu();

    // The logo's click opens the menu, which the next press anywhere closes again.
    frame.getHeader().getLogo().onClick();
    EXPECT_TRUE (menu.isVisible());
    EXPECT_EQ (menu.getBounds(), juce::Rectangle<int> (0, 90, 367, 300));
    // Nothing presses outside the menu here, so the test hides it itself.
    menu.setVisible (false);

    // Three items; the first item's text depends on the update status and is checked in the next
    // test.
    ASSERT_EQ (menu.getItems().size(), 3u);
    EXPECT_EQ (menu.getItems()[1].text, "Manual");
    EXPECT_EQ (menu.getItems()[2].text, "About");

    menu.getItems()[2].onClick();
    EXPECT_TRUE (frame.getAboutModal().isVisible());

    menu.getItems()[0].onClick();
    // The first item opens the update dialog even with no known update.
    EXPECT_TRUE (frame.getUpdateModal().isVisible());
    frame.getUpdateModal().setVisible (false);

    frame.getHeader().getUpdateButton().onClick();
    EXPECT_TRUE (frame.getUpdateModal().isVisible());

    menu.getItems()[1].onClick();
    ASSERT_EQ (browser.opened.size(), 1u);
    // Only the path's end is checked, so the host part of the address is not fixed by the test.
    EXPECT_TRUE (browser.opened[0].endsWith ("/manuals/nimbra")) << browser.opened[0];
}

TEST_F (Frame, TheMenusUpdateRowFollowsTheStatusFromTheStart)
{
    // The status is set before the editor exists, so the menu row must take its text and state
    // from the status at construction, not only from later changes.
    processor->getUpdateStatus().setValue (2);
    OpenedEditor editor (*processor);
    const auto& items = editor.as<QBAudioProcessorEditor>().getFrame().getMenu().getItems();

    EXPECT_EQ (items[0].text, "Update now!");
    EXPECT_TRUE (items[0].enabled);
}

//==============================================================================
// Header and footer

TEST_F (Frame, UpdateNoticeShowsOnlyWhileAnUpdateIsAvailable)
{
    OpenedEditor editor (*processor);
    auto& button = editor.as<QBAudioProcessorEditor>().getFrame().getHeader().getUpdateButton();
    EXPECT_FALSE (button.isVisible());

    // The sequence brings status 2 back after hiding, so the notice must reappear, not just show
    // once. Each change reaches the button through the message loop.
    for (auto [status, visible] : { std::pair { 2, true }, std::pair { 1, false }, std::pair { 2, true }, std::pair { 0, false } })
    {
        processor->getUpdateStatus().setValue (status);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return button.isVisible() == visible; }, 2000)) << status;

        if (visible)
            EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (361, 15, 53, 70));
    }
}

TEST_F (Frame, HoverHintsReachTheFooterThroughTheProcessor)
{
    OpenedEditor editor (*processor);
    auto& frame = editor.as<QBAudioProcessorEditor>().getFrame();
    auto& hint = frame.getFooter().getHintLabel();

    // The panel's knobs send their help text to the processor, which relays it to the frame.
    for (int card : { NOTCHES, CANYON })
    {
        // Texts are applied when the panel paints, so a repaint and a one-pixel snapshot force
        // that paint before the help text is read.
        processor->setDSPSelection (card);
        frame.getPluginEditor().repaint();
        frame.getPluginEditor().createComponentSnapshot ({ 0, 0, 1, 1 });   // a paint applies the card's texts

        for (int knob : { editor_testing::knob1Child, editor_testing::wheelChild })
        {
            auto& control = editor_testing::child (frame.getPluginEditor(), knob);
            ASSERT_TRUE (control.getHelpText().isNotEmpty()) << card << " " << knob;

            // Entering a knob must put its help text into the footer's hint, and leaving must
            // clear it.
            editor_testing::enter (control);
            EXPECT_TRUE (pumpMessagesUntil ([&] { return hint.getText() == control.getHelpText(); }, 2000)) << card << " " << knob;

            editor_testing::leave (control);
            EXPECT_TRUE (pumpMessagesUntil ([&] { return hint.getText().isEmpty(); }, 2000)) << card << " " << knob;
        }
    }

    // Whatever text arrives is shown as it was sent.
    juce::ActionBroadcaster widget;
    widget.addActionListener (processor.get());
    const juce::String text (juce::CharPointer_UTF8 (u8"\u00dcn\u00efc\u00f6d\u00e9 & <markup>"));
    widget.sendActionMessage (text);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return hint.getText() == text; }, 2000));
    // The listener is removed before the broadcaster is destroyed at the end of the scope.
    widget.removeActionListener (processor.get());
}

TEST_F (Frame, FontsAreBuiltFromTheContainerTypefaces)
{
    OpenedEditor editor (*processor);
    auto& frame = editor.as<QBAudioProcessorEditor>().getFrame();

    const auto hintFont = frame.getFooter().getHintLabel().getFont();
    EXPECT_EQ (hintFont.getTypefacePtr(), QBAssets::interMedium());
    // The hint font is the footer layout's 39.727-pixel height with 0.15 extra kerning.
    EXPECT_FLOAT_EQ (hintFont.getExtraKerningFactor(), 0.15f);
    EXPECT_NEAR (hintFont.getHeight(), 39.727f, 0.001f);

    // The header styles the popup menus without a look-and-feel of their own; the dialogs, built
    // after it, leave Inter Medium as the default face.
    auto& defaultLook = juce::LookAndFeel::getDefaultLookAndFeel();
    // After the editor opens, the default look's face is Inter Medium, and popup menu colours are
    // set on the default look itself.
    EXPECT_EQ (defaultLook.getTypefaceForFont (juce::Font (20.0f)), QBAssets::interMedium());
    EXPECT_EQ (defaultLook.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff222222));
    EXPECT_EQ (defaultLook.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colour (0xffffffff));
}

TEST_F (Frame, LogoRestsAtFullOpacityUntilThePointerHasBeenOverIt)
{
    OpenedEditor editor (*processor);
    auto& logo = editor.as<QBAudioProcessorEditor>().getFrame().getHeader().getLogo();
    auto& animator = juce::Desktop::getInstance().getAnimator();
    EXPECT_EQ (logo.getAlpha(), 1.0f);

    // A hover followed by leaving starts a fade; the alpha only drops to 0.8 once it has finished.
    logo.setState (juce::Button::buttonOver);
    logo.setState (juce::Button::buttonNormal);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! animator.isAnimating (&logo); }, 2000));
    EXPECT_FLOAT_EQ (logo.getAlpha(), 0.8f);

    // Closing the editor halfway through a fade leaves nothing behind.
    logo.setState (juce::Button::buttonOver);
    // A second hover starts an animation, and the editor is closed while it runs.
    EXPECT_TRUE (animator.isAnimating (&logo));
    editor.close();
    // After closing, the shared desktop animator has nothing left running.
    EXPECT_FALSE (animator.isAnimating());
    // Pumps for 300 ms so any queued callbacks run after the close.
    pumpMessagesUntil ([] { return false; }, 300);
}

//==============================================================================
// Widgets the product's editor hands to the frame

namespace
{
// A minimal product editor with two children tagged for the header, one for the footer and one
// untagged.
struct TaggingEditor : juce::AudioProcessorEditor
{
    explicit TaggingEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p)
    {
        headerA.setComponentID ("HEADERID");
        headerB.setComponentID ("HEADERID");
        footerC.setComponentID ("FOOTERID");

        // All four are added hidden; only the frame can make the tagged ones visible.
        for (auto* child : { &headerA, &headerB, &plain, &footerC })
            addChildComponent (child);

        setSize (1800, 1830);
    }

    juce::Component headerA, headerB, plain, footerC;
};
} // namespace

TEST_F (Frame, TaggedChildrenOfTheProductEditorMoveIntoHeaderAndFooter)
{
    auto product = std::make_unique<TaggingEditor> (*processor);
    auto& tagged = *product;
    // The outer editor takes ownership of the product editor; the reference stays valid because
    // the outer editor outlives every check.
    QBAudioProcessorEditor outer (*processor, std::move (product));
    auto& frame = outer.getFrame();

    // Tagged children are reparented into the header or footer; the untagged one stays with the
    // product editor and stays hidden.
    EXPECT_EQ (tagged.headerA.getParentComponent(), &frame.getHeader());
    EXPECT_EQ (tagged.headerB.getParentComponent(), &frame.getHeader());
    EXPECT_EQ (tagged.footerC.getParentComponent(), &frame.getFooter());
    EXPECT_EQ (tagged.plain.getParentComponent(), &tagged);
    EXPECT_TRUE (tagged.headerA.isVisible() && tagged.headerB.isVisible() && tagged.footerC.isVisible());
    EXPECT_FALSE (tagged.plain.isVisible());

    // Both header-tagged children get the whole tagged area computed by the header layout.
    EXPECT_EQ (tagged.headerA.getBounds(), juce::Rectangle<int> (1255, 0, 545, 104));
    EXPECT_EQ (tagged.headerB.getBounds(), juce::Rectangle<int> (1255, 0, 545, 104));
    EXPECT_EQ (tagged.footerC.getBounds(), juce::Rectangle<int> (450, 0, 1181, 69));
}

//==============================================================================
// The whole window as the user sees it

TEST_F (Frame, ScreenshotsAtTheDefaultAndTheLargestScale)
{
    OpenedEditor editor (*processor);
    auto& frame = editor.as<QBAudioProcessorEditor>().getFrame();
    auto& label = frame.getHeader().getPresetPanel().getPresetLabel();

    auto shoot = [&] (const char* name, int width)
    {
        // The height follows the design ratio in integer arithmetic: 720 * 1990 / 1800 = 796 and
        // 1200 * 1990 / 1800 = 1326. The saved image must match the window's size.
        editor->setSize (width, width * 1990 / 1800);
        const auto image = juce::ImageFileFormat::loadFrom (testing_support::saveScreenshot (*editor.get(), name));
        EXPECT_EQ (image.getWidth(), editor->getWidth()) << name;
        EXPECT_EQ (image.getHeight(), editor->getHeight()) << name;
    };

    // A first opening: no preset, no hint, no update; then a preset loaded and the logo menu open.
    shoot ("window-0.4", 720);
    processor->getPresetManager().loadFactoryPreset (0);
    // Loading a preset updates the label asynchronously, hence the wait for its name.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return label.getText() == "Default"; }, 3000));
    frame.getHeader().getLogo().onClick();
    shoot ("window-0.4-menu", 720);
    frame.getMenu().setVisible (false);

    // In use: a favourite preset changed since it was loaded, a hint, and an update available.
    processor->getPresetManager().loadFactoryPreset (9);
    processor->getPresetManager().setFavourite (true);
    processor->getParameterState().getParameter ("KNOB1")->setValueNotifyingHost (0.9f);
    processor->getUpdateStatus().setValue (2);
    // Forces the paint that applies the card's texts before the knob is entered.
    frame.getPluginEditor().createComponentSnapshot ({ 0, 0, 1, 1 });   // a paint applies the card's texts
    auto& knob = editor_testing::child (frame.getPluginEditor(), editor_testing::knob1Child);
    editor_testing::enter (knob);

    // Preset label, update notice and hint all change asynchronously; the picture is taken only
    // when all three have arrived.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return label.getText() == "*Kingpin" && frame.getHeader().getUpdateButton().isVisible()
                                                 && frame.getFooter().getHintLabel().getText() == knob.getHelpText(); }, 3000));
    shoot ("window-0.667", 1200);
}
