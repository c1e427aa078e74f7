#include <gtest/gtest.h>

#include "BinaryData.h"
#include "container/frame/QBAudioProcessorEditor.h"
#include "source/PluginEditor.h"
#include "source/PluginProcessor.h"
#include "source/editor/EditorPreparation.h"
#include "source/editor/Pictures.h"
#include "source/editor/chooser/ChooserCards.h"
#include "source/editor/crt/CrtShadow.h"
#include "source/editor/panel/Filmstrip.h"
#include "source/editor/panel/PanelHoverTexts.h"
#include "source/parameters/WheelParameter.h"
#include "tests/support/EditorTesting.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/RecordedEdits.h"
#include "tests/support/TestProcessing.h"
#include "tests/support/UserFiles.h"
#include "tests/support/ScreenPixels.h" // last: Xlib's names

#include <limits>
#include <map>
#include <optional>
#include <set>

#include <unistd.h>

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
        bool stepped;
    };

    const Case cases[] {
        { NOTCHES, true, true },   { NOTCHES, false, false }, { DEATH_FLANGE, true, true },
        { SINGULARITY, true, false }, { CANYON, true, false }, { MICRO_PITCH_SHIFT, true, false },
    };

    // 30 pixels of the 625 for the whole range: 0.048, about two thirds of a step.
    const float dragged = 30.0f / 625.0f;

    for (const auto& c : cases)
    {
        processor.setDSPSelection (c.card);
        // The step is decided when the switch's state changes.
        parameter ("SWITCH").setValueNotifyingHost (c.switchOn ? 0.0f : 1.0f);
        parameter ("SWITCH").setValueNotifyingHost (c.switchOn ? 1.0f : 0.0f);
        parameter ("WHEEL").setValueNotifyingHost (0.0f);

        drag (slider (wheelChild), { 150.0f, 50.0f }, { 30.0f, 0.0f });
        EXPECT_NEAR (parameter ("WHEEL").getValue(), c.stepped ? 1.0f / 13.0f : dragged, 1.0e-5f)
            << "card " << c.card << " switch " << c.switchOn;
    }
}

namespace
{
struct HeardDivisionCase
{
    const char* name;
    float value;
    int division;
};

void PrintTo (const HeardDivisionCase& c, std::ostream* os) { *os << c.name; }

struct WheelInSync : Editor, ::testing::WithParamInterface<HeardDivisionCase>
{
    // Notches with its switch on, the wheel at `value` as the host or a preset left it; returns
    // the value as the parameter holds it.
    float enterSyncAt (float value)
    {
        processor.setDSPSelection (NOTCHES);
        parameter ("SWITCH").setValueNotifyingHost (0.0f);
        parameter ("WHEEL").setValueNotifyingHost (value);
        const auto held = parameter ("WHEEL").getValue();
        parameter ("SWITCH").setValueNotifyingHost (1.0f);
        snapshot (*editor);
        return held;
    }
};
} // namespace

TEST_P (WheelInSync, TheWheelShowsTheDivisionHeardAndLeavesTheValueAlone)
{
    const auto c = GetParam();
    const auto held = enterSyncAt (c.value);

    EXPECT_EQ (parameter ("WHEEL").getValue(), held);
    EXPECT_EQ (parameter ("WHEEL").getCurrentValueAsText(), WheelParameter::divisionNames[c.division]);

    // The picture of the division's own step.
    const auto wheelSheet = pictures::load (BinaryData::wheelGrid_png, BinaryData::wheelGrid_pngSize);
    const auto frame = filmstrip::frameFor ((float) c.division / 13.0f);
    const auto picture = snapshot (slider (wheelChild));
    EXPECT_TRUE (samePixels (picture, picture.getBounds(), wheelSheet, filmstrip::cellOf (frame, 317, 111).getPosition()))
        << "frame " << frame;
}

