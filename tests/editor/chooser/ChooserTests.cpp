/*
 * Checks the card chooser overlay of the plugin editor against a real processor. Each test opens
 * the overlay through the editor's eject button, works it only through its arrows, its combo box
 * and its close and insert buttons, and then reads the processor's card and parameters. Browsing
 * and closing must leave the processor unchanged, while insert sets the card and its defaults and
 * closes the overlay. Further tests check the static card table, the colours, the pictures and the
 * layout of the description text at the editor's scales.
 */
#include <gtest/gtest.h>

#include "source/PluginEditor.h"
#include "source/PluginProcessor.h"
#include "source/editor/chooser/ChooserCards.h"
#include "source/parameters/CardRows.h"
#include "tests/support/EditorTesting.h"
#include "tests/support/GlyphRecorder.h"

#include <map>

// The card chooser: opening on the current card, browsing, closing and inserting.

namespace
{
using namespace editor_testing;

// The seven parameters in a fixed order. parameterValues returns their values in this order, and
// BrowsingAndClosingChangeNothing pairs its values array with it by index, so two results compare
// parameter by parameter.
const char* const parameterIDs[] { "BYPASS", "SWITCH", "WHEEL", "KNOB1", "KNOB2", "KNOB3", "KNOB4" };

// Each test gets a fresh processor and an editor built on it. The overlay, its combo box and its
// buttons are looked up by child index on every call, so the accessors always see the editor's
// current children.
struct Chooser : ::testing::Test
{
    PluginProcessor processor;
    PluginEditor editor { processor };

    juce::Component& overlay()        { return child (editor, overlayChild); }
    juce::ComboBox& cardBox()         { return child<juce::ComboBox> (overlay(), cardBoxChild); }
    juce::Button& chooserButton (ChooserChild index) { return child<juce::Button> (overlay(), index); }

    // Clicks as the user does; the click arrives through the message loop.
    void click (juce::Button& button)
    {
        button.triggerClick();
        // The predicate never becomes true, so the pump always runs its full limit of 30. This
        // gives the click, which is delivered asynchronously, time to arrive before the test reads
        // any state.
        testing_support::pumpMessagesUntil ([] { return false; }, 30);
    }

    void open()
    {
        // Opening goes through the editor's eject button. The ASSERT only returns from open
        // itself, but its failure is still recorded for the test.
        click (child<juce::Button> (editor, ejectChild));
        ASSERT_TRUE (overlay().isVisible());
    }

    juce::String shownCard()          { return cardBox().getText(); }

    std::vector<float> parameterValues()
    {
        std::vector<float> values;
        for (const auto* id : parameterIDs)
            values.push_back (processor.getParameterState().getParameter (id)->getValue());
        return values;
    }
};
} // namespace

TEST_F (Chooser, OpensOnTheInsertedCardAndHidesTheScreen)
{
    processor.setDSPSelection (DEATH_FLANGE);
    open();
    snapshot (editor);

    EXPECT_EQ (shownCard(), "Vevar Ovezaz");
    EXPECT_FALSE (child (editor, crtChild).isVisible());
}

TEST_F (Chooser, TheArrowsBrowseAndWrapAround)
{
    struct Case
    {
        const char* name;
        int inserted;
        ChooserChild arrow;
        const char* shown;
    };

    // Each case opens on its inserted card and ends by closing, so browsing in one case does not
    // carry into the next. NOTCHES is the first card and MICRO_PITCH_SHIFT the last, so stepping
    // past either end wraps around. From NONE, the right arrow lands on the first card and the
    // left arrow on the last.
    const Case cases[] {
        { "left from Vevar Ovezaz", DEATH_FLANGE, prevChild, "Singularity" },
        { "right from Vevar Ovezaz", DEATH_FLANGE, nextChild, "Canyon" },
        { "left from the first card wraps", NOTCHES, prevChild, "Zozad Oziro Dorod" },
        { "right from the last card wraps", MICRO_PITCH_SHIFT, nextChild, "Notches" },
        { "right from nothing selects the first", NONE, nextChild, "Notches" },
        { "left from nothing selects the last", NONE, prevChild, "Zozad Oziro Dorod" },
    };

    for (const auto& c : cases)
    {
        processor.setDSPSelection (c.inserted);
        open();
        click (chooserButton (c.arrow));
        EXPECT_EQ (shownCard(), c.shown) << c.name;
        // Browsing moves only the combo box; the processor keeps the card that was inserted.
        EXPECT_EQ (processor.getDSPSelection(), c.inserted) << c.name;
        click (chooserButton (closeChild));
    }
}

