/*
 * Tests the editor's pictures in two layers: first the static formulas each visualiser exposes
 * (sprite cells, phase steps, swing, shear, zoom, shift, frame catch-up), fed numbers directly;
 * then the components themselves, built on a real PluginProcessor whose WHEEL, KNOB1 and KNOB2
 * parameters drive them. RepaintRecorder takes the place of a component's cached image, so every
 * repaint request, its area and its thread can be counted without a screen. Animated pictures are
 * moved either by calling tick() by hand or by pumping the message loop so their own timers fire.
 * The last tests cover the FrameBuffers pool that card pictures draw into; its counts are always
 * compared with a reading taken earlier in the same test.
 */
#include <gtest/gtest.h>

#include "source/PluginEditor.h"
#include "source/PluginProcessor.h"
#include "source/editor/EditorPreparation.h"
#include "source/editor/Pictures.h"
#include "source/editor/visualisers/CanyonVis.h"
#include "source/editor/visualisers/CardPicture.h"
#include "source/editor/visualisers/FlangeVis.h"
#include "source/editor/visualisers/FrameBuffers.h"
#include "source/editor/visualisers/MicroShiftVis.h"
#include "source/editor/visualisers/NimbraVis.h"
#include "source/editor/visualisers/SingularityVis.h"
#include "tests/support/EditorTesting.h"
#include "tests/support/TestProcessing.h"

#include "BinaryData.h"

#include <algorithm>
#include <cmath>
#include <thread>

using testing_support::pumpMessagesUntil;

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

// Frames until a phase, advanced from 0, first wraps past a full turn.
template <typename Next>
int framesPerTurn (Next next, float wheel)
{
    // The wrap is taken to be the first frame whose result is lower than the phase before it, so
    // next must reduce its result modulo a turn. A return of -1 means no wrap within 99999 frames,
    // which fails any of the EXPECT_NEAR checks below.
    float phase = 0.0f;
    for (int frame = 1; frame < 100000; ++frame)
    {
        const auto after = next (phase, wheel);
        if (after < phase)
            return frame;
        phase = after;
    }
    return -1;
}
} // namespace

//==================================================================================================
// The pictures' formulas.

struct SpriteCase
{
    // Used as the suffix of the test's name, so gtest needs it to hold only letters, digits and
    // underscores.
    const char* name;
    float phase;
    // The expected rectangle on the sprite sheet, in sheet pixels; each cell is 196 by 415.
    juce::Rectangle<int> cell;
};

class NotchesSprite : public ::testing::TestWithParam<SpriteCase> {};

TEST_P (NotchesSprite, ShowsTheCellOfThePhasePlayingTheSheetBackwards)
{
    // The cases read as a sheet of ten columns numbered row by row, so cell 84 is row 8, column 4.
    // Phase 0 lands on the last cell (row 9, column 9), and phases just under a full turn land on
    // cell 0, so the sheet plays from its end back to its start as the phase grows.
    EXPECT_EQ (NimbraVis::spriteCell (GetParam().phase), GetParam().cell);
}

INSTANTIATE_TEST_SUITE_P (
    Visualisers, NotchesSprite,
    ::testing::Values (SpriteCase { "phase_0_shows_the_last_cell", 0.0f, { 9 * 196, 9 * 415, 196, 415 } },
                       SpriteCase { "phase_1_shows_cell_84", 1.0f, { 4 * 196, 8 * 415, 196, 415 } },
                       SpriteCase { "phase_3_shows_cell_52", 3.0f, { 2 * 196, 5 * 415, 196, 415 } },
                       SpriteCase { "just_below_a_turn_shows_the_first_cell", std::nextafter (twoPi, 0.0f), { 0, 0, 196, 415 } },
                       SpriteCase { "a_full_turn_lies_outside_the_sheet_and_draws_nothing", twoPi, {} }),
    [] (const auto& info) { return std::string (info.param.name); });

// A hidden picture moves on by the frames that passed each time the clock looks, however seldom,
// so it shows the state it would have reached at 25 frames a second.
TEST (Visualisers, AHiddenPictureMovesOnByTheFramesThatPassed)
{
    struct Case
    {
        const char* what;
        // Milliseconds since the last look, one entry per look.
        std::vector<double> elapsed;
        // The frames expected back from each look, in the same order.
        std::vector<int> frames;
    };

    // At 25 frames a second a frame is 40 ms. Halves: 20 gives 0 and leaves 20 owed, the next 20
    // makes 40 and gives 1, then 60 gives 1 with 20 owed, and 60 more makes 80, giving 2. A 60000
    // ms pause would be 1500 frames, but it is cut to the cap of 250 passed below and leaves
    // nothing owed. A negative interval gives 0 and does not eat into the next 40 ms.
    const Case cases[] = {
        { "one frame per 40 ms look", { 40.0, 40.0 }, { 1, 1 } },
        { "five per 200 ms look", { 200.0, 200.0 }, { 5, 5 } },
        { "halves add up", { 20.0, 20.0, 60.0, 60.0 }, { 0, 1, 1, 2 } },
        { "a long pause is capped, and owes nothing after", { 60000.0, 20.0, 20.0 }, { 250, 0, 1 } },
        { "time running back counts as none", { -40.0, 40.0 }, { 0, 1 } },
    };

    for (const auto& c : cases)
    {
        // Carries the part of a frame not yet paid out from one look to the next, and starts at
        // zero for each case.
        double owed = 0.0;

        for (size_t i = 0; i < c.elapsed.size(); ++i)
            EXPECT_EQ (AnimatedVisualiser::framesElapsed (c.elapsed[i], owed, 250), c.frames[i]) << c.what << ", look " << i;
    }
}

