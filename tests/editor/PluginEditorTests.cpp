#include <gtest/gtest.h>

#include "BinaryData.h"
#include "container/frame/QBAudioProcessorEditor.h"
#include "source/PluginEditor.h"
#include "source/PluginProcessor.h"
#include "source/editor/EditorPreparation.h"
#include "source/editor/Pictures.h"
#include "source/editor/chooser/ChooserCards.h"
#include "source/editor/panel/PanelHoverTexts.h"
#include "source/parameters/WheelParameter.h"
#include "tests/support/EditorTesting.h"

// The product editor: where its controls sit, what they say on hover for each card, what a
// double-click returns them to, the wheel's steps, and the pictures of the card slot.

namespace
{
using namespace editor_testing;

const char* const sliderIDs[] { "WHEEL", "KNOB1", "KNOB2", "KNOB3", "KNOB4" };
const EditorChild sliderChildren[] { wheelChild, knob1Child, knob2Child, knob3Child, knob4Child };

struct Editor : ::testing::Test
{
    PluginProcessor processor;
    HintRecorder hints;
    std::unique_ptr<PluginEditor> editor;

    Editor()
    {
        processor.addActionListener (&hints);
        editor = std::make_unique<PluginEditor> (processor);
    }

    ~Editor() override
    {
        editor.reset();
        processor.removeActionListener (&hints);
    }

    juce::Component& control (EditorChild index)    { return child (*editor, index); }
    juce::Slider& slider (EditorChild index)        { return child<juce::Slider> (*editor, index); }
    juce::Button& button (EditorChild index)        { return child<juce::Button> (*editor, index); }
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.getParameterState().getParameter (id); }

    // A card change reaches the panel through the next paint.
    void insertAndPaint (int card)
    {
        processor.setDSPSelection (card);
        snapshot (*editor);
    }
};
} // namespace

TEST_F (Editor, EveryChildSitsWhereThePanelPictureExpectsIt)
{
    const std::pair<EditorChild, juce::Rectangle<int>> expected[] {
        { crtChild, { 170, 117, 1470, 1125 } },     { wheelChild, { 450, 1403, 317, 111 } },
        { knob1Child, { 881, 1388, 102, 105 } },    { knob2Child, { 1070, 1388, 102, 105 } },
        { knob3Child, { 1261, 1388, 102, 105 } },   { knob4Child, { 1449, 1388, 102, 105 } },
        { switch1Child, { 175, 1399, 86, 122 } },   { switch2Child, { 270, 1398, 86, 122 } },
        { ejectChild, { 558, 1557, 723, 148 } },    { overlayChild, { 0, 0, 1800, 1830 } },
    };

    ASSERT_EQ (editor->getNumChildComponents(), (int) numEditorChildren);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1800, 1830));

    for (const auto& [index, bounds] : expected)
        EXPECT_EQ (control (index).getBounds(), bounds) << "child " << index;

    EXPECT_TRUE (control (crtChild).isVisible());
    EXPECT_FALSE (control (overlayChild).isVisible());
}

TEST_F (Editor, HoverTextsFollowTheCardAndLeavingSendsAnEmptyHint)
{
    const std::pair<EditorChild, const char*> controls[] {
        { wheelChild, "wheel" }, { knob1Child, "knob 1" }, { knob2Child, "knob 2" }, { knob3Child, "knob 3" },
        { knob4Child, "knob 4" }, { switch1Child, "bypass" }, { switch2Child, "switch" }, { ejectChild, "eject" },
    };

    for (int card = NONE; card <= MICRO_PITCH_SHIFT; ++card)
    {
        insertAndPaint (card);
        const auto& texts = panelHoverTextsFor (card);
        const juce::StringArray expected { texts.wheel, texts.knobs[0], texts.knobs[1], texts.knobs[2],
                                           texts.knobs[3], texts.bypass, texts.modeSwitch, "Select Effect" };

        hints.messages.clear();
        juce::StringArray expectedHints;

        for (int i = 0; i < (int) std::size (controls); ++i)
        {
            enter (control (controls[i].first));
            leave (control (controls[i].first));
            expectedHints.add (expected[i]);
            expectedHints.add ("");
        }

        ASSERT_TRUE (hints.waitFor (expectedHints.size())) << "card " << card;
        EXPECT_EQ (hints.messages, expectedHints) << "card " << card;
    }

    insertAndPaint (CANYON);
    EXPECT_EQ (control (wheelChild).getHelpText(), "Size");
}

