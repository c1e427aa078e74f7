/*
 * Tests the panel's picture controls. filmstrip::frameFor maps a normalised value to a frame 0..99
 * in a row-major grid ten cells wide, and cellOf gives that frame's rectangle. The knob and the
 * wheel must copy their parameter's cell from the sheet pixel for pixel. wheel_steps::dragged and
 * nudged must land on multiples of 1/13. Switches paint through masks, and pictures::masked and
 * faded build new images. Each PanelControls test gets a fresh PluginProcessor and HintRecorder,
 * so parameters start from their defaults.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "source/PluginProcessor.h"
#include "source/editor/Pictures.h"
#include "source/editor/panel/Filmstrip.h"
#include "source/editor/panel/KnobController.h"
#include "source/editor/panel/SwitchControllers.h"
#include "source/editor/panel/WheelController.h"
#include "tests/support/EditorTesting.h"

// The panel's picture controls: which filmstrip cell a value shows, and how the switches paint.

namespace
{
using namespace editor_testing;

// A normalised value, the frame it should select, and that frame's expected column and row in the
// grid.
struct FrameCase
{
    const char* name;
    float proportion;
    int frame;
    int column;
    int row;
};

// Lets gtest print the case name in failure messages instead of raw bytes.
void PrintTo (const FrameCase& c, std::ostream* os) { *os << c.name; }

class FilmstripFrame : public ::testing::TestWithParam<FrameCase> {};

// Decodes an embedded image through pictures::load, as the controls load their sheets.
juce::Image sheet (const char* data, int size)
{
    return pictures::load (data, size);
}

struct PanelControls : ::testing::Test
{
    PluginProcessor processor;
    HintRecorder hints;
};
} // namespace

TEST_P (FilmstripFrame, ShowsTheCellOfTheValue)
{
    const auto c = GetParam();
    EXPECT_EQ (filmstrip::frameFor (c.proportion), c.frame);

    // With 102 × 105 cells, frame 50 (column 0, row 5) is the rectangle (0, 525, 102, 105).
    const auto cell = filmstrip::cellOf (c.frame, 102, 105);
    EXPECT_EQ (cell, juce::Rectangle<int> (c.column * 102, c.row * 105, 102, 105));
}

// Only exact zero shows cell 0; any value above zero shows at least frame 1, 0.5 rounds up to 50,
// out-of-range values clamp to 0 or 99, and NaN shows 0.
INSTANTIATE_TEST_SUITE_P (Values, FilmstripFrame,
                          ::testing::Values (FrameCase { "zero_shows_the_first_cell", 0.0f, 0, 0, 0 },
                                             FrameCase { "anything_above_zero_shows_at_least_the_second", 1.0e-6f, 1, 1, 0 },
                                             FrameCase { "one_ninety_ninth_is_still_the_second", 1.0f / 99.0f, 1, 1, 0 },
                                             FrameCase { "the_middle_rounds_up_to_frame_fifty", 0.5f, 50, 0, 5 },
                                             FrameCase { "one_shows_the_bottom_right_cell", 1.0f, 99, 9, 9 },
                                             FrameCase { "below_the_range_shows_the_first", -0.5f, 0, 0, 0 },
                                             FrameCase { "above_the_range_shows_the_last", 2.0f, 99, 9, 9 },
                                             FrameCase { "not_a_number_shows_the_first", std::nanf (""), 0, 0, 0 }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (PanelControls, AKnobDrawsTheCellOfItsParameterUnscaled)
{
    KnobController knob (processor.getParameterState(), "KNOB2", hints);
    // Bounds equal to one cell, so a match with the sheet means the cell is drawn without scaling.
    knob.setBounds (0, 0, 102, 105);
    const auto knobSheet = sheet (BinaryData::knobGrid_png, BinaryData::knobGrid_pngSize);
    auto* parameter = processor.getParameterState().getParameter ("KNOB2");

    for (auto [value, frame] : { std::pair { 0.0f, 0 }, std::pair { 0.5f, 50 }, std::pair { 1.0f, 99 } })
    {
        // setValueNotifyingHost takes a normalised value, so 0, 0.5 and 1 select frames 0, 50 and
        // 99.
        parameter->setValueNotifyingHost (value);
        const auto picture = snapshot (knob);
        // The whole snapshot is compared with the sheet starting at the cell's top-left corner.
        EXPECT_TRUE (samePixels (picture, picture.getBounds(), knobSheet, filmstrip::cellOf (frame, 102, 105).getPosition()))
            << "value " << value;
    }
}

TEST_F (PanelControls, TheWheelDrawsTheCellOfItsParameterUnscaled)
{
    WheelController wheel (processor.getParameterState(), "WHEEL", hints);
    wheel.setBounds (0, 0, 317, 111);
    const auto wheelSheet = sheet (BinaryData::wheelGrid_png, BinaryData::wheelGrid_pngSize);

    processor.getParameterState().getParameter ("WHEEL")->setValueNotifyingHost (0.5f);
    const auto picture = snapshot (wheel);
    // Frame 50 of the 317 × 111 wheel cells starts at (0, 555).
    EXPECT_TRUE (samePixels (picture, picture.getBounds(), wheelSheet, filmstrip::cellOf (50, 317, 111).getPosition()));
}

namespace
{
struct WheelStepCase
{
    const char* name;
    // The value wheel_steps returned, which must equal step / 13 to within 1e-12.
    double landed;
    int step;
};

void PrintTo (const WheelStepCase& c, std::ostream* os) { *os << c.name; }

class WheelStep : public ::testing::TestWithParam<WheelStepCase> {};

// Thirteen equal steps, so the wheel has positions 0..13.
constexpr double step = 1.0 / 13.0;
// 0.5 − 6/13 = 1/26 ≈ 0.038.
constexpr double fromTheDefault = 0.5 - 6.0 * step; // 0.5 lies half a step above step 6
} // namespace

TEST_P (WheelStep, LandsOnTheStepOfTheDivisionItSelects)
{
    EXPECT_NEAR (GetParam().landed, GetParam().step * step, 1.0e-12);
}

// Drags of 0.4 of a step either way from 0.5 stay on step 6, drags of 0.6 reach 7 or 5, and a drag
// past the top clamps to 13. Turns from 0.5 go to 7 up or 5 down. A turn up from a float-stored
// 7/13, slightly low, goes to 8. Turns stop at 0 and 13.
INSTANTIATE_TEST_SUITE_P (
    Moves, WheelStep,
    ::testing::Values (WheelStepCase { "a_drag_from_between_two_steps_keeps_its_division_for_less_than_half_a_step", wheel_steps::dragged (0.5 + 0.4 * step, fromTheDefault), 6 },
                       WheelStepCase { "a_drag_of_more_than_half_a_step_up_reaches_the_next", wheel_steps::dragged (0.5 + 0.6 * step, fromTheDefault), 7 },
                       WheelStepCase { "a_drag_of_less_than_half_a_step_down_keeps_the_division", wheel_steps::dragged (0.5 - 0.4 * step, fromTheDefault), 6 },
                       WheelStepCase { "a_drag_of_more_than_half_a_step_down_reaches_the_one_below", wheel_steps::dragged (0.5 - 0.6 * step, fromTheDefault), 5 },
                       WheelStepCase { "a_drag_beyond_the_top_stays_on_the_last_step", wheel_steps::dragged (1.4, 0.0), 13 },
                       WheelStepCase { "a_turn_up_from_between_two_steps_reaches_the_next", wheel_steps::nudged (0.5, 0.52), 7 },
                       WheelStepCase { "a_turn_down_from_between_two_steps_reaches_the_one_below", wheel_steps::nudged (0.5, 0.48), 5 },
                       WheelStepCase { "a_turn_up_from_a_step_stored_a_rounding_error_low_reaches_the_next", wheel_steps::nudged ((double) (7.0f / 13.0f) - 1.0e-8, 0.6), 8 },
                       WheelStepCase { "a_turn_down_from_the_first_step_stays_there", wheel_steps::nudged (0.0, -0.1), 0 },
                       WheelStepCase { "a_turn_up_from_the_top_stays_there", wheel_steps::nudged (1.0, 1.1), 13 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (PanelControls, AControllerStartsWithTheParameterNameAsItsHelpText)
{
    KnobController knob (processor.getParameterState(), "KNOB1", hints);
    SwitchController2 modeSwitch (processor.getParameterState(), hints);

    // The test expects KNOB1's help text to be "FEEDBACK" and the mode switch's to be "SYNC".
    EXPECT_EQ (knob.getHelpText(), "FEEDBACK");
    EXPECT_EQ (modeSwitch.getHelpText(), "SYNC");
}

TEST_F (PanelControls, ASwitchThatIsOffPaintsItsPictureOnlyWhereItsMaskIsOpaque)
{
    // Sized to the mask's frame, so mask, lever and snapshot are compared at the same coordinates.
    SwitchController1 bypass (processor.getParameterState(), hints);
    bypass.setBounds (0, 0, 86, 122);
    processor.getParameterState().getParameter ("BYPASS")->setValueNotifyingHost (0.0f);

    const auto picture = snapshot (bypass);
    const auto lever = sheet (BinaryData::switch1_png, BinaryData::switch1_pngSize);
    const auto mask = sheet (BinaryData::Switch_1_Mask_png, BinaryData::Switch_1_Mask_pngSize);

    int opaque = 0, clear = 0;

    for (int y = 0; y < mask.getHeight(); ++y)
    {
        for (int x = 0; x < mask.getWidth(); ++x)
        {
            const auto maskAlpha = mask.getPixelAt (x, y).getAlpha();

            // Only fully opaque and fully clear mask pixels are checked; partly transparent edge
            // pixels are skipped.
            if (maskAlpha == 255)
            {
                ++opaque;
                EXPECT_EQ (picture.getPixelAt (x, y).getARGB(), lever.getPixelAt (x, y).getARGB()) << x << "," << y;
            }
            else if (maskAlpha == 0)
            {
                ++clear;
                EXPECT_EQ (picture.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
            }
        }
    }

    // At least 100 of each kind, so neither half of the check can pass by checking nothing.
    EXPECT_GT (opaque, 100);
    EXPECT_GT (clear, 100);
}

TEST_F (PanelControls, ASwitchThatIsOnPaintsNothingOfItsOwn)
{
    SwitchController2 modeSwitch (processor.getParameterState(), hints);
    modeSwitch.setBounds (0, 0, 86, 122);
    // The switch reads 1.0 as on; an on switch must leave its whole area transparent.
    processor.getParameterState().getParameter ("SWITCH")->setValueNotifyingHost (1.0f);

    ASSERT_TRUE (modeSwitch.getToggleState());
    EXPECT_TRUE (fullyTransparent (snapshot (modeSwitch)));
}

TEST_F (PanelControls, ClickingASwitchMovesItsParameter)
{
    SwitchController1 bypass (processor.getParameterState(), hints);
    bypass.setBounds (0, 0, 86, 122);
    auto* parameter = processor.getParameterState().getParameter ("BYPASS");

    // triggerClick acts asynchronously through the message queue, so messages are pumped until the
    // value rises above 0.5, with a limit of 1000.
    bypass.triggerClick();
    testing_support::pumpMessagesUntil ([&] { return parameter->getValue() > 0.5f; }, 1000);
    EXPECT_EQ (parameter->getValue(), 1.0f);
}

TEST (MaskedPicture, KeepsThePictureOnlyWhereTheMaskLetsItThrough)
{
    // A 20 × 20 red picture placed at (5, 5) covers 5..25 of a 30 × 30 mask that is opened (white)
    // only for x < 15.
    juce::Image picture (juce::Image::ARGB, 20, 20, true);
    picture.clear (picture.getBounds(), juce::Colours::red);
    juce::Image mask (juce::Image::ARGB, 30, 30, true);
    mask.clear ({ 0, 0, 15, 30 }, juce::Colours::white);

    const auto result = pictures::masked (picture, mask, { 5, 5 });

    // The result takes the mask's size, not the picture's.
    ASSERT_EQ (result.getBounds(), mask.getBounds());
    EXPECT_EQ (result.getPixelAt (10, 10), juce::Colours::red);           // picture, mask open
    EXPECT_EQ (result.getPixelAt (20, 10).getAlpha(), 0);                 // picture, mask closed
    EXPECT_EQ (result.getPixelAt (2, 2).getAlpha(), 0);                   // mask open, no picture
    EXPECT_EQ (picture.getPixelAt (0, 0), juce::Colours::red);            // the source is untouched
}

TEST (MaskedPicture, AnInvalidPictureOrMaskDrawsNothing)
{
    juce::Image valid (juce::Image::ARGB, 20, 20, true);
    valid.clear (valid.getBounds(), juce::Colours::white);

    // Each pair holds the picture and then the mask.
    const std::pair<const char*, std::pair<juce::Image, juce::Image>> cases[] {
        { "no picture", { juce::Image(), valid } },
        { "no mask", { valid, juce::Image() } },
        { "neither", { juce::Image(), juce::Image() } },
    };

    for (const auto& [name, images] : cases)
    {
        const auto result = pictures::masked (images.first, images.second, {});
        // A missing picture, a missing mask, or both give an invalid image instead of an empty
        // valid one.
        EXPECT_FALSE (result.isValid()) << name;

        juce::Image canvas (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (canvas);
        // Drawing the invalid result must leave the canvas untouched.
        g.drawImageAt (result, 10, 10);
        EXPECT_TRUE (fullyTransparent (canvas)) << name;
    }
}

TEST (MaskedPicture, FadingWorksOnACopyAndLeavesTheSharedPictureAlone)
{
    const auto shared = pictures::load (BinaryData::down_small_png, BinaryData::down_small_pngSize);
    ASSERT_TRUE (shared.isValid());

    juce::Point<int> opaque;
    // Finds an opaque pixel, keeping the last one met in scan order.
    for (int y = 0; y < shared.getHeight(); ++y)
        for (int x = 0; x < shared.getWidth(); ++x)
            if (shared.getPixelAt (x, y).getAlpha() == 255)
                opaque = { x, y };

    // Fading to 0.5 should halve alpha: 255 becomes about 128.
    const auto half = pictures::faded (shared, 0.5f);

    EXPECT_NEAR (half.getPixelAt (opaque.x, opaque.y).getAlpha(), 128, 1);
    EXPECT_EQ (shared.getPixelAt (opaque.x, opaque.y).getAlpha(), 255);
    // Loads again to show that later loads of the same data also see the unfaded alpha.
    EXPECT_EQ (pictures::load (BinaryData::down_small_png, BinaryData::down_small_pngSize).getPixelAt (opaque.x, opaque.y).getAlpha(), 255);
}