TEST (Visualisers, NotchesTurnsIn314FramesAtWheel0And79AtWheel1)
{
    // 314 frames is 2π / 0.02 and 79 is 2π / 0.08, the per-frame steps seen after a single tick in
    // the fixture tests. The tolerance of one frame absorbs float rounding in the summed phase.
    EXPECT_NEAR (framesPerTurn (NimbraVis::nextPhase, 0.0f), 314, 1);
    EXPECT_NEAR (framesPerTurn (NimbraVis::nextPhase, 1.0f), 79, 1);
}

// The clock sleeps through the frames that Notches says look like the one shown: over a turn, at
// several wheels, no cell that a frame-by-frame clock would show is missed while it sleeps, and
// each wake shows the cell of that frame. At wheel 0 (a new cell every 3 or 4 frames) it wakes for
// fewer than half the frames; at wheel 1, which steps further than a cell is wide, for every one.
TEST (Visualisers, NotchesLetsTheClockSleepOnlyThroughFramesThatShowTheSameCell)
{
    constexpr int frames = 400;

    for (const float wheel : { 0.0f, 0.2f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (wheel);
        // cells[n] is the cell shown after n frame-by-frame steps, and cells[0] is the cell at
        // phase 0.
        std::vector<juce::Rectangle<int>> cells { NimbraVis::spriteCell (0.0f) };

        // Runs maxFramesAhead frames past the end, so the last sleep, which may look that far
        // ahead of frame 399, still has cells to compare against.
        for (float phase = 0.0f; (int) cells.size() <= frames + FrameClock::maxFramesAhead;)
            cells.push_back (NimbraVis::spriteCell (phase = NimbraVis::nextPhase (phase, wheel)));

        float phase = 0.0f;
        int wakes = 0;

        // Each pass is one wake of the clock; frame jumps by the length of the sleep.
        for (int frame = 0; frame < frames; ++wakes)
        {
            // At least 1 so the clock always moves on, and at most maxFramesAhead so it never
            // sleeps further than the clock can see.
            const auto asleep = NimbraVis::framesUntilCellChanges (phase, wheel);
            ASSERT_GE (asleep, 1);
            ASSERT_LE (asleep, FrameClock::maxFramesAhead);

            // Only the frames slept through must match the cell of the wake frame; the frame the
            // clock next wakes on may show a new cell.
            for (int i = 1; i < asleep; ++i)
                EXPECT_EQ (cells[(size_t) (frame + i)], cells[(size_t) frame]) << "a change missed at frame " << frame + i;

            // Stepping one frame at a time, as the table was built, repeats the float rounding
            // exactly, so the rectangles below compare equal.
            for (int i = 0; i < asleep; ++i)
                phase = NimbraVis::nextPhase (phase, wheel);

            frame += asleep;
            EXPECT_EQ (NimbraVis::spriteCell (phase), cells[(size_t) frame]) << "at frame " << frame;
        }

        // At wheel 0 the step is 0.02 rad and a cell spans 2π / 100 ≈ 0.063, so a new cell comes
        // every 3 or 4 frames and fewer than 200 wakes suffice. At wheel 1 the 0.08 step passes a
        // cell on every frame, so all 400 frames wake.
        if (wheel == 0.0f)
            EXPECT_LT (wakes, frames / 2);
        else if (wheel == 1.0f)
            EXPECT_EQ (wakes, frames);
    }
}

TEST (Visualisers, VevarOvezazStillTurnsAtWheel0OnceIn6283Frames)
{
    // 6283 is 2π / 0.001 and 837 is 2π / 0.0075, the second matching one tick of the flange at
    // wheel 1 in the fixture tests.
    EXPECT_NEAR (framesPerTurn (FlangeVis::nextPhase, 0.0f), 6283, 2);
    EXPECT_NEAR (framesPerTurn (FlangeVis::nextPhase, 1.0f), 837, 2);
}

TEST (Visualisers, VevarOvezazPlacesThePartInItsRectangleAndTurnsItClockwiseAboutTheCentre)
{
    // The part's slot begins at x 365 and is 596 wide. A part half as wide keeps its height and is
    // centred in the slot: 365 + (596 − 298) / 2 = 514.
    EXPECT_EQ (FlangeVis::partPlacement ({ 0, 0, 596, 590 }), juce::Rectangle<float> (365, 0, 596, 590));
    EXPECT_EQ (FlangeVis::partPlacement ({ 0, 0, 298, 590 }), juce::Rectangle<float> (514, 0, 298, 590)) << "proportions kept, centred";

    auto turned = [] (float phase, float x, float y)
    {
        FlangeVis::partTurn (phase).transformPoint (x, y);
        return juce::Point<float> (x, y);
    };

    // The turn centre is the middle of the placed part: x 365 + 596 / 2 = 663, y 590 / 2 = 295.
    const auto quarter = juce::MathConstants<float>::halfPi;
    EXPECT_EQ (turned (0.0f, 365, 0), juce::Point<float> (365, 0));
    EXPECT_NEAR (turned (quarter, 663, 295).x, 663.0f, 1e-3f);
    EXPECT_NEAR (turned (quarter, 663, 295).y, 295.0f, 1e-3f);
    // The midpoint of the right edge ends up below the centre after a quarter turn; with y growing
    // downwards, that is clockwise on screen.
    EXPECT_NEAR (turned (quarter, 961, 295).x, 663.0f, 1e-3f) << "the right edge turns to the bottom";
    EXPECT_NEAR (turned (quarter, 961, 295).y, 295.0f + 298.0f, 1e-3f);
}

TEST (Visualisers, SingularitySwingsBetweenAboutMinusAndPlusHalfAndNeverStops)
{
    for (auto wheel : { 0.0f, 1.0f })
    {
        // The most the offset can move in one frame: 0.001 at wheel 0 and 0.0028 at wheel 1, which
        // is the offset seen after one tick in the fixture tests. The swing may pass ±0.5 by at
        // most one such step before it turns.
        const auto step = (0.0001f + 0.00018f * wheel) * 10.0f;
        SingularityVis::Swing swing;
        int turns = 0;
        bool firstTurnAtTheTop = false;

        for (int frame = 0; frame < 20000; ++frame)
        {
            const auto next = SingularityVis::nextSwing (swing, wheel);

            // A change of direction is a turn. The first must happen above +0.5, and every turn
            // only once the offset has passed ±0.5.
            if (next.direction != swing.direction)
            {
                if (turns++ == 0)
                    firstTurnAtTheTop = next.offset > 0.5f;
                EXPECT_GT (std::abs (next.offset), 0.5f);
            }

            EXPECT_LE (std::abs (next.offset), 0.5f + step + 1e-5f);
            // Exact float inequality on every frame: no frame may leave the offset where it was,
            // even at a turn.
            EXPECT_NE (next.offset, swing.offset) << "it never stops";
            swing = next;
        }

        EXPECT_TRUE (firstTurnAtTheTop) << "it rises first";
        EXPECT_GE (turns, wheel == 0.0f ? 1 : 5);
    }
}

TEST (Visualisers, SingularityShearsAboutTheMiddleLine)
{
    // The horizontal shift is offset × (y − height / 2): with an offset of 0.5 and a height of
    // 754, row 0 moves by −188.5, row 754 by +188.5, and row 377 stays put.
    const auto shear = SingularityVis::shear (0.5f, 754.0f);
    auto moved = [&] (float x, float y) { shear.transformPoint (x, y); return juce::Point<float> (x, y); };

    EXPECT_EQ (moved (100, 0), juce::Point<float> (100 - 188.5f, 0));
    EXPECT_EQ (moved (100, 754), juce::Point<float> (100 + 188.5f, 754));
    EXPECT_EQ (moved (100, 377), juce::Point<float> (100, 377));
}

TEST (Visualisers, CanyonZoomsIntoTheBottomRightOfThePicture)
{
    EXPECT_EQ (CanyonVis::scaleForWheel (1.0f), 1.0);
    EXPECT_EQ (CanyonVis::scaleForWheel (0.0f), 0.5);
    // At full scale a two-pixel margin is trimmed from each side. At 0.5 the area moves toward the
    // bottom-right corner. A picture smaller than its margins gives an empty area.
    EXPECT_EQ (CanyonVis::sourceArea (1331, 754, 1.0), juce::Rectangle<int> (2, 2, 1327, 750)) << "almost the whole picture";
    EXPECT_EQ (CanyonVis::sourceArea (1331, 754, 0.5), juce::Rectangle<int> (667, 379, 661, 373)) << "its bottom-right quarter";
    EXPECT_TRUE (CanyonVis::sourceArea (3, 3, 0.5).isEmpty());
}

TEST (Visualisers, ZozadOziroDorodCopiesSitUnderThePeacockUntilWheelAndKnob1BothOpen)
{
    // The first argument is the wheel and the second is knob 1. The numbers fit a shift of half
    // the width times their product, rounded down: 1331 / 2 × 0.25 = 166.4, giving 166, and × 1
    // gives 665.
    EXPECT_EQ (MicroShiftVis::shiftFor (1331, MicroShiftVis::amountFor (0.0f, 1.0f)), 0);
    EXPECT_EQ (MicroShiftVis::shiftFor (1331, MicroShiftVis::amountFor (1.0f, 0.0f)), 0);
    EXPECT_EQ (MicroShiftVis::shiftFor (1331, MicroShiftVis::amountFor (0.5f, 0.5f)), 166);
    EXPECT_EQ (MicroShiftVis::shiftFor (1331, MicroShiftVis::amountFor (1.0f, 1.0f)), 665);
}

//==================================================================================================
// The components, on a real processor.

namespace
{
// Stands in for a component's cached image to see every repaint it asks for, and on which thread.
struct RepaintRecorder : juce::CachedComponentImage
{
    // Atomic because the tests call setValueNotifyingHost from other threads, and any repaint made
    // there would write these counts from that thread.
    std::atomic<int> repaints { 0 }, offMessageThread { 0 }, wholeRepaints { 0 };
    juce::Rectangle<int> lastArea;
    // Kept as a RectangleList, which stores the union without overlaps, so the pixel sums in the
    // tests count each pixel once.
    juce::RectangleList<int> areas; // every area asked for since the test last cleared it

    bool invalidateAll() override
    {
        ++wholeRepaints;
        return count();
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        lastArea = area;
        areas.add (area);
        return count();
    }

    // JUCE sends the cached image every repaint of the component, whole or partial, so both
    // overrides end here. Returning false stops JUCE from passing the repaint on to the parent or
    // peer, so a request is only counted and nothing is drawn.
    bool count()
    {
        ++repaints;
        if (! juce::MessageManager::existsAndIsCurrentThread())
            ++offMessageThread;
        return false;
    }
    void paint (juce::Graphics&) override {}
    void releaseResources() override {}
};

// The component takes ownership of the recorder, so the returned reference lives as long as the
// component. JUCE only hands repaints of visible components to their cached image, which is why
// the component is made visible first.
RepaintRecorder& recordRepaints (juce::Component& component)
{
    auto recorder = std::make_unique<RepaintRecorder>();
    auto& result = *recorder;
    component.setVisible (true);
    component.setCachedComponentImage (recorder.release());
    return result;
}

void setFromAnotherThread (juce::AudioProcessorParameter& parameter, float value)
{
    // Joined at once, so by the time the call returns, every listener call made on that thread has
    // finished.
    std::thread ([&] { parameter.setValueNotifyingHost (value); }).join();
}

struct VisualiserFixture : ::testing::Test
{
    PluginProcessor processor;
    // Looked up by parameter ID and dereferenced directly, so each ID must exist in the
    // processor's parameter state.
    juce::AudioProcessorParameter& wheel = *processor.getParameterState().getParameter ("WHEEL");
    juce::AudioProcessorParameter& knob1 = *processor.getParameterState().getParameter ("KNOB1");
    juce::AudioProcessorParameter& knob2 = *processor.getParameterState().getParameter ("KNOB2");
};
} // namespace

TEST_F (VisualiserFixture, FollowingPicturesShowTheCurrentValuesWhenTheyAreBuilt)
{
    // Set before the pictures exist, so the checks below can only pass if construction reads the
    // current values.
    wheel.setValueNotifyingHost (0.2f);
    knob1.setValueNotifyingHost (0.5f);

    EXPECT_DOUBLE_EQ (CanyonVis (processor).getScale(), CanyonVis::scaleForWheel (0.2f));
    EXPECT_DOUBLE_EQ (MicroShiftVis (processor).getAmount(), MicroShiftVis::amountFor (0.2f, 0.5f));
}

TEST_F (VisualiserFixture, AWheelChangeOnAnotherThreadReachesThePictureOnlyThroughTheMessageThread)
{
    CanyonVis canyon (processor);
    MicroShiftVis shift (processor);
    auto& canyonRepaints = recordRepaints (canyon);
    auto& shiftRepaints = recordRepaints (shift);
    knob1.setValueNotifyingHost (1.0f);
    // Taken after the knob 1 change, which does not concern the canyon, so the count only moves
    // for the wheel changes below.
    const auto before = canyonRepaints.repaints.load();

    setFromAnotherThread (wheel, 0.0f);
    // The scale for wheel 0 is 0.5, as CanyonVis::scaleForWheel gives.
    EXPECT_DOUBLE_EQ (canyon.getScale(), 0.5) << "the value is stored at once";
    EXPECT_EQ (canyonRepaints.repaints, before) << "but the picture is not touched on that thread";

    // Pumping the message loop delivers the repaint the other thread left behind, for up to 2000
    // ms.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return canyonRepaints.repaints > before; }, 2000));
    EXPECT_EQ (canyonRepaints.offMessageThread, 0);

    setFromAnotherThread (knob1, 0.5f);
    setFromAnotherThread (wheel, 1.0f);
    // Knob 1 at 0.5 and the wheel at 1 give an amount of 0.5, read straight after both threads
    // have joined.
    EXPECT_DOUBLE_EQ (shift.getAmount(), 0.5);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return canyon.getScale() == 1.0 && canyonRepaints.repaints > before + 1 && shiftRepaints.repaints > 2; }, 2000));
    EXPECT_EQ (shiftRepaints.offMessageThread, 0);
}