TEST_F (Chooser, BrowsingAndClosingChangeNothing)
{
    processor.setDSPSelection (CANYON);
    // One value per entry of parameterIDs, in the same order. They are only recorded before the
    // steps and compared after them.
    const float values[] { 1.0f, 0.0f, 0.31f, 0.72f, 0.13f, 0.94f, 0.45f };
    for (int i = 0; i < 7; ++i)
        processor.getParameterState().getParameter (parameterIDs[i])->setValueNotifyingHost (values[i]);
    const auto before = parameterValues();

    open();
    click (chooserButton (prevChild));
    click (chooserButton (prevChild));
    click (chooserButton (nextChild));
    // Picking a card straight from the list, with a synchronous notification, must also leave the
    // processor alone when the chooser is then closed rather than inserted.
    cardBox().setSelectedId (chooserItemIdFor (NOTCHES), juce::sendNotificationSync);
    click (chooserButton (closeChild));
    snapshot (editor);

    EXPECT_FALSE (overlay().isVisible());
    EXPECT_TRUE (child (editor, crtChild).isVisible());
    EXPECT_EQ (processor.getDSPSelection(), CANYON);
    EXPECT_EQ (parameterValues(), before);
}

TEST_F (Chooser, InsertingACardSetsItAndItsDefaultsAndCloses)
{
    for (const auto& card : chooserCards())
    {
        // Start from another card with values away from every default.
        processor.setDSPSelection (card.card == NOTCHES ? CANYON : NOTCHES);
        for (const auto* id : parameterIDs)
            processor.getParameterState().getParameter (id)->setValueNotifyingHost (0.99f);

        open();
        cardBox().setSelectedId (chooserItemIdFor (card.card), juce::sendNotificationSync);
        click (chooserButton (insertChild));

        EXPECT_EQ (processor.getDSPSelection(), card.card) << card.name;
        EXPECT_FALSE (overlay().isVisible()) << card.name;

        // The switch's default is the card's own (on for Canyon); the others report theirs.
        const auto switchDefault = switchDefaultFor (card.card);

        for (const auto* id : parameterIDs)
        {
            const auto* parameter = processor.getParameterState().getParameter (id);
            // SWITCH is checked against switchDefaultFor. Every other parameter must be back at
            // its own reported default, within 1e-6.
            const auto expected = juce::String (id) == "SWITCH" ? switchDefault : parameter->getDefaultValue();
            EXPECT_NEAR (parameter->getValue(), expected, 1.0e-6f) << card.name << " " << id;
        }
    }
}

TEST_F (Chooser, InsertingTheCardAlreadyInsertedResetsItsValues)
{
    // The combo box opens on SINGULARITY, so insert is pressed on the card already in the slot. It
    // must still reset KNOB2 from 0.01 to its default.
    processor.setDSPSelection (SINGULARITY);
    auto* knob = processor.getParameterState().getParameter ("KNOB2");
    knob->setValueNotifyingHost (0.01f);

    open();
    click (chooserButton (insertChild));

    EXPECT_EQ (processor.getDSPSelection(), SINGULARITY);
    EXPECT_NEAR (knob->getValue(), knob->getDefaultValue(), 1.0e-6f);
}

TEST_F (Chooser, WithNoCardItOpensOnNothingAndItsButtonKeepsTheSlotEmpty)
{
    processor.setDSPSelection (NONE);
    processor.getParameterState().getParameter ("KNOB1")->setValueNotifyingHost (0.77f);
    const auto before = parameterValues();

    open();
    // An id of 0 is a JUCE ComboBox's "nothing selected", so the box shows empty text and reports
    // "None" as its nothing-selected text.
    EXPECT_EQ (cardBox().getSelectedId(), 0);
    EXPECT_EQ (shownCard(), "");
    EXPECT_EQ (cardBox().getTextWhenNothingSelected(), "None");

    // With nothing selected, insert keeps NONE, leaves KNOB1's 0.77 and every other value as
    // before, and still closes the overlay.
    click (chooserButton (insertChild));
    EXPECT_EQ (processor.getDSPSelection(), NONE);
    EXPECT_EQ (parameterValues(), before);
    EXPECT_FALSE (overlay().isVisible());
}

