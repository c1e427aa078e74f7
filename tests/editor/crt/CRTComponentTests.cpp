/*
 * Checks the CRT screen: its layout, the bar geometry for each widget kind, what it shows for each
 * card, its switch captions and glow, and its hover hints. Most tests build the screen alone on a
 * real processor at the 1470 x 1125 design size. They change the card through the fixture's
 * insert, which sets the card, resets its defaults and refreshes the help texts in that order. The
 * bar and switch widgets are found among the screen's direct children. The tests read what they
 * draw through snapshots, using the alpha of areas. The last tests put the screen in the full
 * editor, where a card change only reaches it at the next paint, and save screenshots.
 */
#include <gtest/gtest.h>

#include "source/PluginEditor.h"
#include "source/PluginProcessor.h"
#include "source/editor/crt/CRTComponent.h"
#include "source/editor/crt/CrtBarGeometry.h"
#include "source/editor/crt/CrtLayout.h"
#include "source/parameters/TempoDivisions.h"
#include "tests/support/EditorTesting.h"
#include "tests/support/Screenshots.h"
#include "BinaryData.h"

#include <functional>

namespace
{
using Rect = juce::Rectangle<int>;
using crt::BarGeometry;
using editor_testing::snapshot;
using testing_support::saveScreenshot;

// Searches direct children only and keeps their child order. The tests index bars()[0] as the
// wheel, 1 to 4 as knobs 1 to 4, and switches()[0] as bypass, so they depend on that order.
template <typename Type>
std::vector<Type*> childrenOfType (juce::Component& parent)
{
    std::vector<Type*> found;
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<Type*> (child))
            found.push_back (typed);
    return found;
}

// The lowest and highest alpha in an area of an image.
juce::Range<int> alphaRange (const juce::Image& image, Rect area)
{
    // lowest starts at the top of the alpha range and highest at the bottom, so the first pixel
    // read sets both.
    int lowest = 255, highest = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const int alpha = image.getPixelAt (x, y).getAlpha();
            lowest = std::min (lowest, alpha);
            highest = std::max (highest, alpha);
        }
    return { lowest, highest };
}

int brightest (const juce::Image& image, Rect area) { return alphaRange (image, area).getEnd(); }
int dimmest (const juce::Image& image, Rect area)   { return alphaRange (image, area).getStart(); }

// The screen as the editor holds it, at 1470 x 1125 design units, on a real processor.
struct ScreenFixture : ::testing::Test
{
    PluginProcessor processor;
    CRTComponent screen { processor };

    // Giving the screen its design bounds makes its children take the positions that
    // crt::layoutFor gives for that rectangle, which the geometry tests below expect.
    void SetUp() override { screen.setBounds (0, 0, 1470, 1125); }

    void insert (int card)
    {
        processor.setDSPSelection (card);
        processor.resetToDefaults (card);
        screen.updateHelpTexts();
    }

    void set (const char* parameterID, float value)
    {
        processor.getParameterState().getParameter (parameterID)->setValueNotifyingHost (value);
    }

    std::vector<CRTBarWidget*> bars() { return childrenOfType<CRTBarWidget> (screen); }
    std::vector<CRTSwitchWidget*> switches() { return childrenOfType<CRTSwitchWidget> (screen); }

    // The card pictures that are showing.
    std::vector<juce::Component*> visiblePictures()
    {
        std::vector<juce::Component*> visible;
        for (auto* child : screen.getChildren())
            if (child->isVisible() && dynamic_cast<CRTBarWidget*> (child) == nullptr && dynamic_cast<CRTSwitchWidget*> (child) == nullptr)
                visible.push_back (child);
        return visible;
    }
};

} // namespace

//==================================================================================================
// Layout and bar geometry.

