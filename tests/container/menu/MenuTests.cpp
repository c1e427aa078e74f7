#include <gtest/gtest.h>

#include "ContainerBinaryData.h"
#include "container/menu/QBMenu.h"
#include "container/web/QBWebPage.h"
#include "source/PluginProcessor.h"
#include "tests/support/RecordingBrowser.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestProcessing.h"

using Rect = juce::Rectangle<int>;

namespace
{
// The frame places the menu here, its top 14 units behind the 104-unit header.
const Rect menuBounds { 0, 90, 367, 300 };

// A window holding what the frame holds around the menu: a header band drawn over the menu's
// top, and the rest of the frame below; the rows do what the frame's actions do.
class MenuWindow : public juce::Component
{
public:
    explicit MenuWindow (PluginProcessor& processor)
        : menu (&processor)
    {
        setSize (600, 420);
        addAndMakeVisible (elsewhere);
        elsewhere.setBounds (400, 150, 200, 200);

        menu.addStandardItems ({ [this] { ++updateDialogOpenings; },
                                 [] { QBWebPage::open (QBWebAddresses::Page::manual); },
                                 [this] { ++aboutDialogOpenings; } });
        addChildComponent (menu);
        menu.setAlwaysOnTop (true);
        menu.setBounds (menuBounds);

        header.logo = juce::ImageCache::getFromMemory (ContainerBinaryData::QBHeaderLogo_png,
                                                       ContainerBinaryData::QBHeaderLogo_pngSize);
        addAndMakeVisible (header);
        header.setAlwaysOnTop (true);
        header.setBounds (0, 0, 600, 104);
        header.toFront (false);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff6d6a60));
    }

    // Sends the pointer to a point of the window (in window coordinates) with the given buttons.
    void mouse (juce::Point<int> at, juce::ModifierKeys buttons = {})
    {
        auto* peer = getPeer();
        ASSERT_NE (peer, nullptr);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), buttons,
                                juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    }

    // A click at a point of the menu (in the menu's coordinates): the pointer moves there (the first
    // event into a window only enters it), presses and releases.
    void clickMenuAt (int x, int y, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        const auto at = menuBounds.getPosition() + juce::Point<int> (x, y);
        mouse (at + juce::Point<int> (1, 0));
        mouse (at);
        mouse (at, button);
        mouse (at);
    }

    struct Header : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff222222));
            g.setOpacity (0.64f);
            g.drawImage (logo, juce::Rectangle<float> (34, 19, 305, 74), juce::RectanglePlacement::centred);
        }

        juce::Image logo;
    };

    QBMenu menu;
    Header header;
    juce::Component elsewhere;
    int updateDialogOpenings = 0;
    int aboutDialogOpenings = 0;
};

// The window on the desktop, so that real mouse events reach it.
struct OnDesktop
{
    explicit OnDesktop (juce::Component& c) : component (c)
    {
        component.addToDesktop (0);
        component.setVisible (true);
    }

    ~OnDesktop() { component.removeFromDesktop(); }

    juce::Component& component;
};

struct StatusCase
{
    const char* name;
    juce::var status;
    const char* text;
    int iconWidth;
    bool enabled;
};

const StatusCase statusCases[] = {
    { "NoValueYetReadsNetworkFailed", juce::var(), "Network failed", 90, false },
    { "NoAnswerReadsNetworkFailed", 0, "Network failed", 90, false },
    { "UpToDateIsShownAndDisabled", 1, "Up to date!", 90, false },
    { "AnUpdateOffersItself", 2, "Update now!", 96, true },
    { "AnyOtherValueReadsNetworkFailed", 7, "Network failed", 90, false },
};

void PrintTo (const StatusCase& c, std::ostream* os) { *os << c.name; }

class MenuUpdateRow : public ::testing::TestWithParam<StatusCase> {};
} // namespace

TEST_P (MenuUpdateRow, FollowsTheUpdateStatus)
{
    const auto& c = GetParam();
    PluginProcessor processor;
    MenuWindow window (processor);
    OnDesktop shown (window);

    processor.getUpdateStatus() = c.status;
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return window.menu.getItems()[0].text == c.text; }));

    const auto& row = window.menu.getItems()[0];
    EXPECT_EQ (row.icon.getWidth(), c.iconWidth);
    EXPECT_EQ (row.icon.getHeight(), 75);
    EXPECT_EQ (row.enabled, c.enabled);

    // Clicking the row opens the update dialog only when an update is offered; any click closes
    // the menu.
    window.menu.open();
    window.clickMenuAt (100, 60);
    EXPECT_EQ (window.updateDialogOpenings, c.enabled ? 1 : 0);
    EXPECT_FALSE (window.menu.isVisible());
}

