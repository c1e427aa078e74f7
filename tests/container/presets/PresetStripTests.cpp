/*
 * Tests the preset strip (the heart, the two arrows and the name label with its menu) against a
 * real PluginProcessor, its factory presets and user files on disk. SetUp swaps the manager's
 * failure reporter and the dialog and menu launchers for lambdas that only record what they are
 * given and keep the callback, so a test answers a dialog by calling fileResult or menuResult
 * itself; TearDown puts the previous ones back. Tests drive the label through choose and click,
 * which settle afterwards by pumping messages until the label has no update pending. Menu ids are
 * positive for factory then user presets and negative for favourites and the actions (-1 load, -2
 * save, -3 save as). The last tests open a real editor on the desktop and move the system pointer.
 */
#include <gtest/gtest.h>

#include "container/assets/QBAssets.h"
#include "container/frame/QBAudioProcessorEditor.h"
#include "container/presets/QBPresetFiles.h"
#include "container/presets/strip/QBPresetComparison.h"
#include "container/presets/strip/QBPresetPanel.h"
#include "source/PluginProcessor.h"
#include "tests/support/EditorTesting.h"
#include "tests/support/MenuDescription.h"
#include "tests/support/TestProcessing.h"
#include "tests/support/UserFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// The header's preset strip on the real processor, its factory presets and the user's files on
// disk. The menu and the file dialogs are answered by the test instead of a person.

namespace
{
using testing_support::describeMenu;
using testing_support::pumpMessagesUntil;

// The key a factory preset has as the processor's preset path and in the favourites file:
// "$FACTORY/" followed by its file name.
const juce::String kingpinKey ("$FACTORY/Kingpin.preset");
// KNOB1's value after Kingpin is loaded, which tests compare against to see whether a load took
// place or was refused.
constexpr float kingpinKnob1 = 0.2979806065559387f;

// One call to QBPresetManager::reportFailure, kept in order in the fixture's reports.
struct Report
{
    juce::String title, message;
};

class PresetStrip : public ::testing::Test
{
protected:
    // The hooks are installed before the processor and panel are built, so nothing they do at
    // construction reaches a real dialog, menu or report.
    void SetUp() override
    {
        // Starts from an empty user folder and no favourites file, so the menu ids below count
        // from a known list.
        testing_support::resetUserFiles();

        previousReporter = QBPresetManager::reportFailure;
        QBPresetManager::reportFailure = [this] (const juce::String& title, const juce::String& message)
        {
            reports.push_back ({ title, message });
        };

        // Each launch replaces fileResult, so only the latest dialog can be answered; the returned
        // PendingDialog stands for a dialog still open.
        previousFileDialog = QBPresetDialogs::launchFileDialog;
        QBPresetDialogs::launchFileDialog = [this] (const QBPresetDialogs::FileRequest& request, QBPresetDialogs::FileResult result)
        {
            fileRequests.push_back (request);
            fileResult = std::move (result);
            return std::make_unique<QBPresetDialogs::PendingDialog>();
        };

        // The menu is only stored, never shown; its callback waits in menuResult until a test
        // calls it.
        previousMenu = QBPresetDialogs::showMenu;
        QBPresetDialogs::showMenu = [this] (juce::PopupMenu menu, const juce::PopupMenu::Options& options, QBPresetDialogs::MenuResult result)
        {
            shownMenu = std::move (menu);
            shownOptions = options;
            menuResult = std::move (result);
        };

        // The panel works on the processor's own preset manager; 709 by 70 is the first size in
        // the layout test.
        processor = std::make_unique<PluginProcessor>();
        panel = std::make_unique<QBPresetPanel> (processor->getPresetManager());
        panel->setSize (709, 70);
    }

    // The panel goes before the processor because it holds the processor's manager; the hooks are
    // restored only once neither can call them.
    void TearDown() override
    {
        outsideFolder.deleteRecursively();
        panel.reset();
        processor.reset();
        QBPresetManager::reportFailure = previousReporter;
        QBPresetDialogs::launchFileDialog = previousFileDialog;
        QBPresetDialogs::showMenu = previousMenu;
        testing_support::resetUserFiles();
    }

    PresetLabel& label() { return panel->getPresetLabel(); }
    // The preset path as a string; empty while no preset is loaded, as on a fresh start.
    juce::String key() { return processor->getPresetPath().toString(); }
    // The name stored in the state the processor saves, which shows whether a load reached the
    // processor and not only the label.
    juce::String stateName() { return processor->saveableState().getProperty ("presetName").toString(); }
    // Looks a parameter up by id in the processor's parameter state and returns it as the generic
    // parameter type.
    juce::AudioProcessorParameter& parameter (const char* id) { return *processor->getParameterState().getParameter (id); }

    // Lets the label catch up with a load or a save, as it does on the message thread.
    void settle()
    {
        // Each round first pumps messages for the full short limit (the condition is never true),
        // then waits up to 2000 for the label to have no update pending; a failed wait is recorded
        // but does not end the test.
        for (int round = 0; round < 2; ++round)
        {
            pumpMessagesUntil ([] { return false; }, 5);
            EXPECT_TRUE (pumpMessagesUntil ([&] { return ! label().isUpdatePending(); }, 2000));
        }
    }

    // What a click on the name shows, and the choice of an item in it.
    PresetLabel::MenuContents openMenu() { return label().buildMenu(); }

    // Builds a new menu for every choice, so ids follow the disk as it is now; a test that needs
    // an older snapshot calls handleMenuResult itself.
    void choose (int id)
    {
        label().handleMenuResult (id, openMenu());
        settle();
    }

    // Runs the button's onClick directly, without any mouse events, then waits for the label.
    void click (juce::Button& button)
    {
        button.onClick();
        settle();
    }

    // A user preset holding the current parameters, written as the store writes one.
    juce::File writeUserPreset (const juce::String& relativePath)
    {
        // Subfolders become submenus, so "Drums/Kick.preset" needs its folder created first.
        const auto file = testing_support::userPresetFolder().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        // The file holds the parameters as they are at the moment of the call, with presetName set
        // to the file name without its extension.
        auto xml = processor->getParameterState().copyState().createXml();
        xml->setAttribute ("presetName", file.getFileNameWithoutExtension());
        EXPECT_TRUE (QBPresetFiles::writeWholeFile (file, QBPresetFiles::presetFileText (*xml)));
        return file;
    }