TEST (CrtLayout, PlacesTheWidgetsCaptionsAndPicturesAtTheirDesignPositions)
{
    const auto layout = crt::layoutFor ({ 0, 0, 1470, 1125 });

    EXPECT_EQ (layout.bypassSwitch, Rect (20, 865, 100, 240));
    EXPECT_EQ (layout.modeSwitch, Rect (120, 865, 100, 240));
    EXPECT_EQ (layout.bars[0], Rect (277, 847, 346, 196));
    EXPECT_EQ (layout.bars[1], Rect (647, 847, 226, 196));
    EXPECT_EQ (layout.captions[0], Rect (290, 1025, 320, 80));
    EXPECT_EQ (layout.captions[1], Rect (660, 1025, 200, 80));

    for (size_t knob = 2; knob < 5; ++knob)
    {
        // Knobs 2 to 4 stand 180 apart from 890, at 890, 1070 and 1250. Each bar starts 3 left of
        // its caption and is 6 wider.
        const int x = 890 + 180 * (int) (knob - 2);
        EXPECT_EQ (layout.bars[knob], Rect (x - 3, 847, 166, 196));
        EXPECT_EQ (layout.captions[knob], Rect (x, 1025, 160, 80));
    }

    EXPECT_EQ (crt::visualiserCell, Rect (67, 61, 1331, 754));
}

struct BarCase
{
    const char* name;
    // Held as a function, so the geometry is computed when each test runs.
    std::function<BarGeometry()> geometry;
    BarGeometry expected;
};

class CrtBarGeometry : public ::testing::TestWithParam<BarCase> {};

TEST_P (CrtBarGeometry, PlacesTextFrameAndBarForTheValue)
{
    const auto geometry = GetParam().geometry();
    const auto& expected = GetParam().expected;
    EXPECT_EQ (geometry.textArea, expected.textArea);
    EXPECT_EQ (geometry.frame, expected.frame);
    EXPECT_EQ (geometry.bar, expected.bar);
}

// The bar areas that JUCE hands over at the design sizes: the widgets' bounds less 1 all round.
const Rect wheelArea (1, 1, 344, 194), knob1Area (1, 1, 224, 194), knob2Area (1, 1, 164, 194);

