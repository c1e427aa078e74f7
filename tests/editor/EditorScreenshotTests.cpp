#include <gtest/gtest.h>

#include "container/frame/QBAudioProcessorEditor.h"
#include "source/PluginEditor.h"
#include "source/PluginProcessor.h"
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