TEST_F (Editor, ADoubleClickOrAnAltClickReturnsAControlToTheCardsDefault)
{
    for (int card = NOTCHES; card <= MICRO_PITCH_SHIFT; ++card)
    {
        insertAndPaint (card);

        for (int i = 0; i < 5; ++i)
        {
            auto& p = parameter (sliderIDs[i]);
            const auto expected = p.getDefaultValue();

            p.setValueNotifyingHost (expected > 0.5f ? 0.1f : 0.9f);
            doubleClick (slider (sliderChildren[i]));
            EXPECT_NEAR (p.getValue(), expected, 1.0e-6f) << "card " << card << " " << sliderIDs[i];

            p.setValueNotifyingHost (expected > 0.5f ? 0.2f : 0.8f);
            const auto centre = slider (sliderChildren[i]).getLocalBounds().getCentre().toFloat();
            const auto altClick = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
            slider (sliderChildren[i]).mouseDown (mouseEvent (slider (sliderChildren[i]), centre, altClick, 1, centre));
            slider (sliderChildren[i]).mouseUp (mouseEvent (slider (sliderChildren[i]), centre, {}, 1, centre));
            EXPECT_NEAR (p.getValue(), expected, 1.0e-6f) << "alt-click, card " << card << " " << sliderIDs[i];
        }
    }
}

TEST_F (Editor, TheWheelStepsThroughTheFourteenDivisionsOnlyWhenTheyAreWhatItSelects)
{
    struct Case
    {
        int card;
        bool switchOn;
        double interval;
    };

    const Case cases[] {
        { NOTCHES, true, 1.0 / 13.0 },   { NOTCHES, false, 0.0 },  { DEATH_FLANGE, true, 1.0 / 13.0 },
        { SINGULARITY, true, 0.0 },      { CANYON, true, 0.0 },     { MICRO_PITCH_SHIFT, true, 0.0 },
    };

    for (const auto& c : cases)
    {
        processor.setDSPSelection (c.card);
        // The step is decided when the switch's state changes.
        parameter ("SWITCH").setValueNotifyingHost (c.switchOn ? 0.0f : 1.0f);
        parameter ("SWITCH").setValueNotifyingHost (c.switchOn ? 1.0f : 0.0f);
        EXPECT_DOUBLE_EQ (slider (wheelChild).getInterval(), c.interval) << "card " << c.card << " switch " << c.switchOn;
    }
}

TEST_F (Editor, SteppingTheWheelTellsTheParameterAndKeepsTheDivisionHeard)
{
    processor.setDSPSelection (NOTCHES);
    parameter ("SWITCH").setValueNotifyingHost (0.0f);
    auto& wheel = parameter ("WHEEL");
    wheel.setValueNotifyingHost (0.5f); // between two steps: 6.5 of 13

    parameter ("SWITCH").setValueNotifyingHost (1.0f);

    EXPECT_NEAR (wheel.getValue() * 13.0f, std::round (wheel.getValue() * 13.0f), 1.0e-4f);
    EXPECT_NEAR (slider (wheelChild).getValue(), wheel.getValue(), 1.0e-6);
    EXPECT_EQ (wheel.getCurrentValueAsText(), WheelParameter::divisionNames[6]);
}

TEST_F (Editor, EveryStepOfTheWheelSelectsItsOwnDivision)
{
    processor.setDSPSelection (DEATH_FLANGE);
    parameter ("SWITCH").setValueNotifyingHost (1.0f);
    auto& wheel = slider (wheelChild);

    for (int step = 0; step < 14; ++step)
    {
        // Dragging one step of 625 / 13 pixels at a time from the bottom.
        wheel.setValue (0.0, juce::sendNotificationSync);
        drag (wheel, { 150.0f, 50.0f }, { 625.0f * (float) step / 13.0f, 0.0f });
        EXPECT_EQ (parameter ("WHEEL").getCurrentValueAsText(), WheelParameter::divisionNames[step]) << "step " << step;
    }
}