// Worked through for knob 1 from the middle: the full bar spans x 22 to 204, which is 182, so the
// middle is 113 and each half is 91. At 0.25 the bar covers half of the left half, 45 long from
// 113 - 45 = 68. Knobs 2 to 4 grow upward from a fixed bottom at 168: at 1 the bar is 82 tall from
// y 86, and at 0.5 it is 41 tall from y 127. Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P (
    Crt, CrtBarGeometry,
    ::testing::Values (
        BarCase { "the_wheel_at_0_draws_frame_and_text_and_no_bar", [] { return crt::wheelBar (wheelArea, 0.0f); }, { { 2, 6, 342, 128 }, { 12, 124, 322, 54 }, { 22, 134, 0, 34 } } },
        BarCase { "the_wheel_at_1_is_302_long", [] { return crt::wheelBar (wheelArea, 1.0f); }, { { 2, 6, 342, 128 }, { 12, 124, 322, 54 }, { 22, 134, 302, 34 } } },
        BarCase { "the_wheel_at_a_half_is_151_long", [] { return crt::wheelBar (wheelArea, 0.5f); }, { { 2, 6, 342, 128 }, { 12, 124, 322, 54 }, { 22, 134, 151, 34 } } },
        BarCase { "the_wheels_text_starts_at_6_whatever_its_y", [] { return crt::wheelBar (wheelArea.translated (0, 10), 1.0f); }, { { 2, 6, 342, 128 }, { 12, 124, 322, 54 }, { 22, 134, 302, 34 } } },
        BarCase { "knob_1_counts_its_y_in_one_pixel_lower_than_the_wheel", [] { return crt::knob1Bar (knob1Area, 1.0f, false); }, { { 2, 7, 222, 128 }, { 12, 125, 202, 53 }, { 22, 135, 182, 33 } } },
        BarCase { "knob_1_from_the_middle_at_a_half_is_empty_at_113", [] { return crt::knob1Bar (knob1Area, 0.5f, true); }, { { 2, 7, 222, 128 }, { 12, 125, 202, 53 }, { 113, 135, 0, 33 } } },
        BarCase { "knob_1_from_the_middle_at_0_fills_the_left_half", [] { return crt::knob1Bar (knob1Area, 0.0f, true); }, { { 2, 7, 222, 128 }, { 12, 125, 202, 53 }, { 22, 135, 91, 33 } } },
        BarCase { "knob_1_from_the_middle_at_a_quarter_ends_at_the_middle", [] { return crt::knob1Bar (knob1Area, 0.25f, true); }, { { 2, 7, 222, 128 }, { 12, 125, 202, 53 }, { 68, 135, 45, 33 } } },
        BarCase { "knob_1_from_the_middle_at_1_fills_the_right_half", [] { return crt::knob1Bar (knob1Area, 1.0f, true); }, { { 2, 7, 222, 128 }, { 12, 125, 202, 53 }, { 113, 135, 91, 33 } } },
        BarCase { "knobs_2_to_4_at_0_draw_frame_and_text_and_no_bar", [] { return crt::knob2Bar (knob2Area, 0.0f); }, { { 2, 17, 162, 64 }, { 62, 76, 42, 102 }, { 72, 168, 22, 0 } } },
        BarCase { "knobs_2_to_4_at_1_rise_82_from_a_fixed_bottom", [] { return crt::knob2Bar (knob2Area, 1.0f); }, { { 2, 17, 162, 64 }, { 62, 76, 42, 102 }, { 72, 86, 22, 82 } } },
        BarCase { "knobs_2_to_4_at_a_half_rise_41", [] { return crt::knob2Bar (knob2Area, 0.5f); }, { { 2, 17, 162, 64 }, { 62, 76, 42, 102 }, { 72, 127, 22, 41 } } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (CrtBarGeometry, AnAreaTooSmallForABarDrawsNoBar)
{
    // In an area of 10 x 10, each of the three kinds drops both the bar and its frame.
    for (const auto& geometry : { crt::wheelBar ({ 1, 1, 10, 10 }, 1.0f), crt::knob1Bar ({ 1, 1, 10, 10 }, 1.0f, true),
                                  crt::knob2Bar ({ 1, 1, 10, 10 }, 1.0f) })
    {
        EXPECT_TRUE (geometry.bar.isEmpty());
        EXPECT_TRUE (geometry.frame.isEmpty());
    }
}

TEST_F (ScreenFixture, JucesBarStylesHandTheGeometryTheWidgetsBoundsLessOne)
{
    insert (NOTCHES);
    auto bar = bars();
    ASSERT_EQ (bar.size(), 5u);

    set ("WHEEL", 1.0f);
    set ("KNOB2", 1.0f);
    // The widgets report the same rectangles that the free functions give for their bounds less 1,
    // as in the parameterised cases above.
    EXPECT_EQ (bar[0]->getGeometry().bar, Rect (22, 134, 302, 34));
    EXPECT_EQ (bar[2]->getGeometry().bar, Rect (72, 86, 22, 82));

    // The drawn pixels: the bars solid where the geometry puts them, only glow beside them.
    const auto wheel = snapshot (*bar[0]);
    // A dimmest alpha of 255 means every pixel of the bar is fully drawn. In the gap beside it,
    // brightest below 200 allows glow but no solid stroke.
    EXPECT_EQ (dimmest (wheel, { 22, 134, 302, 34 }), 255);
    EXPECT_LT (brightest (wheel, { 325, 140, 3, 20 }), 200) << "the gap between bar and frame";
    EXPECT_EQ (dimmest (wheel, { 12, 124, 322, 5 }), 255) << "the frame's top edge";

    const auto knob = snapshot (*bar[2]);
    EXPECT_EQ (dimmest (knob, { 72, 86, 22, 82 }), 255);
    EXPECT_LT (brightest (knob, { 75, 82, 16, 3 }), 200);

    set ("WHEEL", 0.0f);
    EXPECT_LT (brightest (snapshot (*bar[0]), { 30, 140, 280, 20 }), 200) << "no bar at 0";

    // Notches' knob 1 reaches below zero: its bar grows from the middle.
    set ("KNOB1", 0.5f);
    // Notches' knob 1 at 0.5 sits at the middle, so its bar is empty. At 0 it fills the left half,
    // 91 long from 22.
    EXPECT_TRUE (bar[1]->getGeometry().bar.isEmpty());
    set ("KNOB1", 0.0f);
    EXPECT_EQ (bar[1]->getGeometry().bar, Rect (22, 135, 91, 33));

    // Canyon's does not: its bar grows from the left.
    insert (CANYON);
    set ("KNOB1", 0.5f);
    // Canyon's knob 1 at 0.5 gives the same rectangle as Notches' knob 1 at 0: half of 182, grown
    // from the left edge.
    EXPECT_EQ (bar[1]->getGeometry().bar, Rect (22, 135, 91, 33));
}

namespace
{
struct EmptyBarCase
{
    const char* name;
    bool synced;
    const char* parameterID;
    float value;
    size_t bar; // wheel, knob 1, knob 2, knob 3, knob 4
};

// Lets gtest print a case by its name.
void PrintTo (const EmptyBarCase& c, std::ostream* os) { *os << c.name; }

struct EmptyBar : ScreenFixture, ::testing::WithParamInterface<EmptyBarCase> {};
} // namespace

// Inside its frame, a bar of no length leaves only the frame's faint glow, at the editor's scales
// as at full size.
TEST_P (EmptyBar, DrawsNoLineAndNoGlowInsideItsFrame)
{
    const auto c = GetParam();
    insert (NOTCHES);
    // SWITCH is set before the value, because the wheel case relies on sync mode.
    set ("SWITCH", c.synced ? 1.0f : 0.0f);
    set (c.parameterID, c.value);
    auto& widget = *bars()[c.bar];
    ASSERT_TRUE (widget.getGeometry().bar.isEmpty());

    // The frame is reduced by 5 so that the area checked stays clear of the frame's stroke and its
    // nearest glow.
    const auto inside = widget.getGeometry().frame.reduced (5).toFloat();

    for (const auto scale : { 0.25f, 0.4f, 0.667f, 1.0f })
    {
        const auto picture = widget.createComponentSnapshot (widget.getLocalBounds(), true, scale);
        // The device pixels wholly inside the frame's stroke.
        const auto left = (int) std::floor (inside.getX() * scale) + 1, top = (int) std::floor (inside.getY() * scale) + 1;
        const auto right = (int) std::ceil (inside.getRight() * scale) - 1, bottom = (int) std::ceil (inside.getBottom() * scale) - 1;
        EXPECT_LT (brightest (picture, { left, top, right - left, bottom - top }), 100) << "scale " << scale;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Values, EmptyBar,
    ::testing::Values (EmptyBarCase { "the_wheel_on_its_first_division", true, "WHEEL", 0.0f, 0 },
                       EmptyBarCase { "knob_1_from_the_middle_at_its_middle", false, "KNOB1", 0.5f, 1 },
                       EmptyBarCase { "the_notches_q_at_0", false, "KNOB2", 0.0f, 2 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==================================================================================================
// What the screen says for each card.

struct CardCase
{
    const char* name;
    int card;
    std::array<const char*, 5> captions;
    // Held in the order the widgets are indexed: the five bars, then the bypass and mode switches.
    std::array<const char*, 7> helpTexts; // wheel, knobs 1 to 4, BYPASS, SWITCH
    std::array<const char*, 5> valueTexts;
    const char* modeSwitchName;
};

class ScreenPerCard : public ScreenFixture, public ::testing::WithParamInterface<CardCase> {};

TEST_P (ScreenPerCard, ShowsTheCardsCaptionsHoverTextsValuesAndPictureOnly)
{
    const auto& param = GetParam();
    insert (param.card);

    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (screen.getCaptions()[i], param.captions[i]) << "caption " << i;

    auto bar = bars();
    auto sw = switches();
    ASSERT_EQ (bar.size(), 5u);
    ASSERT_EQ (sw.size(), 2u);

    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (bar[i]->getHelpText(), param.helpTexts[i]) << "bar " << i;
        EXPECT_EQ (bar[i]->getValueText(), param.valueTexts[i]) << "bar " << i;

        // Index 0 maps to WHEEL and indices 1 to 4 to KNOB1 to KNOB4. Each bar must double-click
        // back to the default of the card just inserted.
        auto* parameter = processor.getParameterState().getParameter (i == 0 ? "WHEEL" : "KNOB" + juce::String (i));
        EXPECT_TRUE (bar[i]->isDoubleClickReturnEnabled());
        EXPECT_DOUBLE_EQ (bar[i]->getDoubleClickReturnValue(), parameter->getDefaultValue()) << "the card's default";
    }

    EXPECT_EQ (sw[0]->getHelpText(), param.helpTexts[5]);
    EXPECT_EQ (sw[1]->getHelpText(), param.helpTexts[6]);

    // Both switches are off at every card's defaults but Canyon's mode switch.
    const bool modeOn = param.card == CANYON;
    // Without a card, the bypass switch shows "<-->" in place of its name.
    const juce::String bypassName = param.card == NONE ? "<-->" : "BYPASS";
    EXPECT_EQ (sw[0]->getCaption(), " " + bypassName + " ");
    EXPECT_EQ (sw[1]->getCaption(), modeOn ? "*" + juce::String (param.modeSwitchName) + "*"
                                           : " " + juce::String (param.modeSwitchName) + " ");

    const auto visible = visiblePictures();
    if (param.card == NONE)
    {
        EXPECT_TRUE (visible.empty());
    }
    else
    {
        ASSERT_EQ (visible.size(), 1u);
        // Indexed by card. Entry 0 is unused because NONE is handled in the other branch. Each
        // other entry is true only when the one visible picture has that card's type.
        const bool right[] { false,
                             dynamic_cast<NimbraVis*> (visible[0]) != nullptr,
                             dynamic_cast<SingularityVis*> (visible[0]) != nullptr,
                             dynamic_cast<FlangeVis*> (visible[0]) != nullptr,
                             dynamic_cast<CanyonVis*> (visible[0]) != nullptr,
                             dynamic_cast<MicroShiftVis*> (visible[0]) != nullptr };
        EXPECT_TRUE (right[param.card]);
        EXPECT_EQ (visible[0]->getBounds(), crt::visualiserCell);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Crt, ScreenPerCard,
    ::testing::Values (
        CardCase { "no_card", NONE, { "<-->", "<-->", "<-->", "<-->", "<-->" }, { "", "", "", "", "", "", "" }, { "0.00", "0.50", "0.50", "0.50", "0.50" }, "<-->" },
        CardCase { "notches", NOTCHES, { "SPEED", "FDBK", "Q", "GAIN", "MIX" }, { "Speed", "Feedback", "Resonance", "Gain", "Mix", "Bypass", "Sync" }, { "0.030Hz", "17%", "0.50", "0.0dB", "50%" }, "SYNC" },
        CardCase { "singularity", SINGULARITY, { "SPEED", "DEPTH", "SPAGH.", "SHIFT", "WET" }, { "Speed", "Depth", "Spaghettification", "Shift", "Wet", "Bypass", "Wet Only" }, { "0.004Hz", "100%", "100%", "0", "0.0dB" }, "WET ONLY" },
        CardCase { "vevar_ovezaz", DEATH_FLANGE, { "SPEED", "DEPTH", "DECAY", "GAIN", "MIX" }, { "Speed", "Depth", "Decay", "Gain", "Mix", "Bypass", "Sync" }, { "1.00Hz", "20%", "0.50s", "-3.0dB", "60%" }, "SYNC" },
        CardCase { "canyon", CANYON, { "SIZE", "PRE DLY", "FLOW", "GAIN", "MIX" }, { "Size", "Pre Dly", "Flow", "Gain", "Mix", "Bypass", "Gorge" }, { "100%", "30ms", "50%", "0.0dB", "40%" }, "GORGE" },
        CardCase { "zozad_oziro_dorod", MICRO_PITCH_SHIFT, { "MIX", "SHIFT", "HAAS", "DLY L", "DLY R" }, { "Mix", "Shift", "Haas", "Delay L", "Delay R", "Bypass", "XTalk" }, { "100%", "9cts", "100%", "10.8ms", "9.0ms" }, "XTALK" }),
    [] (const auto& info) { return std::string (info.param.name); });

// Nothing has called updateHelpTexts yet, so the captions are empty. The hints still show names:
// SPEED, FEEDBACK, the bypass parameter's own name and SYNC.
TEST_F (ScreenFixture, BeforeTheFirstRefreshCaptionsAreEmptyNoPictureShowsAndHintsAreTheParameterNames)
{
    for (const auto& caption : screen.getCaptions())
        EXPECT_TRUE (caption.isEmpty());

    EXPECT_TRUE (visiblePictures().empty());
    EXPECT_EQ (bars()[0]->getHelpText(), "SPEED");
    EXPECT_EQ (bars()[1]->getHelpText(), "FEEDBACK");
    EXPECT_EQ (switches()[0]->getHelpText(), processor.getParameterState().getParameter ("BYPASS")->getName (20));
    EXPECT_EQ (switches()[1]->getHelpText(), "SYNC");
}

TEST_F (ScreenFixture, InSyncModeTheWheelShowsItsTempoDivisionWithoutUnit)
{
    // Both cards use SWITCH as sync. With it on, the wheel's text is a tempo division and the mode
    // switch caption carries stars.
    for (int card : { NOTCHES, DEATH_FLANGE })
    {
        insert (card);
        set ("SWITCH", 1.0f);
        set ("WHEEL", 1.0f);
        EXPECT_EQ (bars()[0]->getValueText(), "1/16");
        set ("WHEEL", 12.0f / 13.0f);
        EXPECT_EQ (bars()[0]->getValueText(), "1/16 Trip.");
        EXPECT_EQ (switches()[1]->getCaption(), "*SYNC*");
    }

    insert (CANYON);
    set ("SWITCH", 1.0f);
    // The same SWITCH and WHEEL values on Canyon still show a percentage.
    EXPECT_EQ (bars()[0]->getValueText(), "100%") << "Canyon's switch is not a sync switch";
}

TEST_F (ScreenFixture, ASwitchTurnedOffDimsItsCaptionAndItsGlowAndTurnedOnRestoresThem)
{
    insert (NOTCHES);
    auto* bypass = switches()[0];
    // The switch is given the bypass switch's design size, so the glow column below lies inside
    // it.
    bypass->setBounds (0, 0, 100, 240);

    set ("BYPASS", 0.0f);
    EXPECT_EQ (bypass->getCaption(), " BYPASS ");
    const auto off = snapshot (*bypass);

    set ("BYPASS", 1.0f);
    EXPECT_TRUE (bypass->getToggleState());
    EXPECT_EQ (bypass->getCaption(), "*BYPASS*");
    const auto on = snapshot (*bypass);

    const auto all = Rect (0, 0, 100, 240);
    EXPECT_EQ (brightest (on, all), 255);
    // The caption and the whole switch dim together. The off picture's brightest pixel is full
    // alpha times dimmedOpacity, within 3.
    EXPECT_NEAR (brightest (off, all), 255 * CRTSwitchWidget::dimmedOpacity, 3);

    // The glow, away from the letters, dims with them.
    const auto glowArea = Rect (32, 0, 6, 240);
    EXPECT_GT (brightest (on, glowArea), 0);
    EXPECT_NEAR ((double) brightest (off, glowArea), brightest (on, glowArea) * CRTSwitchWidget::dimmedOpacity, 3.0);
}

TEST (CrtScanlines, TheGlowMadeForTheGlassIsTheMiddleOfTheWholeBlurredPicture)
{
    const auto scanlines = juce::ImageCache::getFromMemory (BinaryData::scanlines_png, BinaryData::scanlines_pngSize);
    const Rect glass (0, 0, 1470, 1125);
    const auto glow = ScanlineGlow::make (scanlines, glass);

    auto whole = scanlines.rescaled (2560, 2160, juce::Graphics::lowResamplingQuality);
    whole.multiplyAllAlphas (0.1f);
    crt::blurImage (whole, 2.0f);
    // Centring the 2560 x 2160 picture on the 1470 x 1125 glass gives (1470 - 2560) / 2 = -545 and
    // (1125 - 2160) / 2 = -517.5.
    const juce::Point<float> wholeTopLeft (-545.0f, -517.5f);

    ASSERT_TRUE (glow.image.isValid());
    const auto offset = (glow.topLeft - wholeTopLeft).roundToInt();
    // The glow's corner must lie a whole number of pixels from the whole picture's corner, so its
    // pixels line up with the picture's pixels without resampling.
    EXPECT_EQ ((glow.topLeft - wholeTopLeft).toInt().toFloat(), glow.topLeft - wholeTopLeft) << "whole pixels of the picture";

    // It covers the glass...
    EXPECT_TRUE (juce::Rectangle<float> (glow.topLeft.x, glow.topLeft.y, (float) glow.image.getWidth(), (float) glow.image.getHeight())
                     .contains (glass.toFloat()));
    EXPECT_LT (glow.image.getWidth() * glow.image.getHeight(), 2560 * 2160 / 2) << "and not much more";

    // ... with the pixels of the whole picture there.
    int differences = 0;
    // Samples every 7 rows and 5 columns, allows a difference of 1 in alpha, and does not count
    // samples within 20 pixels of any edge.
    for (int y = 0; y < glow.image.getHeight(); y += 7)
        for (int x = 20; x < glow.image.getWidth() - 20; x += 5)
            if (std::abs (glow.image.getPixelAt (x, y).getAlpha() - whole.getPixelAt (x + offset.x, y + offset.y).getAlpha()) > 1
                && y > 20 && y < glow.image.getHeight() - 20)
                ++differences;

    EXPECT_EQ (differences, 0);
    EXPECT_GT (brightest (glow.image, { 0, 0, 100, 100 }), 10) << "the lines are there";

    // Made once for a picture and a glass: the next screen takes the same image.
    EXPECT_TRUE (ScanlineGlow::make (scanlines, glass).image == glow.image);
    // A different glass gives a different image.
    EXPECT_FALSE (ScanlineGlow::make (scanlines, glass.withWidth (1400)).image == glow.image);
}

TEST_F (ScreenFixture, HoveringAMirrorSendsItsHoverTextAndNothingWithoutACard)
{
    // HintRecorder gathers the processor's action messages. waitFor counts every message received
    // since it started, which is why the second wait asks for 4.
    editor_testing::HintRecorder hints;
    processor.addActionListener (&hints);
    auto bar = bars();
    auto sw = switches();

    insert (CANYON);
    editor_testing::enter (*bar[0]);
    editor_testing::leave (*bar[0]);
    editor_testing::enter (*sw[1]);
    ASSERT_TRUE (hints.waitFor (3));
    // Entering a bar sends its hover text, leaving sends an empty string, and entering the mode
    // switch sends Canyon's name for it.
    EXPECT_EQ (hints.messages, juce::StringArray ({ "Size", "", "Gorge" }));

    insert (NONE);
    editor_testing::enter (*bar[4]);
    ASSERT_TRUE (hints.waitFor (4));
    // With no card, hovering sends an empty hint.
    EXPECT_EQ (hints.messages[3], "");
    processor.removeActionListener (&hints);
}

TEST (CrtSwitchCaption, StarsWhileOnSpacesWhileOffAndNoNameWithoutACard)
{
    // The first argument appears upper-cased, between stars when on and spaces when off. A second
    // argument of "NONE" gives "<-->" whatever the first argument is.
    EXPECT_EQ (CRTSwitchWidget::captionFor ("Bypass", "SYNC", true), "*BYPASS*");
    EXPECT_EQ (CRTSwitchWidget::captionFor ("Bypass", "SYNC", false), " BYPASS ");
    EXPECT_EQ (CRTSwitchWidget::captionFor ("BYPASS", "NONE", true), "*<-->*");
    EXPECT_EQ (CRTSwitchWidget::captionFor ("NONE", "NONE", false), " <--> ");
}

TEST_F (ScreenFixture, EveryBarAndSwitchIsAttachedToItsParameter)
{
    insert (NOTCHES);
    auto bar = bars();
    const char* ids[] { "WHEEL", "KNOB1", "KNOB2", "KNOB3", "KNOB4" };

    for (size_t i = 0; i < 5; ++i)
    {
        // Moving each slider to a quarter of its length through the widget must set its
        // parameter's normalised value to 0.25.
        bar[i]->setValue (bar[i]->proportionOfLengthToValue (0.25), juce::sendNotificationSync);
        EXPECT_NEAR (processor.getParameterState().getParameter (ids[i])->getValue(), 0.25f, 1e-6f) << ids[i];
    }

    switches()[1]->setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (processor.getParameterState().getParameter ("SWITCH")->getValue(), 1.0f);
}

//==================================================================================================
// In the editor: a card change reaches the screen at the next paint.

TEST (CrtInTheEditor, ACardChangeReachesCaptionsHintsAndPictureAtTheNextEditorPaint)
{
    PluginProcessor processor;
    PluginEditor editor (processor);
    auto screens = childrenOfType<CRTComponent> (editor);
    ASSERT_EQ (screens.size(), 1u);
    auto& screen = *screens[0];
    // The editor places the screen at (170, 117) at its design size. Its construction has already
    // shown the captions of the processor's starting card.
    EXPECT_EQ (screen.getBounds(), Rect (170, 117, 1470, 1125));
    EXPECT_EQ (screen.getCaptions()[0], "SPEED");

    processor.setDSPSelection (CANYON);
    processor.resetToDefaults (CANYON);
    // Changing the card on the processor alone does not refresh the screen.
    EXPECT_EQ (screen.getCaptions()[0], "SPEED") << "not before the paint";

    // A tiny snapshot at scale 0.1 is enough to make the editor paint, which carries the card
    // change to the screen.
    editor.createComponentSnapshot ({ 0, 0, 10, 10 }, true, 0.1f);
    EXPECT_EQ (screen.getCaptions()[0], "SIZE");
    EXPECT_EQ (childrenOfType<CRTBarWidget> (screen)[0]->getHelpText(), "Size");
    EXPECT_TRUE (childrenOfType<CanyonVis> (screen)[0]->isVisible());
    EXPECT_FALSE (childrenOfType<NimbraVis> (screen)[0]->isVisible());
}

//==================================================================================================
// Screenshots into the build folder, to be looked at: each card, sync mode and a value text too
// long for its bar, at design size and as the editor opens (scale 0.4).

TEST (CrtScreenshots, EachCardSyncModeAndALongValueText)
{
    PluginProcessor processor;
    PluginEditor editor (processor);
    const Rect screenArea (170, 117, 1470, 1125);
    // Sets a parameter by ID through the host-notifying path, as the fixture's set does.
    auto set = [&] (const char* id, float value) { processor.getParameterState().getParameter (id)->setValueNotifyingHost (value); };

    auto shoot = [&] (const juce::String& name)
    {
        // The first paint follows the card; the second shows the result.
        editor.createComponentSnapshot (editor.getLocalBounds(), true, 0.1f);
        const auto screen = editor.createComponentSnapshot (screenArea, true, 1.0f);
        // Part of the screen where the wheel's value text is drawn must have some alpha.
        EXPECT_GT (brightest (screen, { 300, 860, 300, 100 }), 0) << name << ": the wheel's text";
        saveScreenshot (screen, "crt-" + name);
        saveScreenshot (editor.createComponentSnapshot (editor.getLocalBounds(), true, 0.4f), "editor-" + name + "-scale-0.4");
    };

    // Steps through every card value from NONE to MICRO_PITCH_SHIFT as consecutive integers.
    for (int card = NONE; card <= MICRO_PITCH_SHIFT; ++card)
    {
        processor.setDSPSelection (card);
        processor.resetToDefaults (card);
        shoot ("card-" + juce::String (card));
    }

    processor.setDSPSelection (NOTCHES);
    processor.resetToDefaults (NOTCHES);
    set ("SWITCH", 1.0f);
    set ("BYPASS", 1.0f);
    // Sync on with the wheel part way along its range, and KNOB1 at 0, which on Notches fills the
    // left half of its bar.
    set ("WHEEL", 7.0f / 13.0f);
    set ("KNOB1", 0.0f);
    shoot ("notches-sync");

    // 12/13 shows "1/16 Trip." on the wheel, and KNOB3 goes to 0, to show a value text too long
    // for its bar.
    set ("WHEEL", 12.0f / 13.0f);
    set ("KNOB3", 0.0f);
    shoot ("notches-sync-long-value-text");
}