INSTANTIATE_TEST_SUITE_P (Menu, MenuUpdateRow, ::testing::ValuesIn (statusCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (Menu, AnUpdateFoundBeforeTheMenuWasBuiltShowsAtOnce)
{
    PluginProcessor processor;
    processor.getUpdateStatus() = 2;

    QBMenu menu (&processor);
    menu.addStandardItems ({ [] {}, [] {}, [] {} });

    EXPECT_EQ (menu.getItems()[0].text, "Update now!");
    EXPECT_TRUE (menu.getItems()[0].enabled);
}

TEST (Menu, RowsAndTheirPlaces)
{
    PluginProcessor processor;
    QBMenu menu (&processor);
    menu.addStandardItems ({ [] {}, [] {}, [] {} });
    menu.setBounds (menuBounds);

    std::vector<juce::String> texts;
    for (const auto& item : menu.getItems())
        texts.push_back (item.text);

    EXPECT_EQ (texts, (std::vector<juce::String> { "Network failed", "Manual", "About" }));
    EXPECT_EQ (menu.getItems()[1].icon.getWidth(), 66);
    EXPECT_EQ (menu.getItems()[2].icon.getWidth(), 75);
    EXPECT_DOUBLE_EQ (menu.getMenuHeight(), 285.6);
    EXPECT_EQ ((int) QBMenu::menuWidth, 367);
    EXPECT_EQ ((int) (QBMenu::cornerSize + menu.getMenuHeight()), 300);
    EXPECT_EQ (menu.getRowAreas(), (std::vector<Rect> { { 43, 51, 281, 42 }, { 43, 135, 281, 42 }, { 43, 219, 281, 42 } }));
}

TEST (Menu, ThePointerHeightChoosesTheRow)
{
    PluginProcessor processor;
    QBMenu menu (&processor);
    menu.addStandardItems ({ [] {}, [] {}, [] {} });

    const std::pair<int, int> heights[] = { { 0, -1 },  { 29, -1 }, { 30, 0 },   { 113, 0 }, { 114, 1 },
                                            { 197, 1 }, { 198, 2 }, { 281, 2 }, { 282, -1 }, { 299, -1 } };

    for (const auto& [y, row] : heights)
        EXPECT_EQ (menu.rowAt (y), row) << "y " << y;
}

TEST (Menu, EachRowDoesWhatItSaysAndTheMenuCloses)
{
    testing_support::RecordingBrowser browser;
    PluginProcessor processor;
    processor.getUpdateStatus() = 2;
    MenuWindow window (processor);
    OnDesktop shown (window);

    window.menu.open();
    window.clickMenuAt (200, 150); // "Manual"
    EXPECT_EQ (browser.opened, (std::vector<juce::String> { "https://quillbird.com/manuals/nimbra" }));
    EXPECT_FALSE (window.menu.isVisible());

    window.menu.open();
    window.clickMenuAt (5, 230); // "About", in the side margin: the whole width counts
    EXPECT_EQ (window.aboutDialogOpenings, 1);
    EXPECT_FALSE (window.menu.isVisible());

    window.menu.open();
    window.clickMenuAt (200, 60); // "Update now!"
    EXPECT_EQ (window.updateDialogOpenings, 1);
    EXPECT_FALSE (window.menu.isVisible());
}

TEST (Menu, PressesThatRunNothingStillCloseTheMenu)
{
    testing_support::RecordingBrowser browser;
    PluginProcessor processor;
    MenuWindow window (processor);
    OnDesktop shown (window);

    // A right-button press on a row.
    window.menu.open();
    window.clickMenuAt (200, 150, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (window.menu.isVisible());

    // A press on a margin of the menu.
    window.menu.open();
    window.clickMenuAt (200, 290);
    EXPECT_FALSE (window.menu.isVisible());

    // A press elsewhere in the window.
    window.menu.open();
    window.mouse ({ 450, 200 });
    window.mouse ({ 450, 200 }, juce::ModifierKeys::leftButtonModifier);
    window.mouse ({ 450, 200 });
    EXPECT_FALSE (window.menu.isVisible());

    // A press in another window of the program, such as a second instance's editor.
    juce::Component other;
    other.setSize (200, 200);
    OnDesktop otherShown (other);
    window.menu.open();
    auto* peer = other.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 50.0f, 50.0f },
                            juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure, 0.0f,
                            juce::Time::currentTimeMillis());
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 50.0f, 50.0f }, {},
                            juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    EXPECT_FALSE (window.menu.isVisible());

    EXPECT_TRUE (browser.opened.empty());
    EXPECT_EQ (window.updateDialogOpenings + window.aboutDialogOpenings, 0);

    // Closed, it hears no more presses: opening it again is needed.
    window.clickMenuAt (200, 150);
    EXPECT_TRUE (browser.opened.empty());
}

TEST (Menu, TheHoveredRowChangesOnlyBetweenRows)
{
    PluginProcessor processor;
    MenuWindow window (processor);
    OnDesktop shown (window);
    window.menu.open();

    const std::pair<int, int> moves[] = { { 60, 0 }, { 100, 0 }, { 150, 1 }, { 285, -1 }, { 230, 2 } };

    for (const auto& [y, row] : moves)
    {
        window.mouse (menuBounds.getPosition() + juce::Point<int> (200, y));
        EXPECT_EQ (window.menu.getHoveredIndex(), row) << "y " << y;
    }

    window.mouse ({ 500, 400 });
    EXPECT_EQ (window.menu.getHoveredIndex(), -1);
}

//==================================================================================================
// Pictures for a person to look at: the open menu for each status, the pointer on the first row.

TEST (MenuScreenshots, TheOpenMenuForEachStatus)
{
    PluginProcessor processor;
    MenuWindow window (processor);
    OnDesktop shown (window);

    struct Shot
    {
        int status;
        const char* text;
        const char* name;
    };

    const Shot shots[] = { { 0, "Network failed", "menu-network-failed" },
                           { 1, "Up to date!", "menu-up-to-date" },
                           { 2, "Update now!", "menu-update-now" } };

    for (const auto& [status, text, name] : shots)
    {
        processor.getUpdateStatus() = status;
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&, t = text] { return window.menu.getItems()[0].text == t; }));
        window.menu.open();
        window.mouse (menuBounds.getPosition() + juce::Point<int> (201, 60));
        window.mouse (menuBounds.getPosition() + juce::Point<int> (200, 60));

        EXPECT_TRUE (testing_support::saveScreenshot (window, name).existsAsFile());

        window.mouse ({ 500, 400 });
        window.mouse ({ 500, 400 }, juce::ModifierKeys::leftButtonModifier);
        window.mouse ({ 500, 400 });
    }
}
