/*
 * Checks the modal dialogs through a test fixture of screen areas and their expected layout. It
 * also checks the about dialog's text, lazily decoded logo and fonts, and the update dialog's
 * text, button, browser action and settings write. The last test renders both dialogs over a
 * picture of the panel. One QBModalGeometry computed from the area places every rectangle, and
 * QBAboutModal must lay out from that same geometry. The update dialog tests build a
 * QBUpdateManager with a null store unless they need to read back the settings file.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "container/dialogs/QBAboutModal.h"
#include "container/dialogs/QBModalGeometry.h"
#include "container/dialogs/QBUpdateModal.h"
#include "container/assets/QBAssets.h"
#include "container/update/QBUpdateManager.h"
#include "tests/support/GlyphRecorder.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/RecordingBrowser.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TemporarySettings.h"
#include "tests/support/TestProcessing.h"

#include <set>

using Rect = juce::Rectangle<int>;

namespace
{
// Design size of the area every non-parameterised test lays a dialog over; it equals the first
// geometry case, so those tests share its 32-pixel font and 1200x800 box.
constexpr int frameWidth = 1800;
constexpr int frameHeight = 1990;

// One row of expected geometry for an area of width by height; the name labels the case in test
// output and in the generated test name.
struct GeometryCase
{
    const char* name;
    int width, height;
    Rect box;
    float cornerSize, fontHeight;
    Rect title, inner, closeButton;
};

const GeometryCase geometryCases[] = {
    { "TheFrameIsTallerThanWide", 1800, 1990, { 300, 595, 1200, 800 }, 35.2f, 32.0f, { 0, 665, 1800, 96 },
      { 370, 761, 1060, 564 }, { 1430, 630, 35, 35 } },
    { "AWideAreaTakesHalfItsHeight", 2000, 1000, { 625, 250, 750, 500 }, 22.0f, 20.0f, { 0, 294, 2000, 60 },
      { 669, 354, 662, 352 }, { 1331, 272, 22, 22 } },
    { "ASmallWideAreaKeepsTheSmallestBox", 1200, 700, { 262, 125, 675, 450 }, 19.8f, 18.0f, { 0, 151, 1200, 47 },
      { 301, 198, 597, 338 }, { 899, 144, 19, 19 } },
};

// Lets gtest print a failing case by its name instead of as raw bytes.
void PrintTo (const GeometryCase& c, std::ostream* os) { *os << c.name; }

class DialogGeometry : public ::testing::TestWithParam<GeometryCase> {};
} // namespace

TEST_P (DialogGeometry, PlacesTheBoxTitleContentAndCloseButton)
{
    const auto& c = GetParam();
    // The geometry depends only on the area's size; nothing is painted or laid out here.
    const QBModalGeometry geometry (c.width, c.height);

    EXPECT_EQ (geometry.box, c.box);
    // The corner size is a float product, so it is compared with a tolerance rather than exactly.
    EXPECT_NEAR (geometry.cornerSize, c.cornerSize, 1.0e-4f);
    EXPECT_FLOAT_EQ (geometry.fontHeight, c.fontHeight);
    EXPECT_EQ (geometry.title, c.title);
    EXPECT_EQ (geometry.inner, c.inner);
    EXPECT_EQ (geometry.closeButton, c.closeButton);

    // The dialogs lay out from the same geometry.
    QBAboutModal about;
    // Setting bounds runs the dialog's layout, so its child and cached rectangles must then equal
    // the ones the geometry computed.
    about.setBounds (0, 0, c.width, c.height);
    EXPECT_EQ (about.getCloseButton().getBounds(), c.closeButton);
    EXPECT_EQ (about.getTitleBounds(), c.title);
    EXPECT_EQ (about.getInnerModalBounds(), c.inner);
}

// The generator turns each case's name into the test name, which is why the names are single words
// of letters.
INSTANTIATE_TEST_SUITE_P (Dialogs, DialogGeometry, ::testing::ValuesIn (geometryCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (Dialogs, TheAboutDialogNamesTheProductItsVersionAndItsMaker)
{
    QBAboutModal about;
    about.setBounds (0, 0, frameWidth, frameHeight);

    // The about text is four lines: product and version, two blank lines, then the maker's line.
    const auto lines = juce::StringArray::fromLines (QBAboutModal::text());
    ASSERT_EQ (lines.size(), 4);
    EXPECT_EQ (lines[0], "Nimbra v" NIMBRA_VERSION);
    // Joining the two middle lines gives an empty string only if both are empty.
    EXPECT_EQ (lines[1] + lines[2], "");
    EXPECT_TRUE (lines[3].contains ("Quillbird"));

    // Positions at the 1800x1990 design size; the logo area is centred horizontally, 547 + 706 / 2
    // = 900.
    EXPECT_EQ (about.getTextBaseline(), 1197);
    EXPECT_EQ (about.getLogoArea(), Rect (547, 825, 706, 276));
    EXPECT_DOUBLE_EQ (about.getImplicitWidth(), 450.0);
    // The implicit height is 65% of the frame's height, 1293.5 here, while the implicit width is a
    // fixed 450.
    EXPECT_DOUBLE_EQ (about.getImplicitHeight(), frameHeight * 0.65);
    EXPECT_DOUBLE_EQ (about.getImplicitFit(), 0.5);
}

// Every window builds the dialog and few show it: its logo is decoded when it is first painted.
TEST (Dialogs, TheAboutDialogDecodesItsLogoWhenFirstPaintedAndDrawsIt)
{
    QBAboutModal about;
    about.setBounds (0, 0, frameWidth, frameHeight);
    // Constructing and laying out the dialog must leave the logo undecoded.
    EXPECT_FALSE (about.isLogoDecoded());

    // A cleared ARGB canvas, so every pixel that changes was drawn by the dialog.
    juce::Image canvas (juce::Image::ARGB, frameWidth, frameHeight, true);
    {
        juce::Graphics g (canvas);
        about.paint (g);
    }

    EXPECT_TRUE (about.isLogoDecoded());

    // The logo's area holds more than the dialog's plain fill.
    const auto area = about.getLogoArea();
    std::set<juce::uint32> colours;

    // Samples every fourth pixel of the logo area; more than ten distinct colours shows an image
    // was drawn rather than one flat fill.
    for (int y = area.getY(); y < area.getBottom(); y += 4)
        for (int x = area.getX(); x < area.getRight(); x += 4)
            colours.insert (canvas.getPixelAt (x, y).getARGB());

    EXPECT_GT (colours.size(), 10u);
}

// Every glyph of the text comes from the typeface made from the catalogue: a face of the same name
// that the system has installed would be another typeface.
TEST (Dialogs, TheAboutDialogSetsItsTextInTheCompiledInBoldFaceOfInter)
{
    QBAboutModal about;
    about.setBounds (0, 0, frameWidth, frameHeight);

    // Half-size canvas with a 0.5 transform: the recorder reports font heights in the dialog's own
    // units, so 32 is still expected.
    juce::Image canvas (juce::Image::ARGB, frameWidth / 2, frameHeight / 2, true);
    testing_support::GlyphRecorder recorder (canvas);
    {
        juce::Graphics g (recorder);
        g.addTransform (juce::AffineTransform::scale (0.5f));
        about.paint (g);
    }

    // Exactly one glyph per character other than spaces and newlines; the count would differ if
    // text were drawn twice or a line dropped.
    ASSERT_EQ ((int) recorder.glyphs.size(), QBAboutModal::text().removeCharacters (" \n").length());

    for (const auto& glyph : recorder.glyphs)
    {
        // Compares typeface pointers, so a different face that merely shares the name fails.
        ASSERT_EQ (glyph.font.getTypefacePtr(), QBAssets::interBold());
        ASSERT_FLOAT_EQ (glyph.font.getHeight(), 32.0f);
    }
}

TEST (Dialogs, TheUpdateDialogShowsBothVersionsAndItsButton)
{
    EXPECT_EQ (QBUpdateModal::text ("1.0.2"), "An update is available!\n\nLatest version: 1.0.2\nYour version: " NIMBRA_VERSION);
    // An empty version still yields the full text, with nothing after "Latest version: ".
    EXPECT_EQ (QBUpdateModal::text (""), "An update is available!\n\nLatest version: \nYour version: " NIMBRA_VERSION);

    // A manager with no settings store is enough for a dialog that is never closed here.
    QBUpdateManager manager (nullptr);
    QBUpdateModal dialog (manager);
    dialog.setBounds (0, 0, frameWidth, frameHeight);

    EXPECT_EQ (dialog.getTextBaseline(), 895);
    // The button is centred on the frame, 788 + 225 / 2 = 900.5.
    EXPECT_EQ (dialog.getUpdateButton().getBounds(), Rect (788, 1101, 225, 80));
    EXPECT_EQ (dialog.getUpdateButton().getButtonText(), "Update Now");
    EXPECT_TRUE (dialog.getUpdateButton().isVisible());
    EXPECT_EQ (dialog.getUpdateButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xfffaf3e3));
    EXPECT_EQ (dialog.getUpdateButton().findColour (juce::TextButton::textColourOffId), juce::Colour (0xff222222));
}

TEST (Dialogs, UpdateNowOpensTheDownloadsPageAndLeavesTheDialogOpen)
{
    testing_support::RecordingBrowser browser;
    QBUpdateManager manager (nullptr);
    QBUpdateModal dialog (manager);
    dialog.setBounds (0, 0, frameWidth, frameHeight);
    dialog.setVisible (true);

    dialog.getUpdateButton().triggerClick();
    // The click is acted on through the message loop, so messages are pumped until the recording
    // browser has captured a page.
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return ! browser.opened.empty(); }));

    EXPECT_EQ (browser.opened, (std::vector<juce::String> { "https://quillbird.com/downloads" }));
    // Opening the page must not close the dialog.
    EXPECT_TRUE (dialog.isVisible());
}

TEST (Dialogs, ClosingTheUpdateDialogMarksTheNoticeSeenAndOpeningItDoesNot)
{
    testing_support::TemporarySettings settings;
    QBUpdateManager manager (&settings.store);
    QBUpdateModal dialog (manager);
    dialog.setBounds (0, 0, frameWidth, frameHeight);

    dialog.setVisible (true);
    // Showing the dialog writes nothing: the key is still absent from the file.
    EXPECT_EQ (settings.boolOnDisk (QBUpdateManager::notificationKey), std::nullopt);

    // Writing true first means a false read afterwards can only come from the close.
    settings.write (QBUpdateManager::notificationKey, true);
    dialog.getCloseButton().triggerClick();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return ! dialog.isVisible(); }));

    // Closing writes false for the notice key to disk.
    EXPECT_EQ (settings.boolOnDisk (QBUpdateManager::notificationKey), false);
}

TEST (Dialogs, TheCloseButtonHidesTheAboutDialog)
{
    QBAboutModal about;
    about.setBounds (0, 0, frameWidth, frameHeight);
    about.setVisible (true);

    about.getCloseButton().triggerClick();

    // Hiding happens asynchronously, hence the pumping instead of an immediate check.
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return ! about.isVisible(); }));
}

TEST (Dialogs, BuildingADialogMakesInterMediumTheDefaultTypeface)
{
    auto& defaultLook = juce::LookAndFeel::getDefaultLookAndFeel();
    // Another face is made the default first, so the later check shows that constructing the
    // dialog replaced it.
    defaultLook.setDefaultSansSerifTypeface (QBAssets::interLight());
    ASSERT_EQ (defaultLook.getTypefaceForFont (juce::Font (20.0f)), QBAssets::interLight());

    QBAboutModal about;

    EXPECT_EQ (defaultLook.getTypefaceForFont (juce::Font (20.0f)), QBAssets::interMedium());

    // The dialog's own fonts are the default typeface at the dialog's font height.
    about.setBounds (0, 0, frameWidth, frameHeight);
    juce::TextButton button;
    // The button's height of 80 does not decide the size: the font is the geometry's 32-pixel
    // height in the default sans-serif face.
    const auto font = about.getTextButtonFont (button, 80);
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ (font.getHeight(), 32.0f);
}

//==================================================================================================
// Pictures for a person to look at: each dialog over the product's panel, at half size.

namespace
{
// Stands in for the frame under a dialog: the product's panel picture over the whole area.
class FrameStandIn : public juce::Component
{
public:
    FrameStandIn()
    {
        panel = juce::ImageCache::getFromMemory (BinaryData::Nimbra_BG_png, BinaryData::Nimbra_BG_pngSize);
        setSize (frameWidth, frameHeight);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff222222));
        // The panel is stretched between a 104-pixel top strip and a 69-pixel bottom strip, the
        // header and footer heights the frame layout gives at this size.
        g.drawImage (panel, getLocalBounds().withTrimmedTop (104).withTrimmedBottom (69).toFloat(),
                     juce::RectanglePlacement::stretchToFit);
    }

private:
    juce::Image panel;
};
} // namespace

TEST (DialogScreenshots, AboutAndUpdateDialogsOverThePanel)
{
    // A local server answers the update check with a manifest naming version 1.0.2.
    testing_support::LocalHttpServer server (testing_support::LocalHttpServer::Response::json (R"({"linux":"1.0.2"})"));
    QBUpdateManager manager (nullptr);
    manager.checkForUpdates (juce::URL (server.url()));
    // Waits until the check settles on status 2, the status under which the frame tests expect the
    // update notice to show.
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return (int) manager.updateStatus.getValue() == 2; }));

    FrameStandIn frame;
    QBAboutModal about;
    QBUpdateModal update (manager);

    // Both dialogs are added hidden and cover the whole frame, so each picture shows only the
    // dialog made visible for it.
    for (auto* dialog : { static_cast<QBModal*> (&about), static_cast<QBModal*> (&update) })
    {
        frame.addChildComponent (*dialog);
        dialog->setBounds (frame.getLocalBounds());
    }

    about.setVisible (true);
    // Each picture is saved at half the frame's size and must exist as a file afterwards.
    EXPECT_TRUE (testing_support::saveScreenshot (frame, "about-dialog", 0.5f).existsAsFile());
    about.setVisible (false);

    update.setVisible (true);
    EXPECT_TRUE (testing_support::saveScreenshot (frame, "update-dialog", 0.5f).existsAsFile());
    update.setVisible (false);

    // At the smallest, the default and a large scale of the editor.
    for (const auto scale : { 0.25f, 0.4f, 0.667f })
    {
        // Each file name is the prefix followed by the scale's text, one file per dialog and
        // scale.
        for (auto [dialog, name] : { std::pair<QBModal*, const char*> { &about, "about-dialog-" },
                                     std::pair<QBModal*, const char*> { &update, "update-dialog-" } })
        {
            dialog->setVisible (true);
            EXPECT_TRUE (testing_support::saveScreenshot (frame, name + juce::String (scale), scale).existsAsFile());
            dialog->setVisible (false);
        }
    }
}