    void writeFavourites (const juce::StringArray& keys)
    {
        // ASSERT_TRUE here ends only this helper on failure; the calling test carries on.
        ASSERT_TRUE (QBPresetFiles::writeWholeFile (testing_support::favouritesFile(), QBPresetFiles::favouritesFileText (keys)));
    }

    juce::String favouritesText() { return testing_support::favouritesFile().loadFileAsString(); }

    // Saves the state as "Outside.preset" through the save dialog, in a folder of the test's own
    // outside the user folder.
    juce::File saveOutsideTheUserFolder()
    {
        // outsideFolder is a fresh name under the temporary folder and is deleted in TearDown.
        EXPECT_TRUE (outsideFolder.createDirectory());
        const auto target = outsideFolder.getChildFile ("Outside.preset");
        // -3 is "Save Preset As...": it opens the save dialog through the hook, and the next line
        // answers it as a person would.
        choose (-3);
        fileResult (target);
        settle();
        return target;
    }

    // Waits until the parameter state's tree has the parameters' latest values, which JUCE copies
    // into it on the message thread.
    void waitForLabel (const juce::String& text)
    {
        // Waits up to 3000 for the label to show the text; on failure prints both texts.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return label().getText() == text; }, 3000)) << label().getText() << " != " << text;
    }

    void expectSingleReport (const juce::String& title, const juce::String& message)
    {
        // Clears the list afterwards, so a loop can expect exactly one report in each round.
        ASSERT_EQ (reports.size(), 1u);
        EXPECT_EQ (reports[0].title, title);
        EXPECT_EQ (reports[0].message, message);
        reports.clear();
    }

    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<QBPresetPanel> panel;
    // Built per fixture but created on disk only by saveOutsideTheUserFolder.
    const juce::File outsideFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("nimbra-strip", "");

    std::vector<Report> reports;
    std::vector<QBPresetDialogs::FileRequest> fileRequests;
    // The callback of the latest file dialog; calling it with a file answers the dialog, and with
    // juce::File() closes it.
    QBPresetDialogs::FileResult fileResult;
    juce::PopupMenu shownMenu;
    juce::PopupMenu::Options shownOptions;
    // Set only when the label opens its menu through showMenu, which the editor tests do by a
    // mouse press.
    QBPresetDialogs::MenuResult menuResult;