INSTANTIATE_TEST_SUITE_P (Values, WheelInSync,
                          ::testing::Values (HeardDivisionCase { "the_default_between_two_steps", 0.5f, 6 },
                                             HeardDivisionCase { "a_factory_value_in_the_upper_half_of_a_step", 0.5769230723381042f, 7 },
                                             HeardDivisionCase { "a_value_on_its_step", 7.0f / 13.0f, 7 },
                                             HeardDivisionCase { "zero", 0.0f, 0 },
                                             HeardDivisionCase { "just_below_the_top", 0.999f, 12 },
                                             HeardDivisionCase { "the_top", 1.0f, 13 }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (Editor, InSyncADoubleClickLandsOnTheDefaultAndTheMouseWheelMovesOneDivision)
{
    processor.setDSPSelection (NOTCHES);
    parameter ("SWITCH").setValueNotifyingHost (1.0f);
    parameter ("WHEEL").setValueNotifyingHost (0.9f);
    snapshot (*editor); // the double-click default follows the card and the mode at the next paint

    doubleClick (slider (wheelChild));
    EXPECT_EQ (parameter ("WHEEL").getValue(), 0.5f);
    EXPECT_EQ (parameter ("WHEEL").getCurrentValueAsText(), "1/4 Trip.");

    // From 6.5 steps a turn up selects division 7; each turn down then one division less.
    const std::pair<float, const char*> turns[] { { 0.1f, "1/4" }, { -0.1f, "1/4 Trip." }, { -0.1f, "1/4 Dot." } };

    for (const auto& [deltaY, expected] : turns)
    {
        juce::MouseWheelDetails turn {};
        turn.deltaY = deltaY;
        juce::Thread::sleep (2); // the slider ignores a second turn with the same time stamp
        slider (wheelChild).mouseWheelMove (mouseEvent (slider (wheelChild), { 150.0f, 50.0f }), turn);
        EXPECT_EQ (parameter ("WHEEL").getCurrentValueAsText(), expected) << deltaY;
    }
}

namespace
{
juce::String storedWheelValue (juce::AudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    auto* wheel = xml != nullptr ? xml->getChildByAttribute ("id", "WHEEL") : nullptr;
    return wheel != nullptr ? wheel->getStringAttribute ("value") : juce::String();
}
} // namespace

TEST (OpeningTheEditor, WritesNoParameterAndLeavesTheLoadedPresetUnmodified)
{
    testing_support::FreshUserFiles freshUserFiles;
    PluginProcessor processor;
    auto& presets = processor.getPresetManager();
    presets.loadFactoryPreset (presets.factory.getFactoryIndex ("$FACTORY/Synth groove.preset"));
    testing_support::pumpMessagesUntil ([] { return false; }, 50);

    // Notches with the wheel synced, between the steps of two divisions.
    auto& wheel = *processor.getParameterState().getParameter ("WHEEL");
    const auto wheelValue = wheel.getValue();
    const auto stored = storedWheelValue (processor);
    ASSERT_EQ (processor.getDSPSelection(), NOTCHES);
    ASSERT_NEAR (wheelValue * 13.0f, 7.5f, 1.0e-4f);

    testing_support::RecordedEdits host;
    processor.addListener (&host);

    {
        OpenedEditor editor (processor);
        auto& label = editor.as<QBAudioProcessorEditor>().getFrame().getHeader().getPresetPanel().getPresetLabel();

        for (const auto scale : { 0.25f, 0.4f, 0.667f })
        {
            editor->setSize ((int) (1800 * scale), (int) (1990 * scale));
            snapshot (*editor.get());
            testing_support::pumpMessagesUntil ([] { return false; }, 50);
        }

        EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return ! label.isUpdatePending(); }, 2000));
        EXPECT_EQ (label.getText(), "Synth groove");
    }

    processor.removeListener (&host);
    EXPECT_TRUE (host.changes.empty()) << host.changes.size() << " changes, the first of parameter " << host.changes[0];
    EXPECT_TRUE (host.gestures.empty());
    EXPECT_EQ (wheel.getValue(), wheelValue);
    EXPECT_EQ (storedWheelValue (processor), stored);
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

// A window opened again at the same scale finds its screen's glows rendered: none is blurred anew.
TEST (EditorPreparation, AnEditorOpenedAgainRendersNoGlowAnew)
{
    PluginProcessor processor;
    const juce::SharedResourcePointer<crt::ShadowStore> shadows;
    const auto openAndPaint = [&]
    {
        OpenedEditor editor (processor);
        editor->createComponentSnapshot (editor->getLocalBounds());
    };

    const auto renderedBefore = shadows->getRenderCount();
    openAndPaint();
    const auto renderedAtFirst = shadows->getRenderCount();
    EXPECT_GT (renderedAtFirst, renderedBefore);

    openAndPaint();
    EXPECT_EQ (shadows->getRenderCount(), renderedAtFirst);
}