TEST_F (VisualiserFixture, AChangeOnTheMessageThreadRepaintsAtOnceAndOtherParametersLeaveThePicturesAlone)
{
    CanyonVis canyon (processor);
    MicroShiftVis shift (processor);
    auto& canyonRepaints = recordRepaints (canyon);
    auto& shiftRepaints = recordRepaints (shift);
    const int canyonBefore = canyonRepaints.repaints, shiftBefore = shiftRepaints.repaints;

    // On the message thread, each picture the wheel concerns is repainted during the call itself,
    // once.
    wheel.setValueNotifyingHost (0.4f);
    EXPECT_EQ (canyonRepaints.repaints, canyonBefore + 1);
    EXPECT_EQ (shiftRepaints.repaints, shiftBefore + 1);
    EXPECT_DOUBLE_EQ (canyon.getScale(), CanyonVis::scaleForWheel (0.4f));

    // Knob 1 feeds only MicroShiftVis's amount, so only its count moves.
    knob1.setValueNotifyingHost (0.3f);
    EXPECT_EQ (canyonRepaints.repaints, canyonBefore + 1) << "knob 1 leaves the canyon's zoom alone";
    EXPECT_EQ (shiftRepaints.repaints, shiftBefore + 2);
    EXPECT_DOUBLE_EQ (shift.getAmount(), MicroShiftVis::amountFor (0.4f, 0.3f));

    knob2.setValueNotifyingHost (0.9f);
    EXPECT_EQ (canyonRepaints.repaints, canyonBefore + 1);
    EXPECT_EQ (shiftRepaints.repaints, shiftBefore + 2);
}

