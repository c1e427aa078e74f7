#include "source/PluginEditor.h"

#include "BinaryData.h"
#include "source/PluginProcessor.h"
#include "source/editor/Pictures.h"
#include "source/editor/panel/PanelHoverTexts.h"
#include "source/parameters/TempoDivisions.h"

namespace
{
// Design units.
const juce::Rectangle<int> screenArea { 170, 117, 1470, 1125 };
const juce::Rectangle<int> wheelArea { 450, 1403, 317, 111 };
const juce::Rectangle<int> knobAreas[] { { 881, 1388, 102, 105 },
                                         { 1070, 1388, 102, 105 },
                                         { 1261, 1388, 102, 105 },
                                         { 1449, 1388, 102, 105 } };
const juce::Rectangle<int> switch1Area { 175, 1399, 86, 122 };
const juce::Rectangle<int> switch2Area { 270, 1398, 86, 122 };
const juce::Rectangle<int> ejectArea { 558, 1557, 723, 148 };
const juce::Rectangle<int> slotArea { 558, 1557, 618, 148 };
const juce::Rectangle<int> leverArea { 1181, 1586, 105, 76 };

// The wheel's value on the grid of tempo divisions, keeping the division that it selects now.
float divisionGridValue (float value)
{
    return (float) divisionIndexFor (value) / (float) (numTempoDivisions - 1);
}

// A stored parameter value is a rounding error away from the step it was set to.
constexpr float gridTolerance = 1.0e-6f;
} // namespace

PluginEditor::PluginEditor (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      background (pictures::load (BinaryData::Nimbra_BG_png, BinaryData::Nimbra_BG_pngSize)),
      notchesInsert (pictures::loadPrivate (BinaryData::notches_png, BinaryData::notches_pngSize)),
      vevarOvezazInsert (pictures::loadPrivate (BinaryData::Death_flange_insert_png, BinaryData::Death_flange_insert_pngSize)),
      singularityInsert (pictures::loadPrivate (BinaryData::Singularity_insert_png, BinaryData::Singularity_insert_pngSize)),
      canyonInsert (pictures::loadPrivate (BinaryData::Canyon_insert_png, BinaryData::Canyon_insert_pngSize)),
      microPitchShiftInsert (pictures::loadPrivate (BinaryData::Micro_Pitch_shift_insert_png, BinaryData::Micro_Pitch_shift_insert_pngSize)),
      insertMask (pictures::loadPrivate (BinaryData::Maskinsert_png, BinaryData::Maskinsert_pngSize)),
      knob1 (p.getParameterState(), "KNOB1", p),
      knob2 (p.getParameterState(), "KNOB2", p),
      knob3 (p.getParameterState(), "KNOB3", p),
      knob4 (p.getParameterState(), "KNOB4", p),
      wheel (p.getParameterState(), "WHEEL", p),
      switch1 (p.getParameterState(), p),
      switch2 (p.getParameterState(), p),
      eject (p),
      crt (p),
      overlay (p),
      ejectImage (pictures::loadPrivate (BinaryData::Switch_eject_png, BinaryData::Switch_eject_pngSize)),
      ejectMask (pictures::loadPrivate (BinaryData::Switch_eject_mask_png, BinaryData::Switch_eject_mask_pngSize))
{
    for (auto* child : std::initializer_list<juce::Component*> { &crt, &wheel, &knob1, &knob2, &knob3, &knob4,
                                                                 &switch1, &switch2, &eject })
        addAndMakeVisible (child);

    addChildComponent (overlay);

    eject.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    eject.onClick = [this] { overlay.setVisible (true); };

    // JUCE calls this for every change of the button's state, a toggle from the host included.
    switch2.onStateChange = [this]
    {
        updateVisibility();
        crt.repaint();
    };

    updateHelpTexts();
    updateVisibility();

    setSize (designWidth, designHeight);
    resized();
}

PluginEditor::~PluginEditor() = default;

//==============================================================================
const juce::Image& PluginEditor::insertPictureFor (int card) const noexcept
{
    static const juce::Image noPicture;

    switch (card)
    {
        case NOTCHES:           return notchesInsert;
        case SINGULARITY:       return singularityInsert;
        case DEATH_FLANGE:      return vevarOvezazInsert;
        case CANYON:            return canyonInsert;
        case MICRO_PITCH_SHIFT: return microPitchShiftInsert;
        default:                return noPicture;
    }
}

void PluginEditor::paint (juce::Graphics& g)
{
    // The picture is 7 units taller than the design height; centred, it overhangs evenly. It is
    // kept at the window's resolution: the card pictures repaint through it 25 times a second.
    background.draw (g, background.getBounds().withCentre (getLocalBounds().toFloat().getCentre()));

    if (! overlay.isVisible())
    {
        const int card = processor.getDSPSelection();
        pictures::drawThroughMask (g, insertPictureFor (card), insertMask, slotArea.getPosition(), slotArea);

        if (card != NONE)
            pictures::drawThroughMask (g, ejectImage, ejectMask, leverArea.getPosition(), leverArea);
    }

    // A card change made anywhere (the chooser, a preset, the host) reaches the panel this way,
    // and the screen comes back once the chooser has closed.
    updateHelpTexts();
    resized();
}

void PluginEditor::resized()
{
    overlay.setBounds (getLocalBounds());
    crt.setBounds (screenArea);
    crt.setVisible (! overlay.isVisible());
    wheel.setBounds (wheelArea);
    knob1.setBounds (knobAreas[0]);
    knob2.setBounds (knobAreas[1]);
    knob3.setBounds (knobAreas[2]);
    knob4.setBounds (knobAreas[3]);
    switch1.setBounds (switch1Area);
    switch2.setBounds (switch2Area);
    eject.setBounds (ejectArea);
}

//==============================================================================
void PluginEditor::updateHelpTexts()
{
    auto& state = processor.getParameterState();
    const std::pair<juce::Slider*, const char*> sliders[] { { &wheel, "WHEEL" }, { &knob1, "KNOB1" }, { &knob2, "KNOB2" },
                                                             { &knob3, "KNOB3" }, { &knob4, "KNOB4" } };

    // A double-click, or an alt-click, returns a control to the inserted card's default.
    for (const auto& [slider, parameterID] : sliders)
        slider->setDoubleClickReturnValue (true, state.getParameter (parameterID)->getDefaultValue(),
                                           juce::ModifierKeys::altModifier);

    panelHoverTextsFor (processor.getDSPSelection()).applyTo ({ &wheel, &knob1, &knob2, &knob3, &knob4, &switch1, &switch2 });

    crt.updateHelpTexts();
}

void PluginEditor::updateVisibility()
{
    wheel.setVisible (true);

    const int card = processor.getDSPSelection();
    const bool selectsDivisions = (card == NOTCHES || card == DEATH_FLANGE) && switch2.getToggleState();

    if (! selectsDivisions)
    {
        wheel.setRange (0.0, 1.0, 0.0);
        return;
    }

    // The slider would snap to its new steps without telling the parameter; the parameter is
    // moved first, onto the step of the division it selects now, so that the host holds what the
    // wheel shows and the division heard stays the same.
    auto* parameter = processor.getParameterState().getParameter ("WHEEL");
    const float current = parameter->getValue();
    const float onGrid = divisionGridValue (current);

    if (std::abs (onGrid - current) > gridTolerance)
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (onGrid);
        parameter->endChangeGesture();
    }

    wheel.setRange (0.0, 1.0, 1.0 / (double) (numTempoDivisions - 1));
}