namespace
{
// Opens the processor's editor in a window on the desktop and returns how many times the message
// thread woke in the quietest second, looked for over up to ten seconds until one falls below
// `enough`: after the first paints and the pictures' preparation (longer on a busy machine), and a
// second for the polls to find nothing more to do.
int fewestWakeUpsInASecondOfAnOpenWindow (PluginProcessor& processor, int enough)
{
    OpenedEditor editor (processor);
    editor->addToDesktop (0);
    editor->setVisible (true);

    testing_support::runSleepingMessageLoop (1500);
    int fewest = std::numeric_limits<int>::max();

    for (int second = 0; second < 10 && fewest >= enough; ++second)
        fewest = std::min (fewest, testing_support::runSleepingMessageLoop (1000));

    return fewest;
}
} // namespace

// An editor window in which nothing moves lets the message thread sleep: no tick at the display's
// refresh rate (100 a second under Xvfb), and the polls that look for work from other threads slow
// down when they find none. Cards whose pictures only follow parameters rest as well.
TEST (EditorAtRest, AStillWindowWakesTheMessageThreadFewerThanFortyTimesASecond)
{
    for (const int card : { NONE, MICRO_PITCH_SHIFT })
    {
        SCOPED_TRACE (card);
        PluginProcessor processor;
        processor.setDSPSelection (card);
        EXPECT_LT (fewestWakeUpsInASecondOfAnOpenWindow (processor, 40), 40) << "wake-ups in the quietest second";
    }
}

// A resting window's next tick is a quarter of a second away: what it paints goes to the display
// with the paint, not with that tick. Read back through a connection of the test's own while the
// message loop stands still after the paint.
TEST (EditorAtRest, APaintedPictureReachesTheDisplayWithoutAnotherTick)
{
    struct Swatch : juce::Component
    {
        juce::Colour colour { 0xff204060 };
        int paints = 0;

        Swatch() { setOpaque (true); }
        void paint (juce::Graphics& g) override { g.fillAll (colour); ++paints; }
    } swatch;

    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);

    swatch.setSize (200, 100);
    swatch.addToDesktop (0);
    swatch.setVisible (true);
    const auto window = (::Window) swatch.getPeer()->getNativeHandle();
    const auto shown = [&] { return testing_support::pixelAt (display, window, 100, 50); };

    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return shown() == 0x204060; }, 5000));
    testing_support::runSleepingMessageLoop (1000);

    swatch.colour = juce::Colour (0xff806040);
    const auto paintsBefore = swatch.paints;
    swatch.repaint();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return swatch.paints > paintsBefore; }, 5000));

    unsigned long pixel = 0;

    for (int look = 0; look < 100 && (pixel = shown()) != 0x806040; ++look)
        juce::Thread::sleep (10);

    EXPECT_EQ (pixel, 0x806040u) << "the picture painted last is not on the display";
    XCloseDisplay (display);
}

namespace
{
// An opaque window painted plain.
struct PlainWindow : juce::Component
{
    int paints = 0;

    explicit PlainWindow (juce::Rectangle<int> area)
    {
        setOpaque (true);
        setBounds (area);
        addToDesktop (0);
        setVisible (true);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgreen); ++paints; }
};

std::unique_ptr<PlainWindow> openAndPaint (juce::Rectangle<int> area)
{
    auto window = std::make_unique<PlainWindow> (area);
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return window->paints > 0; }, 5000));
    return window;
}

// A shared memory segment's size and the bytes of it in memory.
struct Segment
{
    juce::int64 size = 0, resident = 0;
};

// The shared memory segments this process made, by id (the columns of /proc/sysvipc/shm: key,
// shmid, perms, size, cpid, lpid, nattch, uid, gid, cuid, cgid, atime, dtime, ctime, rss, ...).
std::map<juce::String, Segment> ownSegments()
{
    std::map<juce::String, Segment> segments;

    for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/sysvipc/shm").loadFileAsString()))
    {
        auto fields = juce::StringArray::fromTokens (line, false);
        fields.removeEmptyStrings();

        if (fields.size() > 14 && fields[4].getIntValue() == (int) getpid())
            segments[fields[1]] = { fields[3].getLargeIntValue(), fields[14].getLargeIntValue() };
    }

    return segments;
}