TEST_F (VisualiserFixture, AnimatedPicturesAdvanceByTheWheelEveryFrameVisibleOrNot)
{
    NimbraVis notches (processor);
    SingularityVis singularity (processor);
    FlangeVis flange (processor);

    // At wheel 1 one tick moves Notches by 0.08, Singularity's offset by 0.0028 and the flange by
    // 0.0075; back at wheel 0 a tick adds 0.02 to Notches.
    wheel.setValueNotifyingHost (1.0f);
    notches.tick();
    singularity.tick();
    flange.tick();
    EXPECT_FLOAT_EQ (notches.getPhase(), 0.08f);
    EXPECT_FLOAT_EQ (singularity.getSwing().offset, 0.0028f);
    EXPECT_FLOAT_EQ (flange.getPhase(), 0.0075f);

    wheel.setValueNotifyingHost (0.0f);
    notches.tick();
    EXPECT_FLOAT_EQ (notches.getPhase(), 0.10f);

    // The timers run although nothing is visible.
    EXPECT_FALSE (notches.isVisible());
    // The thresholds sit just above the values the manual ticks reached, so passing shows that at
    // least one timer frame ran for each picture while none of them was visible.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return notches.getPhase() > 0.11f && flange.getPhase() > 0.0076f
                                                 && singularity.getSwing().offset > 0.0029f; }, 2000));
}