TEST_F (Chooser, ItsColoursReachItsChildren)
{
    const juce::Colour cream (0xfffaf3e3);
    auto& insert = chooserButton (insertChild);
    // Child 0 of the combo box is taken as its text label. It must report the same cream as the
    // box itself.
    auto* listText = dynamic_cast<juce::Label*> (cardBox().getChildComponent (0));
    ASSERT_NE (listText, nullptr);

    EXPECT_EQ (insert.findColour (juce::TextButton::buttonColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (insert.findColour (juce::TextButton::textColourOffId), juce::Colours::transparentBlack);
    EXPECT_EQ (cardBox().findColour (juce::ComboBox::textColourId), cream);
    EXPECT_EQ (listText->findColour (juce::Label::textColourId), cream);
    EXPECT_EQ (cardBox().findColour (juce::ComboBox::outlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (overlay().findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0x802b2b2b));
}

TEST_F (Chooser, ShowsEachCardsOwnPictureAndColour)
{
    const juce::Colour shade (0xe62e2d2d);

    for (const auto& card : chooserCards())
    {
        processor.setDSPSelection (card.card);
        open();
        // A further pump after opening, before the snapshot is taken.
        testing_support::pumpMessagesUntil ([] { return false; }, 30);
        const auto shown = snapshot (overlay());

        // The picture, stretched into its place, matches this card's own picture.
        const auto picture = chooserPictureFor (card.card);
        // The picture is sampled on a coarse grid, every 97 rows and 101 columns, and not pixel by
        // pixel. It sits at (307, 354) in the overlay, and y is clamped to the picture's last row
        // when the picture is shorter than the grid. Only red and green are compared, with a
        // tolerance of 24, and up to 4 differing samples are allowed for the stretching.
        int differing = 0;
        for (int y = 50; y < 900; y += 97)
            for (int x = 50; x < 1150; x += 101)
            {
                const auto expected = picture.getPixelAt (x, juce::jmin (y, picture.getHeight() - 1));
                const auto actual = shown.getPixelAt (307 + x, 354 + y);
                if (std::abs (expected.getRed() - actual.getRed()) > 24 || std::abs (expected.getGreen() - actual.getGreen()) > 24)
                    ++differing;
            }
        EXPECT_LE (differing, 4) << card.name;

        // The insert button's face is the card colour at half opacity over the shade.
        const auto face = shown.getPixelAt (620, 1560);
        // overlaidWith blends the card colour, whose alpha the table test fixes at 0x80, over the
        // shade. Each channel may differ by 4 for rounding.
        const auto expectedFace = shade.overlaidWith (chooserCardColour (card));
        EXPECT_NEAR (face.getRed(), expectedFace.getRed(), 4) << card.name;
        EXPECT_NEAR (face.getGreen(), expectedFace.getGreen(), 4) << card.name;
        EXPECT_NEAR (face.getBlue(), expectedFace.getBlue(), 4) << card.name;

        click (chooserButton (closeChild));
    }
}

TEST (ChooserCardTable, ListsEachCardUnderItsOwnIdInCardOrder)
{
    int index = 0;

    for (const auto& card : chooserCards())
    {
        // Cards are numbered from 1 in table order, and each list item id is the card plus one.
        // This keeps every card off id 0, which the combo box uses for nothing selected.
        EXPECT_EQ (card.card, index + 1);
        EXPECT_EQ (chooserItemIdFor (card.card), card.card + 1);
        EXPECT_EQ (chooserCardFor (card.card), &card);
        EXPECT_TRUE (chooserPictureFor (card.card).isValid()) << card.name;
        EXPECT_EQ (chooserCardColour (card).getAlpha(), 0x80) << card.name;
        ++index;
    }

    // Lookups outside the table, NONE and 6, give no entry and an invalid picture.
    EXPECT_EQ (chooserCardFor (NONE), nullptr);
    EXPECT_EQ (chooserCardFor (6), nullptr);
    EXPECT_FALSE (chooserPictureFor (NONE).isValid());
}

// Each line of a card's description stands whole on its own baseline, a font height (45) below the
// one before, within the description's width (307 to 1495), at each of the editor's scales.
TEST_F (Chooser, EachDescriptionLineFitsItsWidthWithoutBreaking)
{
    open();

    for (const auto& card : chooserCards())
    {
        cardBox().setSelectedId (chooserItemIdFor (card.card), juce::sendNotificationSync);
        // fromLines splits the description at its line breaks. Each resulting line must be drawn
        // on its own baseline.
        const auto expectedLines = juce::StringArray::fromLines (card.description);

        for (const auto scale : { 0.25f, 0.4f, 0.667f })
        {
            SCOPED_TRACE (juce::String (card.name) + " at " + juce::String (scale));
            // The canvas is the overlay's 1800 x 1830 area at the given scale, and the transform
            // lets the overlay paint in design units. The expected baselines and bounds are the
            // same at every scale, so they are compared in design units.
            juce::Image canvas (juce::Image::ARGB, (int) (1800 * scale), (int) (1830 * scale), true);
            testing_support::GlyphRecorder recorder (canvas);
            {
                juce::Graphics g (recorder);
                g.addTransform (juce::AffineTransform::scale (scale));
                overlay().paint (g);
            }

            // The description's glyphs, below the picture, line by line.
            std::map<float, std::vector<testing_support::DrawnGlyph>> lines;

            for (const auto& glyph : recorder.glyphs)
                if (glyph.origin.y > 1308.0f)
                    lines[glyph.origin.y].push_back (glyph);

            ASSERT_EQ ((int) lines.size(), expectedLines.size());
            int index = 0;

            for (const auto& [baseline, glyphs] : lines)
            {
                const auto& expected = expectedLines[index];
                EXPECT_EQ (baseline, 1392.0f + 45.0f * (float) index) << expected;
                // Spaces draw no glyph, so the expected count is the line's characters less its
                // spaces.
                EXPECT_EQ ((int) glyphs.size(), expected.removeCharacters (" ").length()) << expected;

                juce::Rectangle<float> ink;
                for (const auto& glyph : glyphs)
                    ink = ink.isEmpty() ? glyph.inkBounds() : ink.getUnion (glyph.inkBounds());

                EXPECT_GE (ink.getX(), 307.0f) << expected;
                EXPECT_LE (ink.getRight(), 1495.0f) << expected;
                ++index;
            }
        }
    }
}
