#include <gtest/gtest.h>

#include "container/frame/QBAudioProcessorEditor.h"
#include "source/PluginEditor.h"
#include "source/PluginProcessor.h"
#include "tests/support/DirtyAreas.h"
#include "tests/support/EditorTesting.h"
#include "tests/support/Screenshots.h"
#include "tests/support/UserFiles.h"

// The editor as the host shows it: inside the frame, between header and footer, scaled. The
// screenshots land in the build folder for a person to look at.

namespace
{
using namespace editor_testing;

struct FramedEditor : ::testing::Test
{
    // The window opens at the scale the settings hold; these tests start from none.
    testing_support::FreshUserFiles freshUserFiles;
    PluginProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> outer { processor.createEditorIfNeeded() };

    ~FramedEditor() override
    {
        processor.editorBeingDeleted (outer.get());
    }

    QBComponent& frame()             { return dynamic_cast<QBAudioProcessorEditor&> (*outer).getFrame(); }
    juce::Component& productEditor() { return frame().getPluginEditor(); }
};
} // namespace

TEST_F (FramedEditor, OpensAtTheDefaultScaleWithTheEditorBetweenHeaderAndFooter)
{
    ASSERT_NE (dynamic_cast<PluginEditor*> (&productEditor()), nullptr);
    EXPECT_EQ (outer->getWidth(), 720);
    EXPECT_EQ (outer->getHeight(), 796);
    EXPECT_EQ (frame().getBounds(), juce::Rectangle<int> (0, 0, 1800, 1990));
    EXPECT_EQ (productEditor().getBounds(), juce::Rectangle<int> (0, 104, 1800, 1817));
    EXPECT_FLOAT_EQ (frame().getTransform().mat00, 0.4f);
    EXPECT_FLOAT_EQ (frame().getTransform().mat11, 0.4f);

    // The chooser covers the editor's whole area.
    EXPECT_EQ (child (productEditor(), overlayChild).getBounds(), juce::Rectangle<int> (0, 0, 1800, 1817));
}

TEST_F (FramedEditor, TheFrameFollowsTheWindowWidth)
{
    outer->setSize (1800, 1990);
    EXPECT_FLOAT_EQ (frame().getTransform().mat00, 1.0f);
    outer->setSize (900, 995);
    EXPECT_FLOAT_EQ (frame().getTransform().mat00, 0.5f);
}

TEST_F (FramedEditor, WritesAScreenshotPerCardAndOfTheChooser)
{
    // As it opens: the default scale, where the panel picture is drawn from its scaled copy.
    processor.setDSPSelection (CANYON);
    processor.resetToDefaults (CANYON);
    EXPECT_TRUE (testing_support::saveScreenshot (*outer, "editor-default-scale").existsAsFile());

    outer->setSize (1800, 1990);

    for (int card = NONE; card <= MICRO_PITCH_SHIFT; ++card)
    {
        // As the chooser inserts it: the card with its defaults.
        processor.setDSPSelection (card);
        processor.resetToDefaults (card);
        EXPECT_TRUE (testing_support::saveScreenshot (*outer, "editor-card-" + juce::String (card)).existsAsFile());
    }

    processor.setDSPSelection (NOTCHES);
    child<juce::Button> (productEditor(), ejectChild).triggerClick();
    testing_support::pumpMessagesUntil ([this] { return child (productEditor(), overlayChild).isVisible(); }, 1000);
    testing_support::pumpMessagesUntil ([] { return false; }, 50);
    EXPECT_TRUE (testing_support::saveScreenshot (*outer, "editor-chooser").existsAsFile());
}

// For a person to look at, at the smallest, the default and a large scale: each card, the chooser
// on each card, the preset strip with a name too long for it, and the About dialog.
TEST_F (FramedEditor, WritesScreenshotsOfCardsChooserStripAndAboutAtThreeScales)
{
    auto& chooser = child (productEditor(), overlayChild);
    auto& name = frame().getHeader().getPresetPanel().getPresetLabel();
    const juce::String longName ("A name far too long to fit into the preset strip, it surely does not fit");

    for (const auto scale : { 0.25f, 0.4f, 0.667f })
    {
        outer->setSize ((int) (1800 * scale), (int) (1990 * scale));
        const auto suffix = "-" + juce::String (scale);
        auto save = [&] (const juce::String& what)
        {
            EXPECT_TRUE (testing_support::saveScreenshot (*outer, what + suffix).existsAsFile()) << what << suffix;
        };

        for (int card = NONE; card <= MICRO_PITCH_SHIFT; ++card)
        {
            processor.setDSPSelection (card);
            processor.resetToDefaults (card);
            save ("scaled-card-" + juce::String (card));

            if (card == NONE)
                continue;

            child<juce::Button> (productEditor(), ejectChild).triggerClick();
            EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return chooser.isVisible(); }, 1000));
            testing_support::pumpMessagesUntil ([] { return false; }, 30);
            save ("scaled-chooser-" + juce::String (card));
            child<juce::Button> (chooser, closeChild).triggerClick();
            EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return ! chooser.isVisible(); }, 1000));
        }

        processor.getPresetName().setValue (longName);
        EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return name.getText().endsWith (longName); }, 3000));
        save ("scaled-strip-long-name");

        frame().getAboutModal().setVisible (true);
        save ("scaled-about");
        frame().getAboutModal().setVisible (false);
    }
}