TEST_F (VisualiserFixture, AnimatedPicturesRepaintOnlyWhereTheyMove)
{
    NimbraVis notches (processor);
    SingularityVis singularity (processor);
    FlangeVis flange (processor);
    const juce::Rectangle<int> cell (0, 0, 1331, 754);

    for (auto* picture : std::initializer_list<AnimatedVisualiser*> { &notches, &singularity, &flange })
    {
        picture->setBounds (cell);
        auto& recorder = recordRepaints (*picture);

        // Notches shows a cell for about three frames: it repaints when the next one is due.
        recorder.areas.clear();
        // Ticks until the first repaint request, for at most 10 frames, since Notches may hold a
        // cell for several frames before it repaints.
        for (int frame = 0; frame < 10 && recorder.areas.isEmpty(); ++frame)
            picture->tick();

        const auto repainted = recorder.areas.getBounds();
        // The repaint must fall inside the moving area clipped to the component, must not be
        // empty, and must cover less than the whole component.
        EXPECT_TRUE (picture->getMovingArea().getIntersection (cell).contains (repainted));
        EXPECT_FALSE (repainted.isEmpty());
        EXPECT_LT (repainted.getWidth() * repainted.getHeight(), cell.getWidth() * cell.getHeight());
    }

    // The sprite's cell is 196 by 415, grown by a pixel; centred in 1331 by 754, that gives (1331
    // − 197) / 2 = 567 and (754 − 416) / 2 = 169.
    EXPECT_EQ (notches.getMovingArea(), juce::Rectangle<int> (567, 169, 197, 416)) << "the sprite's cell, centred";

    // Every visible pixel of the turning part lies in its moving area, whatever the turn, and in
    // the disc inscribed in it, which is all that the picture lays; its clear corners may sweep
    // outside them.
    {
        auto part = pictures::load (BinaryData::Death_flange_crt_moving_part_png, BinaryData::Death_flange_crt_moving_part_pngSize);
        const juce::Image::BitmapData data (part, juce::Image::BitmapData::readOnly);
        const auto placed = FlangeVis::partPlacement (part.getBounds().toFloat());
        const auto area = flange.getMovingArea().toFloat();
        const juce::Point<float> centre (663.0f, 295.0f);
        // The area is narrower than the bounding box of the part once turned, so only the pixels
        // actually laid, checked below, can be bounded by it.
        EXPECT_FALSE (area.contains (placed.transformedBy (FlangeVis::partTurn (0.7f)))) << "smaller than the turned rectangle";
        EXPECT_EQ (area.getCentre(), centre);

        // For each non-transparent pixel of the part, its unit square, placed and turned, must lie
        // within the area and each of its corners within the disc of radius half the area's width.
        for (auto phase : { 0.0f, 0.7f, 1.6f, 2.9f, 4.4f, 6.0f })
            for (int y = 0; y < data.height; ++y)
                for (int x = 0; x < data.width; ++x)
                    if (pictures::alphaAt (data, x, y) != 0)
                    {
                        const auto corner = juce::Point<float> ((float) x, (float) y) + placed.getPosition();
                        const auto turned = juce::Rectangle<float> (corner.x, corner.y, 1.0f, 1.0f).transformedBy (FlangeVis::partTurn (phase));
                        ASSERT_TRUE (area.contains (turned)) << "pixel " << x << ", " << y << " at phase " << phase;

                        for (auto point : { turned.getTopLeft(), turned.getTopRight(), turned.getBottomLeft(), turned.getBottomRight() })
                            ASSERT_LE (point.getDistanceFrom (centre), area.getWidth() * 0.5f) << "pixel " << x << ", " << y << " at phase " << phase;
                    }
    }

    // Everything the sheared layer shows, at either end of its swing, lies in its moving area (the
    // layer's picture has the cell's size).
    const auto content = pictures::contentBounds (pictures::load (BinaryData::Singularity_crt_png, BinaryData::Singularity_crt_pngSize));
    ASSERT_FALSE (content.isEmpty());

    // The swing can pass 0.5 by one step at most, 0.0028 at wheel 1, so ±0.503 lies just beyond
    // the furthest offset reached.
    for (auto offset : { -0.503f, 0.503f })
    {
        // Clipped to the cell, since what is sheared outside the component is never shown.
        const auto shown = content.toFloat().transformedBy (SingularityVis::shear (offset, 754.0f)).getIntersection (cell.toFloat());
        EXPECT_TRUE (singularity.getMovingArea().toFloat().contains (shown)) << "offset " << offset;
    }
}