std::set<juce::String> idsOf (const std::map<juce::String, Segment>& segments)
{
    std::set<juce::String> ids;

    for (const auto& [id, segment] : segments)
        ids.insert (id);

    return ids;
}

// The segments made since `before`.
std::map<juce::String, Segment> segmentsSince (const std::map<juce::String, Segment>& before)
{
    auto now = ownSegments();

    for (const auto& [id, segment] : before)
        now.erase (id);

    return now;
}
} // namespace

// A window's back buffer is shared memory with the X server, handed over page by page on first
// touch on both sides: a window opened again after another of its size closed paints into that
// one's buffer. A much smaller window (a menu) makes its own and leaves the large one be.
TEST (WindowBuffers, AWindowOpenedAfterAnotherOfItsSizeClosedPaintsIntoItsBuffer)
{
    const auto before = idsOf (ownSegments());
    auto first = openAndPaint ({ 40, 40, 600, 400 });
    const auto withFirst = idsOf (ownSegments());

    if (withFirst.size() <= before.size())
        GTEST_SKIP() << "the display paints windows without shared memory";

    first.reset();
    auto second = openAndPaint ({ 60, 60, 600, 400 });
    EXPECT_EQ (idsOf (ownSegments()), withFirst) << "the second window made a buffer of its own";

    second.reset();
    auto menu = openAndPaint ({ 80, 80, 160, 120 });
    EXPECT_EQ (ownSegments().size(), withFirst.size() + 1) << "the small window took the large buffer";
}

// The editor's preparation makes the window's buffer ahead for the stored scale: by the time the
// window opens, every page of it is in place, and the window paints into it. One that no window
// asked for goes with the preparation (the last processor).
TEST (WindowBuffers, AWindowOfTheSizePreparedPaintsIntoTheBufferMadeAheadWithItsPagesInPlace)
{
    if (const auto before = ownSegments(); openAndPaint ({ 40, 40, 120, 80 }) != nullptr && segmentsSince (before).empty())
        GTEST_SKIP() << "the display paints windows without shared memory";

    // Waits for one new segment with all of its pages in place.
    const auto madeAhead = [] (const std::map<juce::String, Segment>& before)
    {
        std::map<juce::String, Segment> made;
        testing_support::pumpMessagesUntil ([&]
        {
            made = segmentsSince (before);
            return made.size() == 1 && made.begin()->second.resident >= made.begin()->second.size;
        }, 20000);

        return made;
    };

    const auto windowAt = [] (double sizeRatio)
    {
        return QBAudioProcessorEditor::windowSizeFor ({ PluginEditor::designWidth, QBAudioProcessorEditor::frameHeightFor (PluginEditor::designHeight) },
                                                      sizeRatio);
    };

    auto preparation = std::make_optional<juce::SharedResourcePointer<EditorPreparation>>();

    const auto before = ownSegments();
    (*preparation)->prepareScale (0.35, true);
    const auto made = madeAhead (before);
    ASSERT_EQ (made.size(), 1u) << "no buffer made";
    EXPECT_EQ (made.begin()->second.resident, made.begin()->second.size) << "its pages are not all in place";

    const auto size = windowAt (0.35);
    auto window = openAndPaint ({ 50, 50, size.x, size.y });
    EXPECT_EQ (idsOf (segmentsSince (before)), idsOf (made)) << "the window made a buffer of its own";
    window.reset();

    const auto beforeUnasked = ownSegments();
    (*preparation)->prepareScale (0.5, true);
    const auto unasked = madeAhead (beforeUnasked);
    ASSERT_EQ (unasked.size(), 1u) << "no buffer made";

    preparation.reset();
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return ownSegments().count (unasked.begin()->first) == 0; }, 5000))
        << "the buffer no window asked for outlived the preparation";
}

// Notches at wheel 0 shows a new cell every third or fourth frame: the clock sleeps through the
// frames between (25 a second would wake the message thread 25 times for the clock alone).
TEST (EditorAtRest, NotchesAtWheelZeroWakesOnlyAroundTheFramesThatChangeItsPicture)
{
    PluginProcessor processor;
    processor.setDSPSelection (NOTCHES);
    processor.resetToDefaults (NOTCHES);
    processor.getParameterState().getParameter ("WHEEL")->setValueNotifyingHost (0.0f);
    EXPECT_LT (fewestWakeUpsInASecondOfAnOpenWindow (processor, 25), 25) << "wake-ups in the quietest second";
}
