/*
 * Tests the two widget bases inside a fixture built around a real PluginProcessor. Entering or
 * leaving a widget sends its help text, or an empty text, to a HintRecorder that the tests wait
 * on, because the hints arrive as messages. The slider tests drive drags with synthetic mouse
 * events and read back the value and the cursor.
 */
#include <gtest/gtest.h>

#include "container/widgets/QBButtonWidget.h"
#include "container/widgets/QBSliderWidget.h"
#include "source/PluginProcessor.h"
#include "tests/support/EditorTesting.h"

// The two widget bases: hover hints as action messages, and how a slider is dragged.

namespace
{
using namespace editor_testing;

struct Widgets : ::testing::Test
{
    PluginProcessor processor;
    HintRecorder hints;
    // Built from the processor's parameter state, so processor has to be declared, and therefore
    // constructed, before slider.
    QBSliderWidget slider { processor.getParameterState(), hints, juce::Slider::RotaryHorizontalVerticalDrag,
                            juce::Slider::NoTextBox };
    QBButtonWidget button { hints };

    Widgets()
    {
        slider.setBounds (0, 0, 100, 100);
        // A range of 0 to 1 lets the drag cases read directly as fractions of the range.
        slider.setRange (0.0, 1.0);
        button.setBounds (0, 0, 80, 120);
    }
};
} // namespace

TEST_F (Widgets, EnteringSendsTheHelpTextAndLeavingSendsAnEmptyOne)
{
    slider.setHelpText ("Feedback");
    button.setHelpText ("Sync");

    enter (slider);
    leave (slider);
    enter (button);
    leave (button);

    ASSERT_TRUE (hints.waitFor (4));
    EXPECT_EQ (hints.messages, juce::StringArray ({ "Feedback", "", "Sync", "" }));
}

TEST_F (Widgets, PassingStraightIntoAnotherWidgetLeavesThatWidgetsText)
{
    slider.setHelpText ("Mix");
    button.setHelpText ("Bypass");

    enter (slider);
    leave (slider);
    enter (button);

    ASSERT_TRUE (hints.waitFor (3));
    // Leaving the slider still sends its empty text, but the button's text comes last, so the hint
    // ends on "Bypass".
    EXPECT_EQ (hints.messages.joinIntoString ("|"), "Mix||Bypass");
}

TEST_F (Widgets, AWidgetWithoutHelpTextSendsAnEmptyText)
{
    enter (slider);
    ASSERT_TRUE (hints.waitFor (1));
    EXPECT_EQ (hints.messages, juce::StringArray (""));
}

TEST_F (Widgets, ThePointerAloneDoesNotChangeTheButtonsState)
{
    enter (button);
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);
    leave (button);
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);
}

TEST_F (Widgets, HintsSentByAWidgetThatIsGoneAreDropped)
{
    {
        QBButtonWidget shortLived { hints };
        shortLived.setHelpText ("Gone");
        enter (shortLived);
    }

    // Once pending messages have settled, the hint from the destroyed widget must not appear at
    // all.
    hints.settle();
    EXPECT_TRUE (hints.messages.isEmpty());
}

TEST_F (Widgets, ASixHundredAndTwentyFivePixelDragCoversTheWholeRangeInEitherDirection)
{
    struct Case
    {
        const char* name;
        double start;
        juce::Point<float> offset;
        double expected;
    };

    // 625 pixels span the whole range, so 312.5 is half of it; in the last case 156.25 up adds a
    // quarter and 156.25 left takes one away, leaving 0.5.
    const Case cases[] {
        { "right", 0.0, { 625.0f, 0.0f }, 1.0 },
        { "up", 0.0, { 0.0f, -625.0f }, 1.0 },
        { "left", 1.0, { -625.0f, 0.0f }, 0.0 },
        { "down", 1.0, { 0.0f, 625.0f }, 0.0 },
        { "half right", 0.0, { 312.5f, 0.0f }, 0.5 },
        { "a quarter up and a quarter left", 0.5, { -156.25f, -156.25f }, 0.5 },
    };

    for (const auto& c : cases)
    {
        slider.setValue (c.start, juce::dontSendNotification);
        drag (slider, { 50.0f, 50.0f }, c.offset);
        EXPECT_NEAR (slider.getValue(), c.expected, 1.0e-6) << c.name;
    }
}

TEST_F (Widgets, AClickAloneLeavesTheValue)
{
    slider.setValue (0.3, juce::dontSendNotification);
    // A zero offset at a point away from the centre, so the value must not jump to where the click
    // landed.
    drag (slider, { 90.0f, 10.0f }, {});
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.3);
}

TEST_F (Widgets, TheCursorHidesDuringADragAndReturnsAsTheArrow)
{
    const auto button = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> start { 50.0f, 50.0f };

    slider.mouseDown (mouseEvent (slider, start, button, 1, start));
    slider.mouseDrag (mouseEvent (slider, start + juce::Point<float> (10.0f, 0.0f), button, 1, start, true));
    // The event passed as a drag (last argument true) hides the cursor while the button is held.
    EXPECT_TRUE (slider.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NoCursor));

    slider.mouseUp (mouseEvent (slider, start, {}, 1, start, true));
    // On release the cursor returns as the normal arrow, not the cursor the widget had before the
    // drag.
    EXPECT_TRUE (slider.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
}