TEST_F (VisualiserFixture, AFrameThatDrawsWhatTheLastDrewRepaintsNothingAndASwingRepaintsOnlyTheRowsItMoved)
{
    NimbraVis notches (processor);
    SingularityVis singularity (processor);
    const juce::Rectangle<int> cell (0, 0, 1331, 754);
    // At wheel 0 the step is 0.02 and a cell lasts about 3.14 frames, so 60 frames bring about 19
    // new cells, inside the 15 to 25 checked below.
    wheel.setValueNotifyingHost (0.0f);

    // Notches: a repaint for each new cell of the sheet, none in between.
    notches.setBounds (cell);
    auto& notchesRepaints = recordRepaints (notches);
    int newCells = 0, framesThatRepainted = 0;

    for (int frame = 0; frame < 60; ++frame)
    {
        // Each frame is compared with the cell shown before it, so a repaint must occur exactly on
        // the frames where the cell changes.
        const auto before = NimbraVis::spriteCell (notches.getPhase());
        const int repaintsBefore = notchesRepaints.repaints;
        notches.tick();
        newCells += NimbraVis::spriteCell (notches.getPhase()) != before ? 1 : 0;
        framesThatRepainted += notchesRepaints.repaints > repaintsBefore ? 1 : 0;
    }

    EXPECT_EQ (framesThatRepainted, newCells);
    EXPECT_GT (newCells, 15);
    EXPECT_LT (newCells, 25);

    // Singularity: its first frame lays the whole layer; each later one only the rows whose shift
    // moved by a pixel, at wheel 0 a few of them.
    auto pixels = [] (const juce::RectangleList<int>& areas)
    {
        int count = 0;
        for (const auto& area : areas)
            count += area.getWidth() * area.getHeight();
        return count;
    };

    singularity.setBounds (cell);
    auto& singularityRepaints = recordRepaints (singularity);
    singularityRepaints.areas.clear();
    // The first tick after the recorder is attached lays the whole sheared layer, which sets the
    // size that later frames must stay well below.
    singularity.tick();
    const auto firstFrame = pixels (singularityRepaints.areas);
    EXPECT_TRUE (singularity.getMovingArea().contains (singularityRepaints.areas.getBounds()));

    singularityRepaints.areas.clear();
    singularity.tick();
    EXPECT_TRUE (singularity.getMovingArea().contains (singularityRepaints.areas.getBounds()));
    // At wheel 0 the offset moves 0.001 a frame, so a row's shift of up to 0.001 × 377 ≈ 0.4 pixel
    // crosses a whole pixel in only a few rows.
    EXPECT_LT (pixels (singularityRepaints.areas), firstFrame / 4);

    // Hidden, it repaints nothing; shown again, it is painted whole (as JUCE does for what it shows)
    // and its next frame repaints only what changed.
    singularity.setVisible (false);
    const int hiddenRepaints = singularityRepaints.repaints;
    singularity.tick();
    // JUCE hands nothing to the cached image while the component is hidden, so the tick leaves the
    // count where it was.
    EXPECT_EQ (singularityRepaints.repaints, hiddenRepaints);
    const int wholeBefore = singularityRepaints.wholeRepaints;
    singularity.setVisible (true);
    // Making the component visible again repaints it whole through invalidateAll.
    EXPECT_EQ (singularityRepaints.wholeRepaints, wholeBefore + 1);
    singularityRepaints.areas.clear();
    singularity.tick();
    EXPECT_LT (pixels (singularityRepaints.areas), firstFrame / 4);
}