    // The hooks as they were before SetUp, restored in TearDown.
    QBPresetManager::FailureReporter previousReporter;
    QBPresetDialogs::FileDialogLauncher previousFileDialog;
    QBPresetDialogs::MenuLauncher previousMenu;
};

// The factory list is long, so tests compare only the text from the "User[" submenu onward;
// without one the whole description comes back.
std::string menuTail (const juce::PopupMenu& menu)
{
    const auto text = describeMenu (menu);
    const auto user = text.find ("User[");
    return user == std::string::npos ? text : text.substr (user);
}

// Moves the system pointer onto the middle of a component on screen, as a person would, until the
// component knows the pointer is over it (or over one of its children). JUCE leaves each move in its request buffer until the
// window next draws, and a move made before the window is mapped reaches no window, so the pointer
// jiggles by a pixel and the window redraws until the move arrives. (Asking where the pointer is
// would send it too, but would also take the X events it brings out of JUCE's sight.)
bool movePointerOnto (juce::Component& component)
{
    // step++ % 2 alternates the target between the centre and one pixel to its right, so each
    // round is a real move.
    int step = 0;

    return pumpMessagesUntil ([&]
    {
        // The component's screen bounds are read each round, so the target is right even if the
        // window moved after being mapped.
        juce::Desktop::setMousePosition (component.getScreenBounds().getCentre() + juce::Point<int> (step++ % 2, 0));
        component.getTopLevelComponent()->repaint();
        // true also counts the pointer over a child component; the wait gives up after 3000.
        return component.isMouseOver (true);
    }, 3000);
}

// A left-button event at the centre of the component, in its own coordinates, for calling
// mouseDown directly.
juce::MouseEvent clickOn (juce::Component& component)
{
    return editor_testing::mouseEvent (component, component.getLocalBounds().getCentre().toFloat(),
                                       juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
}
} // namespace

//==============================================================================
// Layout

TEST (PresetStripLayout, HeartLabelAndArrowsFollowTheStripSize)
{
    using R = juce::Rectangle<int>;
    // Each case gives a strip size and the rectangles computeLayout must return for it.
    struct Case { int width, height; R heart, up, down, label; };

    // At 709 by 70 the arrows are 91 wide at x 618, ending at the strip's right edge, and the
    // label runs from 106 to 603; at 400 by 40 they are 52 wide at 348 and the label runs from 61
    // to 339. A zero size gives empty rectangles.
    const Case cases[] {
        { 709, 70, R (15, 15, 61, 40), R (618, 0, 91, 32), R (618, 38, 91, 31), R (106, 0, 497, 70) },
        { 400, 40, R (9, 9, 34, 22), R (348, 0, 52, 18), R (348, 22, 52, 18), R (61, 0, 278, 40) },
        { 0, 0, R(), R(), R(), R() },
    };

    // The width is printed with each failure to tell the cases apart.
    for (const auto& c : cases)
    {
        const auto layout = QBPresetPanel::computeLayout (c.width, c.height);
        EXPECT_EQ (layout.heart, c.heart) << c.width;
        EXPECT_EQ (layout.arrowUp, c.up) << c.width;
        EXPECT_EQ (layout.arrowDown, c.down) << c.width;
        EXPECT_EQ (layout.label, c.label) << c.width;
    }
}

//==============================================================================
// The name and the menu

TEST_F (PresetStrip, FreshStartShowsNoPresetInItalicsWithTheHeartOffAndSavingDisabled)
{
    // Before anything is loaded the name is the placeholder in the light italic face at 43.75 with
    // a kerning factor of 0.15.
    EXPECT_EQ (label().getText(), "No Preset Loaded");
    EXPECT_EQ (label().getFont().getTypefacePtr(), QBAssets::interLightItalic());
    EXPECT_TRUE (label().getFont().isItalic());
    EXPECT_FLOAT_EQ (label().getFont().getHeight(), 43.75f);
    EXPECT_FLOAT_EQ (label().getFont().getExtraKerningFactor(), 0.15f);
    EXPECT_EQ (label().findColour (juce::Label::textColourId), juce::Colour (0xffbcbcbc));
    EXPECT_FALSE (panel->getFavouriteButton().getToggleState());

    const auto menu = openMenu();
    const auto text = describeMenu (menu.menu);
    // describeMenu writes items as "id:name" and submenus as "Name[...]": Default sits at the top
    // level with id 1, and the Factory submenu starts with id 2.
    EXPECT_EQ (text.substr (0, 32), "1:Default, Factory[2:100 degrees");
    // With no user files the User submenu is empty and no Favourites submenu appears; saving is
    // disabled while nothing is loaded.
    EXPECT_EQ (menuTail (menu.menu), "User[], ---, -1:Load Preset From..., -2:Save Preset (disabled), -3:Save Preset As...");
}

TEST_F (PresetStrip, MenuListsUserPresetsAndFavouritesWithTheirIds)
{
    // User ids follow the 27 factory ones: A is 28, b is 29, and Kick, inside the Drums subfolder,
    // is 30.
    const auto a = writeUserPreset ("A.preset");
    writeUserPreset ("b.preset");
    writeUserPreset ("Drums/Kick.preset");
    // The favourites file lists Kingpin before A, yet the menu shows them by name, counting down
    // from -4 at the last one: A is -5.
    writeFavourites ({ kingpinKey, a.getFullPathName() });

    EXPECT_EQ (menuTail (openMenu().menu),
               "User[28:A, 29:b, Drums[30:Kick]], ---, Favourites[-5:A, -4:Kingpin], ---, "
               "-1:Load Preset From..., -2:Save Preset (disabled), -3:Save Preset As...");
}

TEST_F (PresetStrip, EachMenuIdLoadsItsPreset)
{
    const auto a = writeUserPreset ("A.preset");
    const auto kick = writeUserPreset ("Drums/Kick.preset");
    writeFavourites ({ kingpinKey, a.getFullPathName() });

    // favouritesMode is whether the label is cycling through favourites, which a negative id turns
    // on and a positive one off.
    struct Case { int id; juce::String key, text; bool favouritesMode; };
    // Only A and Kick are user files here, so Kick is 29; id 0, as from a dismissed menu, changes
    // nothing and keeps Kingpin in favourites mode from the choice of -4 before it.
    const Case cases[] {
        { 1, "$FACTORY/Default.preset", "Default", false },
        { 10, kingpinKey, "Kingpin", false },
        { 27, "$FACTORY/Watcher of the Skies.preset", "Watcher of the Skies", false },
        { -5, a.getFullPathName(), "A", true },
        { 29, kick.getFullPathName(), "Kick", false },
        { -4, kingpinKey, "Kingpin", true },
        { 0, kingpinKey, "Kingpin", true },
        { 28, a.getFullPathName(), "A", false },
    };

    for (const auto& c : cases)
    {
        choose (c.id);
        EXPECT_EQ (key(), c.key) << c.id;
        EXPECT_EQ (label().getText(), c.text) << c.id;
        EXPECT_EQ (label().isFavouritesMode(), c.favouritesMode) << c.id;
    }

    // Kingpin also sets the DSP selection and KNOB1, so the processor state follows the choice and
    // not only the label.
    choose (10);
    EXPECT_EQ (processor->getDSPSelection(), 3);
    EXPECT_FLOAT_EQ (parameter ("KNOB1").getValue(), kingpinKnob1);
    // None of the loads above reported a failure.
    EXPECT_TRUE (reports.empty());
}

TEST_F (PresetStrip, AChoiceIsMappedOntoWhatTheMenuShowed)
{
    const auto a = writeUserPreset ("A.preset");
    const auto b = writeUserPreset ("b.preset");
    writeFavourites ({ kingpinKey, a.getFullPathName() });

    // The snapshot shows A (28), b (29), and favourites A (-5) and Kingpin (-4).
    const auto shown = openMenu();

    // While the menu is open, another instance adds a favourite and a preset that sort before the
    // shown ones; reading the disk again would shift every id.
    const auto aa = writeUserPreset ("Aa.preset");
    // Read afresh, Aa would now be 29 and a favourite at -5; the shown snapshot still maps 29 to b
    // and -5 to A.
    writeFavourites ({ kingpinKey, a.getFullPathName(), aa.getFullPathName() });

    // handleMenuResult is called directly here, so the label is not settled between the steps.
    label().handleMenuResult (-5, shown);
    EXPECT_EQ (key(), a.getFullPathName());

    label().handleMenuResult (29, shown);
    EXPECT_EQ (key(), b.getFullPathName());

    // The arrows then cycle through the favourites the menu showed.
    label().handleMenuResult (-4, shown);
    // Kingpin is last of the two favourites the menu showed, so down wraps round to A; Aa, added
    // afterwards, is not in the cycle.
    click (panel->getArrowDown());
    EXPECT_EQ (key(), a.getFullPathName());
}

TEST_F (PresetStrip, AnIdBeyondTheListsReportsThatThePresetCannotBeLoaded)
{
    // No favourites exist here, so only -1 to -3 are negative ids; 99 is beyond the factory list.
    choose (10);
    const auto shown = openMenu();

    // Each unknown id makes one report and loads nothing, so the key and KNOB1 still are
    // Kingpin's.
    label().handleMenuResult (99, shown);
    label().handleMenuResult (-9, shown);

    ASSERT_EQ (reports.size(), 2u);
    EXPECT_EQ (reports[0].title, "Unable to load preset");
    EXPECT_EQ (key(), kingpinKey);
    EXPECT_FLOAT_EQ (parameter ("KNOB1").getValue(), kingpinKnob1);
}

//==============================================================================
// Previous and next

TEST_F (PresetStrip, ArrowsRunThroughFactoryAndUserPresetsAsOneRing)
{
    // up steps to the previous preset in the ring and down to the next.
    enum class Arrow { up, down };
    struct Case { bool withUserFiles; const char* from; Arrow arrow; const char* to; };

    // "" is no preset loaded; A and B are user files.
    const Case cases[] {
        { false, "Watcher of the Skies", Arrow::down, "Default" },
        { false, "Default", Arrow::up, "Watcher of the Skies" },
        { false, "", Arrow::down, "Default" },
        { false, "", Arrow::up, "Watcher of the Skies" },
        { false, "Kingpin", Arrow::down, "Murph" },
        { false, "Kingpin", Arrow::up, "Grand Canyon" },
        { true, "Watcher of the Skies", Arrow::down, "A" },
        { true, "A", Arrow::down, "B" },
        { true, "B", Arrow::down, "Default" },
        { true, "Default", Arrow::up, "B" },
        { true, "A", Arrow::up, "Watcher of the Skies" },
        { true, "", Arrow::down, "Default" },
        { true, "", Arrow::up, "B" },
    };

    const auto userFolder = testing_support::userPresetFolder();

    for (const auto& c : cases)
    {
        // Each case starts from a user folder holding only its own files.
        userFolder.deleteRecursively();
        userFolder.createDirectory();

        if (c.withUserFiles)
        {
            writeUserPreset ("A.preset");
            writeUserPreset ("B.preset");
        }

        openMenu();   // the strip reads the user folder when its menu opens

        const juce::String from (c.from);
        auto& manager = label().getManager();

        // An empty path is what "no preset loaded" means to the strip.
        if (from.isEmpty())
            processor->getPresetPath().setValue (juce::String());
        else if (from == "A" || from == "B")
            manager.loadPreset (userFolder.getChildFile (from + ".preset"));
        else
            manager.loadFactoryPreset (manager.factory.names.indexOf (from));

        // The two arrow buttons are cast to juce::Button so both sides of the ?: have one type.
        click (c.arrow == Arrow::up ? static_cast<juce::Button&> (panel->getArrowUp())
                                    : static_cast<juce::Button&> (panel->getArrowDown()));

        const juce::String to (c.to);
        // User presets are keyed by their full path, factory ones by makeFactoryKey.
        const auto expectedKey = (to == "A" || to == "B") ? userFolder.getChildFile (to + ".preset").getFullPathName()
                                                           : QBFactoryPresets::makeFactoryKey (to);
        EXPECT_EQ (key(), expectedKey) << (c.withUserFiles ? "with" : "without") << " user files, from '" << c.from << "'";
        // The name in the processor's saved state must follow the arrow as well as the key.
        EXPECT_EQ (stateName(), to);
    }
}

TEST_F (PresetStrip, InFavouritesModeTheArrowsCycleTheFavouritesTheMenuShowed)
{
    const auto a = writeUserPreset ("A.preset");
    // Three favourites, two factory and one user preset.
    writeFavourites ({ kingpinKey, a.getFullPathName(), "$FACTORY/Default.preset" });

    // Shown by name: A (-6), Default (-5), Kingpin (-4).
    choose (-5);
    ASSERT_EQ (stateName(), "Default");
    EXPECT_TRUE (label().isFavouritesMode());

    // From Default down gives Kingpin, then A by wrapping; up goes back through Kingpin and
    // Default, wraps to A, then reaches Kingpin.
    const std::pair<bool, const char*> steps[] {
        { true, "Kingpin" }, { true, "A" }, { false, "Kingpin" }, { false, "Default" }, { false, "A" }, { false, "Kingpin" },
    };

    for (auto [next, expected] : steps)
    {
        click (next ? static_cast<juce::Button&> (panel->getArrowDown()) : static_cast<juce::Button&> (panel->getArrowUp()));
        EXPECT_EQ (stateName(), expected);
    }

    // Turning the heart off keeps the preset in the cycle the menu showed.
    panel->getFavouriteButton().setToggleState (false, juce::sendNotification);
    click (panel->getArrowDown());
    EXPECT_EQ (stateName(), "A");
    click (panel->getArrowUp());
    EXPECT_EQ (stateName(), "Kingpin");

    // A preset outside the list stops the arrows until a preset is picked from the menu.
    processor->getPresetManager().loadFactoryPreset (1);
    click (panel->getArrowDown());
    EXPECT_EQ (stateName(), "100 degrees");

    // A positive id leaves favourites mode; id 3 is factory index 2, so down moves on to index 3,
    // "Computer pocket".
    choose (3);
    EXPECT_FALSE (label().isFavouritesMode());
    click (panel->getArrowDown());
    EXPECT_EQ (stateName(), "Computer pocket");
}

//==============================================================================
// The heart

TEST_F (PresetStrip, HeartMarksTheLoadedPresetAsAFavouriteAndUnmarksIt)
{
    auto& heart = panel->getFavouriteButton();

    // Nothing loaded: nothing to mark, and the heart stays off.
    heart.setToggleState (true, juce::sendNotification);
    EXPECT_FALSE (heart.getToggleState());
    // Either there is no favourites file or it holds no empty key.
    EXPECT_FALSE (testing_support::favouritesFile().existsAsFile() && favouritesText().contains ("\"\""));

    choose (10);
    heart.setToggleState (true, juce::sendNotification);
    // The file is a JSON array with one key per line, two spaces of indent and CRLF line ends.
    EXPECT_EQ (favouritesText(), "[\r\n  \"$FACTORY/Kingpin.preset\"\r\n]");
    EXPECT_TRUE (heart.getToggleState());
    EXPECT_NE (menuTail (openMenu().menu).find ("Favourites[-4:Kingpin]"), std::string::npos);

    // The heart follows the loaded preset.
    choose (1);
    EXPECT_FALSE (heart.getToggleState());
    choose (10);
    EXPECT_TRUE (heart.getToggleState());

    heart.setToggleState (false, juce::sendNotification);
    // Unmarking the last favourite writes an empty array, and the menu then drops its Favourites
    // submenu.
    EXPECT_EQ (favouritesText(), "[]");
    EXPECT_EQ (menuTail (openMenu().menu).find ("Favourites"), std::string::npos);
}

TEST_F (PresetStrip, HeartFollowsTheLoadedPresetEvenWhenItsNameStaysTheSame)
{
    // The only user file, so its menu id is 28.
    writeUserPreset ("Default.preset");
    choose (1);
    panel->getFavouriteButton().setToggleState (true, juce::sendNotification);
    ASSERT_TRUE (panel->getFavouriteButton().getToggleState());

    // The user preset "Default" is another preset than the factory one, and no favourite.
    choose (28);
    EXPECT_EQ (label().getText(), "Default");
    EXPECT_FALSE (panel->getFavouriteButton().getToggleState());

    choose (1);
    EXPECT_TRUE (panel->getFavouriteButton().getToggleState());
}

TEST_F (PresetStrip, HeartAddsAKeyOnceEvenWhenAnotherInstanceAddedItMeanwhile)
{
    // Another instance writes the same key to disk after the load and before the heart is pressed.
    choose (10);
    writeFavourites ({ kingpinKey });

    panel->getFavouriteButton().setToggleState (true, juce::sendNotification);
    // The key appears once, so the heart's write takes into account what is already on disk.
    EXPECT_EQ (favouritesText(), "[\r\n  \"$FACTORY/Kingpin.preset\"\r\n]");
}

//==============================================================================
// The modified marker

TEST (PresetModifiedTest, ValuesCompareToThreeDecimalsRoundedHalfAwayFromZero)
{
    // live is the value in the state, stored the one in the preset file, both given as text.
    struct Case { const char* live; const char* stored; bool differs; };

    // Both sides are rounded to thousandths, halves away from zero: 0.4274 and 0.42745 both give
    // 0.427, while 0.4275 gives 0.428 against 0.427. The values are compared as numbers, so "1.0"
    // equals "1".
    const Case cases[] {
        { "0.4274", "0.42745", false },
        { "0.4275", "0.4274", true },
        { "0.0005", "0.001", false },   // 0.5 thousandths round up, not to even
        { "0.0015", "0.002", false },
        { "0.5", "0.5004", false },
        { "0.5", "0.5006", true },
        { "1.0", "1", false },
        { "0.0", "0.0004", false },
    };

    for (const auto& c : cases)
    {
        // Each side is a Parameters tree holding one PARAM child with an id and a value.
        juce::ValueTree live ("Parameters"), reference ("Parameters");
        live.appendChild (juce::ValueTree ("PARAM").setProperty ("id", "KNOB1", nullptr).setProperty ("value", c.live, nullptr), nullptr);
        reference.appendChild (juce::ValueTree ("PARAM").setProperty ("id", "KNOB1", nullptr).setProperty ("value", c.stored, nullptr), nullptr);
        EXPECT_EQ (QBPresetComparison::differs (live, reference), c.differs) << c.live << " against " << c.stored;
    }
}

TEST (PresetModifiedTest, ParametersAreMatchedByIdNotByPosition)
{
    auto param = [] (const char* id, double value)
    {
        return juce::ValueTree ("PARAM").setProperty ("id", id, nullptr).setProperty ("value", value, nullptr);
    };

    juce::ValueTree live ("Parameters");
    live.appendChild (param ("KNOB1", 0.25), nullptr);
    live.appendChild (param ("KNOB2", 0.75), nullptr);

    juce::ValueTree reordered ("Parameters");
    reordered.appendChild (param ("KNOB2", 0.75), nullptr);
    reordered.appendChild (param ("KNOB1", 0.25), nullptr);
    // The same values in another order do not differ, since each stored parameter is found by its
    // id.
    EXPECT_FALSE (QBPresetComparison::differs (live, reordered));

    // A stored parameter the state lacks counts as 0; root attributes such as the card do not count.
    reordered.setProperty ("dspSelection", 4, nullptr);
    // KNOB3 is absent from live but stored as 0.0, so it matches; the root's dspSelection is
    // ignored.
    reordered.appendChild (param ("KNOB3", 0.0), nullptr);
    EXPECT_FALSE (QBPresetComparison::differs (live, reordered));
    reordered.appendChild (param ("KNOB4", 0.5), nullptr);
    // KNOB4 stored at 0.5 against an absent one, read as 0, makes the trees differ.
    EXPECT_TRUE (QBPresetComparison::differs (live, reordered));
}

TEST_F (PresetStrip, AMovedControlMarksThePresetModifiedUntilItIsMovedBack)
{
    choose (10);
    EXPECT_EQ (label().getText(), "Kingpin");
    // A loaded, unchanged preset is shown in the label's regular face, upright.
    EXPECT_EQ (label().getFont().getTypefacePtr(), label().getRegularFont().getTypefacePtr());
    EXPECT_FALSE (label().getFont().isItalic());

    // 0.002 more is enough to change the value at three decimals, so the label gains the marker
    // and the italic face.
    parameter ("KNOB1").setValueNotifyingHost (kingpinKnob1 + 0.002f);
    waitForLabel ("*Kingpin");
    EXPECT_EQ (label().getFont().getTypefacePtr(), QBAssets::interLightItalic());
    EXPECT_EQ (label().getModifiedMarker(), "*");

    // Saving is for user presets only.
    EXPECT_NE (menuTail (openMenu().menu).find ("-2:Save Preset (disabled)"), std::string::npos);

    // 0.0002 above the stored value still rounds to the same thousandth, so the marker goes again.
    parameter ("KNOB1").setValueNotifyingHost (kingpinKnob1 + 0.0002f);
    waitForLabel ("Kingpin");
}

TEST_F (PresetStrip, SavePresetOverwritesAModifiedUserPresetAndClearsTheMarker)
{
    const auto file = writeUserPreset ("Mine.preset");
    choose (28);
    EXPECT_EQ (label().getText(), "Mine");
    // An unmodified user preset has nothing to save.
    EXPECT_NE (menuTail (openMenu().menu).find ("-2:Save Preset (disabled)"), std::string::npos);

    parameter ("KNOB2").setValueNotifyingHost (0.123f);
    waitForLabel ("*Mine");
    // Once modified, the same item is listed without "(disabled)".
    EXPECT_NE (menuTail (openMenu().menu).find ("-2:Save Preset, "), std::string::npos);

    // -2 overwrites the loaded file with the current state, and the label loses its marker.
    choose (-2);
    EXPECT_EQ (label().getText(), "Mine");
    EXPECT_TRUE (file.loadFileAsString().contains ("0.123"));

    // A preset whose file is gone counts as modified, and cannot be saved.
    file.deleteFile();
    parameter ("KNOB2").setValueNotifyingHost (0.5f);
    waitForLabel ("*Mine");
    EXPECT_NE (menuTail (openMenu().menu).find ("-2:Save Preset (disabled)"), std::string::npos);
}

TEST_F (PresetStrip, TheStoredPresetIsReadOncePerLoadAndAgainOnlyWhenItsFileChanges)
{
    // KNOB1 is set first so the file stores 0.25 for it.
    parameter ("KNOB1").setValueNotifyingHost (0.25f);
    const auto file = writeUserPreset ("Mine.preset");
    choose (28);
    ASSERT_EQ (label().getText(), "Mine");

    // The file's bytes change in place to another value of the same length, and its time is put
    // back: to the file system it is the same file.
    const auto path = file.getFullPathName().toStdString();
    struct stat before {};
    ASSERT_EQ (stat (path.c_str(), &before), 0);

    const auto text = file.loadFileAsString().toStdString();
    // The old and new attribute text have the same length, so the file's size does not change.
    const auto offset = text.find ("<PARAM id=\"KNOB1\" value=\"0.25\"/>");
    ASSERT_NE (offset, std::string::npos);
    const std::string changed ("<PARAM id=\"KNOB1\" value=\"0.75\"/>");

    // pwrite overwrites the bytes in place, without truncating or moving anything else in the
    // file.
    const int fd = open (path.c_str(), O_WRONLY);
    ASSERT_GE (fd, 0);
    EXPECT_EQ (pwrite (fd, changed.data(), changed.size(), (off_t) offset), (ssize_t) changed.size());
    close (fd);
    // Access and modification times from before the write, put back so the file's times match the
    // read at load.
    const timespec times[] { before.st_atim, before.st_mtim };
    ASSERT_EQ (utimensat (AT_FDCWD, path.c_str(), times, 0), 0);

    // Moving a control and back compares with the preset as it was read at the load.
    parameter ("KNOB1").setValueNotifyingHost (0.3f);
    waitForLabel ("*Mine");
    parameter ("KNOB1").setValueNotifyingHost (0.25f);
    waitForLabel ("Mine");

    // Written anew, the file is read again: the control now matches it at 0.75.
    ASSERT_TRUE (QBPresetFiles::writeWholeFile (file, juce::String (text).replace ("value=\"0.25\"", "value=\"0.75\"")));
    parameter ("KNOB1").setValueNotifyingHost (0.75f);
    waitForLabel ("Mine");
}

TEST_F (PresetStrip, AStateRestoredOnAHostThreadReachesTheLabelOnTheMessageThread)
{
    // The captured state holds Kingpin's key with KNOB1 at 0.9, so it is modified.
    choose (10);
    parameter ("KNOB1").setValueNotifyingHost (0.9f);
    waitForLabel ("*Kingpin");

    juce::MemoryBlock modified;
    processor->getStateInformation (modified);

    // Reloading Kingpin clears the marker, so only the restore below can bring it back.
    choose (10);
    ASSERT_EQ (label().getText(), "Kingpin");

    // The restore runs on another thread and is finished before any message is pumped.
    std::thread host ([&] { processor->setStateInformation (modified.getData(), (int) modified.getSize()); });
    host.join();

    // The label shows the marker only after messages are pumped, on the message thread.
    waitForLabel ("*Kingpin");
}

//==============================================================================
// Load and save dialogs

TEST_F (PresetStrip, SavePresetAsAddsTheExtensionAndSavesIntoTheUserFolder)
{
    choose (10);
    choose (-3);

    // Exactly one save dialog was asked for, opening on the user folder and showing only preset
    // files.
    ASSERT_EQ (fileRequests.size(), 1u);
    EXPECT_EQ (fileRequests[0].title, "Please enter the name of the preset to save");
    EXPECT_EQ (fileRequests[0].folder, testing_support::userPresetFolder());
    EXPECT_EQ (fileRequests[0].filter, "*.preset");
    EXPECT_EQ (fileRequests[0].mode, QBPresetDialogs::FileRequest::Mode::save);

    // The typed name has no extension; the strip adds ".preset" before saving.
    fileResult (testing_support::userPresetFolder().getChildFile ("My Sound"));
    settle();

    const auto saved = testing_support::userPresetFolder().getChildFile ("My Sound.preset");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_EQ (key(), saved.getFullPathName());
    EXPECT_EQ (label().getText(), "My Sound");
    // The new file is the only user preset, so it appears as id 28.
    EXPECT_NE (menuTail (openMenu().menu).find ("28:My Sound"), std::string::npos);
    EXPECT_TRUE (reports.empty());
}

TEST_F (PresetStrip, SavingOutsideTheUserFolderWarnsAndSaves)
{
    choose (10);
    const auto target = saveOutsideTheUserFolder();

    // The warning names the saved file's full path; it is a report, yet the save still goes ahead.
    expectSingleReport ("Warning", "Custom presets will not be available unless saved in the \"User\" directory: \""
                                       + target.getFullPathName() + "\"");
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (label().getText(), "Outside");
    // A file outside the user folder is not listed in the User submenu.
    EXPECT_EQ (menuTail (openMenu().menu).find ("Outside"), std::string::npos);
}

TEST_F (PresetStrip, APresetSavedOutsideTheUserFolderReopensAsItself)
{
    choose (10);
    const auto target = saveOutsideTheUserFolder();
    // Clears the warning from the save, so the checks below see only new reports.
    reports.clear();

    // The project is saved, something else is loaded, and the project is opened again.
    juce::MemoryBlock project;
    // The project state captures the outside file's path as the preset key.
    processor->getStateInformation (project);
    choose (1);
    // Restoring the project brings back the outside file's key and name after Default had replaced
    // them.
    processor->setStateInformation (project.getData(), (int) project.getSize());
    settle();

    EXPECT_EQ (key(), target.getFullPathName());
    EXPECT_EQ (label().getText(), "Outside");

    // Changed, it can be saved where it is.
    parameter ("KNOB1").setValueNotifyingHost (0.9f);
    waitForLabel ("*Outside");
    // The file exists where it was saved, so Save is offered even outside the user folder.
    EXPECT_NE (menuTail (openMenu().menu).find ("-2:Save Preset, "), std::string::npos);
    choose (-2);
    // Overwriting in place gives no warning, unlike the first save there.
    EXPECT_TRUE (reports.empty());
    EXPECT_EQ (label().getText(), "Outside");
    EXPECT_TRUE (target.loadFileAsString().contains ("0.9"));

    // The arrows go on from it as from any preset that is not in the user list.
    click (panel->getArrowDown());
    // A preset that is not in the ring behaves like no preset: down gives the first one, Default.
    EXPECT_EQ (key(), "$FACTORY/Default.preset");
}

TEST_F (PresetStrip, SavingOntoAnExistingPresetReportsItAndLeavesTheFileAlone)
{
    const auto existing = writeUserPreset ("Taken.preset");
    const auto before = existing.loadFileAsString();

    choose (10);
    // KNOB1 is changed so the refused saves would have had something different to write.
    parameter ("KNOB1").setValueNotifyingHost (0.9f);

    // Both the full file name and the bare name resolve to Taken.preset, so each is refused with
    // the same report.
    for (const auto* typed : { "Taken.preset", "Taken" })
    {
        choose (-3);
        fileResult (testing_support::userPresetFolder().getChildFile (typed));

        expectSingleReport ("Unable to save preset", "The following preset already exists: \"" + existing.getFullPathName()
                                                         + "\" - please choose another name.");
        EXPECT_EQ (existing.loadFileAsString(), before);
        // The refused save also leaves Kingpin loaded.
        EXPECT_EQ (key(), kingpinKey);
    }

    // A closed dialog saves nothing and says nothing.
    choose (-3);
    // An empty file is what a cancelled dialog answers with.
    fileResult (juce::File());
    EXPECT_TRUE (reports.empty());
    EXPECT_EQ (key(), kingpinKey);
}

TEST_F (PresetStrip, LoadPresetFromLeavesFavouritesModeAndLoadsTheChosenFile)
{
    const auto file = writeUserPreset ("Chosen.preset");
    writeFavourites ({ kingpinKey });
    // Kingpin is the only favourite, at -4.
    choose (-4);
    ASSERT_TRUE (label().isFavouritesMode());

    choose (-1);
    // Favourites mode ends as soon as the load dialog opens, before it is answered.
    EXPECT_FALSE (label().isFavouritesMode());
    ASSERT_EQ (fileRequests.size(), 1u);
    EXPECT_EQ (fileRequests[0].title, "Please enter the name of the preset to load");
    EXPECT_EQ (fileRequests[0].mode, QBPresetDialogs::FileRequest::Mode::open);

    // Cancelling keeps Kingpin loaded and reports nothing.
    fileResult (juce::File());
    EXPECT_EQ (key(), kingpinKey);
    EXPECT_TRUE (reports.empty());

    choose (-1);
    fileResult (file);
    settle();
    EXPECT_EQ (key(), file.getFullPathName());
    EXPECT_EQ (label().getText(), "Chosen");
}

//==============================================================================
// Nothing outlives the editor

TEST_F (PresetStrip, MenuAndDialogAnswersAfterTheEditorClosedDoNothing)
{
    // The fixture's panel is dropped, so the only strip is the one in the editor.
    panel.reset();
    const auto file = writeUserPreset ("Late.preset");

    editor_testing::OpenedEditor editor (*processor);
    auto& strip = editor.as<QBAudioProcessorEditor>().getFrame().getHeader().getPresetPanel();
    auto& name = strip.getPresetLabel();

    // A press on the name opens its menu through the showMenu hook, which keeps the callback.
    name.mouseDown (clickOn (name));
    ASSERT_TRUE (menuResult != nullptr);
    // The menu is placed over the whole strip and is at least as wide as it.
    EXPECT_EQ (shownOptions.getTargetScreenArea(), strip.getScreenBounds());
    EXPECT_EQ (shownOptions.getMinimumWidth(), strip.getScreenBounds().getWidth());
    // The menu's callback is moved out, to be called only after the editor has gone.
    auto lateMenuChoice = std::move (menuResult);

    // The load and save dialogs are opened in turn; each callback is moved out before the next
    // launch replaces fileResult.
    name.handleMenuResult (-1, name.buildMenu());
    auto lateLoad = std::move (fileResult);
    name.handleMenuResult (-3, name.buildMenu());
    auto lateSave = std::move (fileResult);

    editor.close();

    // Answers arriving after the close change nothing: no preset is loaded and no file is written.
    lateMenuChoice (10);
    lateLoad (file);
    lateSave (testing_support::userPresetFolder().getChildFile ("Never"));

    // Nothing had been loaded in this test, so the path is still empty.
    EXPECT_EQ (key(), juce::String());
    EXPECT_FALSE (testing_support::userPresetFolder().getChildFile ("Never.preset").exists());
}

TEST_F (PresetStrip, ClosingTheEditorWhileTheRealMenuIsOpenIsSafe)
{
    panel.reset();
    // The real popup menu replaces the hook for this test.
    QBPresetDialogs::showMenu = QBPresetDialogs::showPopupMenu;

    // Three rounds of opening an editor and closing it with its menu open.
    for (int i = 0; i < 3; ++i)
    {
        editor_testing::OpenedEditor editor (*processor);
        editor->setVisible (true);
        editor->addToDesktop (0);
        auto& name = editor.as<QBAudioProcessorEditor>().getFrame().getHeader().getPresetPanel().getPresetLabel();

        name.mouseDown (clickOn (name));
        // true means a menu was open and has been dismissed.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        pumpMessagesUntil ([] { return false; }, 100);

        // Closed with its menu open: the menu goes, and its late answer finds no label.
        name.mouseDown (clickOn (name));
        editor.close();
        pumpMessagesUntil ([] { return false; }, 100);
    }

    // No late answer from any round loaded a preset.
    EXPECT_EQ (key(), juce::String());
}

//==============================================================================
// Long names

TEST (ScrollableLabel, TextBoxSlidesLeftByTheScrolledPartOfTheOverflow)
{
    // 5 pixels at the sides and 1 at top and bottom leave 487 by 68 inside the 497 by 70 bounds.
    const juce::BorderSize<int> border (1, 5, 1, 5);
    const juce::Rectangle<int> bounds (0, 0, 497, 70);
    using R = juce::Rectangle<int>;

    // Text 300 wide fits, and text 600 wide at progress 0 stays at the inner area.
    EXPECT_EQ (QBScrollableLabel::textArea (bounds, border, 300, 0.5f), R (5, 1, 487, 68));
    EXPECT_EQ (QBScrollableLabel::textArea (bounds, border, 600, 0.0f), R (5, 1, 487, 68));
    // Text 600 wide overflows by 600 - 487 = 113; at progress 0.5 that is 56.5, which gives 56,
    // and at 1.02 it gives 115, so progress may pass 1 a little.
    EXPECT_EQ (QBScrollableLabel::textArea (bounds, border, 600, 0.5f), R (5 - 56, 1, 600, 68));
    EXPECT_EQ (QBScrollableLabel::textArea (bounds, border, 600, 1.02f), R (5 - 115, 1, 600, 68));
}

TEST_F (PresetStrip, ALongNameSlidesIntoViewWhileThePointerRestsOnIt)
{
    panel.reset();
    editor_testing::OpenedEditor editor (*processor);
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto& name = editor.as<QBAudioProcessorEditor>().getFrame().getHeader().getPresetPanel().getPresetLabel();

    const juce::String longName ("A name far too long to fit into the preset strip at all");
    // Setting the name value directly matches no stored preset, so the label shows it with the
    // marker.
    processor->getPresetName().setValue (longName);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return name.getText() == "*" + longName; }, 3000));
    // Paints the label once before whether it needs to scroll is asserted.
    name.createComponentSnapshot (name.getLocalBounds());
    ASSERT_TRUE (name.getNeedsScroll());

    ASSERT_TRUE (movePointerOnto (name));
    // The time the pointer arrived, against which the start delay is measured.
    const auto entered = juce::Time::getMillisecondCounter();

    EXPECT_TRUE (pumpMessagesUntil ([&] { return name.getScrollProgress() > 0.0f; }, 3000));
    // Scrolling starts no earlier than 450 after the pointer came to rest on the name.
    EXPECT_GE (juce::Time::getMillisecondCounter() - entered, 450u);

    EXPECT_TRUE (pumpMessagesUntil ([&] { return name.getScrollProgress() >= 1.0f; }, 5000));
    // The slide ends at progress 1, allowing a small overshoot below 1.03.
    EXPECT_LT (name.getScrollProgress(), 1.03f);

    // Leaving the name snaps it back.
    ASSERT_TRUE (movePointerOnto (editor.as<QBAudioProcessorEditor>().getFrame().getPluginEditor()));
    // The pointer on another component resets the slide at once.
    EXPECT_EQ (name.getScrollProgress(), 0.0f);

    // Closing the editor while the delayed start is pending leaves nothing to run.
    ASSERT_TRUE (movePointerOnto (name));
    editor.close();
    // Pumps for longer than the start delay after the close, so a pending start would have fired
    // by then.
    pumpMessagesUntil ([] { return false; }, 700);
}