// The window says it is opaque, so that whatever holds it (the plug-in wrapper's black backing, the
// Standalone's window) is not painted beneath it: then every pixel must be painted opaque, at any
// size the window allows and on every card, with the chooser open or not.
TEST_F (FramedEditor, PaintsEveryPixelOfItsWindowOpaqueAtEverySizeAndCard)
{
    EXPECT_TRUE (outer->isOpaque());
    auto& chooser = child (productEditor(), overlayChild);

    for (const int width : { 360, 720, 1000, 1111, 1200 })
    {
        outer->setSize (width, width * 1990 / 1800);

        for (int card = NONE; card <= MICRO_PITCH_SHIFT; ++card)
        {
            processor.setDSPSelection (card);
            processor.resetToDefaults (card);

            for (const bool chooserShown : { false, true })
            {
                chooser.setVisible (chooserShown);
                snapshot (*outer); // the first paint follows the card
                juce::Image painted (juce::Image::ARGB, outer->getWidth(), outer->getHeight(), true);
                {
                    juce::Graphics g (painted);
                    outer->paintEntireComponent (g, true);
                }

                const juce::Image::BitmapData pixels (painted, juce::Image::BitmapData::readOnly);
                juce::Rectangle<int> seeThrough;

                for (int y = 0; y < pixels.height; ++y)
                    for (int x = 0; x < pixels.width; ++x)
                        if (pixels.getPixelColour (x, y).getAlpha() < 255)
                            seeThrough = seeThrough.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                              : seeThrough.getUnion ({ x, y, 1, 1 });

                EXPECT_TRUE (seeThrough.isEmpty()) << "width " << width << ", card " << card
                                                   << (chooserShown ? ", chooser" : "") << ": " << seeThrough.toString();
            }
        }
    }

    chooser.setVisible (false);
}

namespace
{
// The smallest rectangle holding every pixel in which two images of the same size differ.
juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b)
{
    juce::Rectangle<int> area;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });

    return area;
}

AnimatedVisualiser& shownAnimation (juce::Component& productEditor)
{
    auto& screen = child (productEditor, crtChild);

    for (auto* c : screen.getChildren())
        if (auto* animation = dynamic_cast<AnimatedVisualiser*> (c); animation != nullptr && animation->isVisible())
            return *animation;

    throw std::runtime_error ("no animated picture shows");
}

struct AnimationCase
{
    int card;
    float wheel;
    const char* name;
};
} // namespace

// A window repaints only the areas that its components ask for. After every frame of an animated
// card, a window that has done just that must hold what a full repaint shows: any pixel that
// moved outside the asked area would stay stale on screen. The frames land beside the other
// screenshots.
TEST_F (FramedEditor, AnAnimatedPictureAsksToRepaintEveryPixelThatItsFrameChanges)
{
    const AnimationCase cases[] { { NOTCHES, 0.0f, "notches-slow" }, { NOTCHES, 1.0f, "notches-fast" },
                                  { SINGULARITY, 0.3f, "singularity" }, { SINGULARITY, 1.0f, "singularity-fast" },
                                  { DEATH_FLANGE, 0.0f, "vevarovezaz-slow" }, { DEATH_FLANGE, 1.0f, "vevarovezaz-fast" } };
    constexpr int frames = 200, compareEvery = 10;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor.setDSPSelection (c.card);
        processor.resetToDefaults (c.card);
        processor.getParameterState().getParameter ("WHEEL")->setValueNotifyingHost (c.wheel);

        auto canvas = snapshot (*outer); // the first paint follows the card
        canvas = snapshot (*outer);
        auto& animation = shownAnimation (productEditor());
        auto* collector = new testing_support::DirtyAreaCollector (animation);
        animation.setCachedComponentImage (collector);

        for (int frame = 1; frame <= frames; ++frame)
        {
            animation.tick();
            testing_support::repaintDirtyAreas (*collector, *outer, canvas);

            if (frame % compareEvery == 0)
                ASSERT_EQ (differingArea (canvas, snapshot (*outer)), juce::Rectangle<int>()) << "frame " << frame;

            if (frame == 1 || frame == 37 || frame == frames)
                testing_support::saveScreenshot (canvas, juce::String ("frame-") + c.name + "-" + juce::String (frame));
        }

        animation.setCachedComponentImage (nullptr);
    }
}

// Every card as the window shows it at its default size and at the largest that it allows, as it
// opens and, for the moving pictures, some frames later: the pictures a change to how the editor
// paints is compared against, pixel for pixel.
TEST_F (FramedEditor, WritesAScreenshotPerCardAtTheSmallestAndLargestUsualScale)
{
    for (const int width : { 720, 1200 })
    {
        outer->setSize (width, width * 1990 / 1800);

        for (int card = NONE; card <= MICRO_PITCH_SHIFT; ++card)
        {
            processor.setDSPSelection (card);
            processor.resetToDefaults (card);
            const auto name = "window-" + juce::String (width) + "-card-" + juce::String (card);
            snapshot (*outer); // the first paint follows the card
            EXPECT_TRUE (testing_support::saveScreenshot (snapshot (*outer), name).existsAsFile());

            if (card == NOTCHES || card == SINGULARITY || card == DEATH_FLANGE)
            {
                processor.getParameterState().getParameter ("WHEEL")->setValueNotifyingHost (0.7f);
                auto& animation = shownAnimation (productEditor());

                for (int frame = 0; frame < 37; ++frame)
                    animation.tick();

                EXPECT_TRUE (testing_support::saveScreenshot (snapshot (*outer), name + "-moved").existsAsFile());
            }
        }
    }
}