namespace
{
// A card picture with nothing of its own: all it shows is its backdrop.
struct EmptyPicture : CardPicture
{
    // Draws nothing, so what the test compares is only the backdrop the card picture copies from
    // its parent.
    void paintMoving (juce::Graphics&) override {}
};

// A parent with a picture of its own under the card picture.
struct Patterned : juce::Component
{
    // A gradient and a thick ring, so that a shifted, scaled or stale backdrop shows up in the
    // snapshot comparison.
    void paint (juce::Graphics& g) override
    {
        g.setGradientFill ({ juce::Colours::orange, 0, 0, juce::Colours::darkgreen, (float) getWidth(), (float) getHeight(), false });
        g.fillAll();
        g.setColour (juce::Colours::white);
        g.drawEllipse (getLocalBounds().reduced (30).toFloat(), 9.0f);
    }
};
} // namespace

TEST (CardPictures, AnOpaquePicturePaintsExactlyWhatLiesUnderItFromOneRenderPerScale)
{
    // A scaled frame holding a parent holding the picture, as the editor holds the screen.
    juce::Component frame;
    Patterned parent;
    EmptyPicture picture;
    frame.setBounds (0, 0, 720, 400);
    parent.setBounds (0, 0, 1800, 1000);
    // Scaled by 0.4, the 1800 by 1000 parent fills the 720 by 400 frame, as the editor shrinks its
    // design to the window.
    parent.setTransform (juce::AffineTransform::scale (0.4f));
    picture.setBounds (237, 178, 1331, 754);
    frame.addAndMakeVisible (parent);
    parent.addAndMakeVisible (picture);
    EXPECT_TRUE (picture.isOpaque());

    for (auto scale : { 1.0f, 2.0f })
    {
        const auto withPicture = frame.createComponentSnapshot (frame.getLocalBounds(), true, scale);
        picture.setVisible (false);
        const auto without = frame.createComponentSnapshot (frame.getLocalBounds(), true, scale);
        picture.setVisible (true);

        // Snapshots of the frame with and without the picture, allowed to differ by at most 2 in
        // any channel, at scales 1 and 2.
        EXPECT_LE (editor_testing::largestChannelDifference (withPicture, without), 2) << "scale " << scale;
    }

    const auto renders = picture.getBackdropRenderCount();
    // The loop ended at scale 2, so another snapshot at 2 must reuse the backdrop it already
    // rendered.
    frame.createComponentSnapshot (frame.getLocalBounds(), true, 2.0f);
    EXPECT_EQ (picture.getBackdropRenderCount(), renders) << "kept while the scale stays";
}

// A card picture's backdrop and frames live in pictures that the process keeps when a picture lets
// go of them: the next picture of that size lays its frames in the same memory, and shows nothing
// of what the last one left there.
TEST_F (VisualiserFixture, APictureInTheFrameBuffersOfAnotherShowsOnlyItsOwnFrame)
{
    // Holding the shared instance keeps the same pool alive while each picture made in the lambda
    // comes and goes.
    juce::SharedResourcePointer<FrameBuffers> buffers;

    const auto snapshotOf = [this] (auto makePicture)
    {
        Patterned parent;
        parent.setBounds (0, 0, 1800, 1000);
        auto picture = makePicture();
        picture->setBounds (237, 178, 1331, 754);
        // Faint stripes over the whole parent, drawn on top of the picture, so the frame is
        // composed with an overlay as in the editor.
        picture->setOverlay ([] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white.withAlpha (0.25f));

            for (int y = 0; y < 1000; y += 3)
                g.fillRect (0, y, 1800, 1);
        });
        parent.addAndMakeVisible (*picture);
        // The picture is destroyed when the lambda returns, after the snapshot, handing its
        // buffers back to the pool.
        return parent.createComponentSnapshot (picture->getBounds(), true, 1.0f);
    };

    const auto flange = [this] { return std::make_unique<FlangeVis> (processor); };
    const auto first = snapshotOf (flange);
    // Read after the first flange, so the Singularity picture and the second flange must both draw
    // into memory the pool already kept.
    const auto made = buffers->getMadeCount();

    snapshotOf ([this] { return std::make_unique<SingularityVis> (processor); });
    const auto again = snapshotOf (flange);

    EXPECT_EQ (buffers->getMadeCount(), made) << "the later pictures made buffers of their own";
    // An exact match: the second flange shows nothing the Singularity picture left in the same
    // memory.
    EXPECT_EQ (editor_testing::largestChannelDifference (first, again), 0);
}