// A menu opened from the name keeps the pointer's leaving from it: the name still returns to its
// start, and stays there, once the pointer has gone through the menu.
TEST_F (PresetStrip, ALongNameReturnsToItsStartWhenThePointerLeavesThroughItsMenu)
{
    panel.reset();
    QBPresetDialogs::showMenu = QBPresetDialogs::showPopupMenu;
    editor_testing::OpenedEditor editor (*processor);
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto& frame = editor.as<QBAudioProcessorEditor>().getFrame();
    auto& name = frame.getHeader().getPresetPanel().getPresetLabel();
    // The logo is a place in the header where the pointer is off the name.
    auto& elsewhere = frame.getHeader().getLogo();

    // Shows a new name and paints the label, as the long-name test does.
    auto showName = [&] (const juce::String& text)
    {
        processor->getPresetName().setValue (text);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return name.getText() == "*" + text; }, 3000));
        name.createComponentSnapshot (name.getLocalBounds());
    };

    const juce::String longNames[] { "A name far too long to fit into the preset strip at all",
                                     "Another name that is much too long for the strip, surely" };
    showName (longNames[0]);
    ASSERT_TRUE (name.getNeedsScroll());

    // A menu closes itself while no window of the process has the focus.
    editor->toFront (true);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return juce::Process::isForegroundProcess(); }, 3000));

    // The menu opened within the delay, or once the name had scrolled to its end.
    for (const bool scrolledFirst : { false, true })
    {
        SCOPED_TRACE (scrolledFirst ? "scrolled first" : "within the delay");
        ASSERT_TRUE (movePointerOnto (name));

        if (scrolledFirst)
            EXPECT_TRUE (pumpMessagesUntil ([&] { return name.getScrollProgress() >= 1.0f; }, 5000));

        // Opens the real menu, which then takes the pointer's events in place of the name.
        name.mouseDown (clickOn (name));
        pumpMessagesUntil ([] { return false; }, 1000); // past the delay, the menu open

        // Another long name picked with the pointer away, and the menu gone.
        ASSERT_TRUE (movePointerOnto (elsewhere));
        // The name shown differs from the one before in each round, so each round is a change of
        // name.
        showName (longNames[scrolledFirst ? 0 : 1]);
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());

        // Long enough for a delayed start and a slide to run, so a progress of 0 means the name
        // stayed at its start.
        pumpMessagesUntil ([] { return false; }, 1500);
        EXPECT_EQ (name.getScrollProgress(), 0.0f);
    }
}