TEST_F (Editor, TheSlotShowsTheInsertedCardsPictureAndTheLeverOnlyWithACard)
{
    const auto mask = pictures::load (BinaryData::Maskinsert_png, BinaryData::Maskinsert_pngSize);
    const std::pair<int, juce::Image> inserts[] {
        { NOTCHES, pictures::load (BinaryData::notches_png, BinaryData::notches_pngSize) },
        { SINGULARITY, pictures::load (BinaryData::Singularity_insert_png, BinaryData::Singularity_insert_pngSize) },
        { DEATH_FLANGE, pictures::load (BinaryData::Death_flange_insert_png, BinaryData::Death_flange_insert_pngSize) },
        { CANYON, pictures::load (BinaryData::Canyon_insert_png, BinaryData::Canyon_insert_pngSize) },
        { MICRO_PITCH_SHIFT, pictures::load (BinaryData::Micro_Pitch_shift_insert_png, BinaryData::Micro_Pitch_shift_insert_pngSize) },
    };
    const auto lever = pictures::load (BinaryData::Switch_eject_png, BinaryData::Switch_eject_pngSize);
    const auto leverMask = pictures::load (BinaryData::Switch_eject_mask_png, BinaryData::Switch_eject_mask_pngSize);
    const juce::Point<int> slot { 558, 1557 }, leverAt { 1181, 1586 };

    // Points where a mask is fully opaque and its picture fully opaque too.
    auto opaquePoints = [] (const juce::Image& picture, const juce::Image& pictureMask)
    {
        juce::Array<juce::Point<int>> points;
        for (int y = 0; y < pictureMask.getHeight(); y += 7)
            for (int x = 0; x < pictureMask.getWidth(); x += 7)
                if (pictureMask.getPixelAt (x, y).getAlpha() == 255 && picture.getPixelAt (x, y).getAlpha() == 255)
                    points.add ({ x, y });
        return points;
    };

    for (const auto& [card, insert] : inserts)
    {
        processor.setDSPSelection (card);
        const auto panel = snapshot (*editor);
        const auto points = opaquePoints (insert, mask);
        ASSERT_GT (points.size(), 100);

        for (auto point : points)
            ASSERT_EQ (panel.getPixelAt (slot.x + point.x, slot.y + point.y).getARGB(), insert.getPixelAt (point.x, point.y).getARGB())
                << "card " << card << " at " << point.toString();

        for (auto point : opaquePoints (lever, leverMask))
            ASSERT_EQ (panel.getPixelAt (leverAt.x + point.x, leverAt.y + point.y).getARGB(), lever.getPixelAt (point.x, point.y).getARGB())
                << "lever, card " << card;
    }

    // No card: the background shows in the slot and where the lever would be.
    processor.setDSPSelection (NONE);
    const auto empty = snapshot (*editor);
    const auto background = pictures::load (BinaryData::Nimbra_BG_png, BinaryData::Nimbra_BG_pngSize);
    juce::Image expected (juce::Image::ARGB, 1800, 1830, true);
    {
        juce::Graphics g (expected);
        g.drawImageAt (background, 0, juce::roundToInt ((1830 - background.getHeight()) * 0.5f));
    }

    EXPECT_TRUE (samePixels (empty, { 560, 1560, 600, 140 }, expected, { 560, 1560 }));
    EXPECT_TRUE (samePixels (empty, { 1181, 1586, 105, 76 }, expected, { 1181, 1586 }));
}

TEST_F (Editor, NothingItPostsOutlivesItWhileTheHostAutomates)
{
    std::atomic<bool> running { true };
    std::thread automation ([&]
    {
        juce::Random random (7);
        while (running)
        {
            for (const auto* id : { "WHEEL", "KNOB1", "KNOB2", "KNOB3", "KNOB4", "SWITCH", "BYPASS" })
                processor.getParameterState().getParameter (id)->setValueNotifyingHost (random.nextFloat());
            juce::Thread::sleep (1);
        }
    });

    for (int round = 0; round < 20; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> outer (processor.createEditorIfNeeded());
        ASSERT_NE (outer, nullptr);
        auto& inner = dynamic_cast<QBAudioProcessorEditor&> (*outer).getFrame().getPluginEditor();

        // Leave asynchronous work behind: a chooser selection, hover hints and repaints.
        child<juce::Button> (inner, ejectChild).triggerClick();
        testing_support::pumpMessagesUntil ([&] { return child (inner, overlayChild).isVisible(); }, 1000);
        child<juce::Button> (child (inner, overlayChild), nextChild).triggerClick();
        enter (child (inner, knob1Child));
        processor.setDSPSelection (1 + round % 5);

        processor.editorBeingDeleted (outer.get());
        outer.reset();
        testing_support::pumpMessagesUntil ([] { return false; }, 20);
    }

    running = false;
    automation.join();
}

// An editor opens at once when the processor has had a moment: by then the pictures of the panel,
// the screen and the inserted card are decoded and held in JUCE's image cache (which keeps what
// nobody holds for a few seconds only), whatever thread built the processor.
TEST (EditorPreparation, AProcessorDecodesTheFirstPaintsPicturesBeforeAnyEditorOpens)
{
    juce::ImageCache::releaseUnusedImages();

    for (const int card : { NOTCHES, DEATH_FLANGE, MICRO_PITCH_SHIFT })
    {
        SCOPED_TRACE (card);
        std::unique_ptr<PluginProcessor> processor;
        std::thread ([&processor] { processor = std::make_unique<PluginProcessor>(); }).join();
        processor->setDSPSelection (card);

        auto expected = EditorPreparation::panelAndScreenPictures();
        for (const auto& resource : EditorPreparation::cardPictures (card))
            expected.push_back (resource);

        auto decoded = [&expected]
        {
            for (const auto& resource : expected)
                if (! juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) resource.data).isValid())
                    return false;

            return true;
        };

        EXPECT_TRUE (testing_support::pumpMessagesUntil (decoded, 20000));

        // Held, not only cached: the cache's own sweep leaves them.
        juce::ImageCache::releaseUnusedImages();
        EXPECT_TRUE (decoded());

        processor.reset();
        juce::ImageCache::releaseUnusedImages();
    }
}