// A processor makes a moving picture's frame buffers ahead for the scale its editor will open at
// (on a background thread, kept on the message thread): the first frame at that scale finds its
// memory made and touched already.
TEST_F (VisualiserFixture, AMovingPictureAtThePreparedScaleFindsItsFrameBuffersMade)
{
    juce::SharedResourcePointer<FrameBuffers> buffers;
    const float scale = 990.0f / (float) PluginEditor::designWidth;
    // The pixel size of the moving picture's frame at that scale, which is the size of the buffers
    // prepared below.
    const auto frame = CardPicture::frameFor ({ 1331, 754 }, scale);
    const auto kept = [&] (juce::Image::PixelFormat format) { return buffers->countKept (format, frame.getWidth(), frame.getHeight()); };

    juce::SharedResourcePointer<EditorPreparation>()->prepareScale (990.0 / PluginEditor::designWidth, false);
    // Up to 20 s, since the buffers are made on a background thread and only kept once the message
    // thread has run.
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return kept (juce::Image::RGB) == 3 && kept (juce::Image::ARGB) == 2; }, 20000));

    const auto made = buffers->getMadeCount();
    juce::Component parent;
    parent.setBounds (0, 0, 1470, 1125);
    FlangeVis picture (processor);
    picture.setBounds (67, 61, 1331, 754);
    picture.setOverlay ([] (juce::Graphics& g) { g.fillAll (juce::Colours::white.withAlpha (0.1f)); });
    parent.addAndMakeVisible (picture);
    // The first frame at the prepared scale, drawn through a snapshot at that scale.
    parent.createComponentSnapshot (picture.getBounds(), true, scale);

    EXPECT_EQ (buffers->getMadeCount(), made);
}

TEST (FrameBuffers, GiveBackTheMemoryKeptForTheirFormatAndSizeAndKeepNoMoreThanTheirCapacity)
{
    FrameBuffers buffers;
    // Two images with the same pixel pointer share one block of memory, which is how reuse is
    // seen.
    const auto memoryOf = [] (const juce::Image& image) { return juce::Image::BitmapData (image, juce::Image::BitmapData::readOnly).data; };

    auto image = buffers.take (juce::Image::RGB, 300, 200);
    const auto* memory = memoryOf (image);
    buffers.keep (std::move (image));

    EXPECT_NE (memoryOf (buffers.take (juce::Image::ARGB, 300, 200)), memory) << "another format";
    EXPECT_NE (memoryOf (buffers.take (juce::Image::RGB, 300, 201)), memory) << "another size";
    EXPECT_EQ (memoryOf (buffers.take (juce::Image::RGB, 300, 200)), memory);

    // One still held elsewhere is not kept: its pixels are not the next taker's to overwrite.
    auto held = buffers.take (juce::Image::RGB, 300, 200);
    const auto alsoHeld = held;
    // A copy still refers to the same pixels, so keep does not add it to the pool and the next
    // take gets other memory.
    buffers.keep (held);
    EXPECT_NE (memoryOf (buffers.take (juce::Image::RGB, 300, 200)), memoryOf (alsoHeld));

    // Beyond the capacity the longest kept goes first.
    const int side = 1024; // 4 MB a picture
    auto oldest = buffers.take (juce::Image::ARGB, side, side);
    const auto* oldestMemory = memoryOf (oldest);
    buffers.keep (std::move (oldest));

    // Keeps one new 4 MB picture for each 4 MB up to capacity, so the total kept passes the
    // capacity and the oldest one is dropped.
    for (size_t kept = 4u << 20; kept <= FrameBuffers::capacityBytes; kept += 4u << 20)
        buffers.keep (juce::Image (juce::Image::ARGB, side, side, false, juce::SoftwareImageType()));

    const auto made = buffers.getMadeCount();
    // A different block, yet none made: one of the later pictures of that size was handed back.
    EXPECT_NE (memoryOf (buffers.take (juce::Image::ARGB, side, side)), oldestMemory);
    EXPECT_EQ (buffers.getMadeCount(), made) << "a kept one of that size was there";
}
