#include "source/PluginEditor.h"

#include "BinaryData.h"
#include "source/editor/panel/PanelLayout.h"
#include "source/PluginProcessor.h"
#include "source/editor/EditorPreparation.h"
#include "source/editor/Pictures.h"
#include "source/editor/panel/PanelHoverTexts.h"

namespace
{
// Design units, shared with the artwork so that wells, slots and bezels sit under the controls.
const auto screenArea = art::layout::screen.toNearestInt();
const auto wheelArea = art::layout::wheel.toNearestInt();
const juce::Rectangle<int> knobAreas[] { art::layout::knobs[0].toNearestInt(), art::layout::knobs[1].toNearestInt(),
                                         art::layout::knobs[2].toNearestInt(), art::layout::knobs[3].toNearestInt() };
const auto switch1Area = art::layout::switch1.toNearestInt();
const auto switch2Area = art::layout::switch2.toNearestInt();
const auto slotArea = art::layout::cardSlot.toNearestInt();
const auto leverArea = art::layout::ejectLever.toNearestInt();

// The click area over the slot and the lever.
const juce::Rectangle<int> ejectArea { 558, 1557, 723, 148 };

// A slot picture through the slot's opening (the mask sits at the slot's corner), or the lever
// through its outline: drawn at its natural size, centred in the area of its mask.
juce::Image throughMask (const char* data, int size, const char* maskData, int maskSize, juce::Rectangle<int> area)
{
    const auto picture = pictures::load (data, size);
    const auto mask = pictures::load (maskData, maskSize);
    return pictures::masked (picture, mask, pictures::centredOrigin (picture, area) - area.getPosition());
}

pictures::DecodedOnUse slotPicture (const char* data, int size)
{
    return pictures::DecodedOnUse ([data, size]
                                   { return throughMask (data, size, BinaryData::Maskinsert_png, BinaryData::Maskinsert_pngSize, slotArea); });
}

// What the first paint on `card` draws: the panel, the screen and the card's own pictures. The
// processor has most likely decoded them already (EditorPreparation); what it has not yet, when the
// editor opens right after the processor was built, several threads decode at once.
std::vector<pictures::Resource> picturesOfFirstPaint (int card)
{
    auto resources = EditorPreparation::panelAndScreenPictures();
    resources.push_back ({ BinaryData::crtMask_png, BinaryData::crtMask_pngSize });
    resources.push_back ({ BinaryData::scanlines_png, BinaryData::scanlines_pngSize });

    for (const auto& resource : EditorPreparation::cardPictures (card))
        resources.push_back (resource);

    return resources;
}
} // namespace

PluginEditor::PluginEditor (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      firstPaintPictures (pictures::preload (picturesOfFirstPaint (p.getDSPSelection()))),
      background (pictures::load (BinaryData::Nimbra_BG_png, BinaryData::Nimbra_BG_pngSize)),
      notchesInsert (slotPicture (BinaryData::notches_png, BinaryData::notches_pngSize)),
      vevarOvezazInsert (slotPicture (BinaryData::Death_flange_insert_png, BinaryData::Death_flange_insert_pngSize)),
      singularityInsert (slotPicture (BinaryData::Singularity_insert_png, BinaryData::Singularity_insert_pngSize)),
      canyonInsert (slotPicture (BinaryData::Canyon_insert_png, BinaryData::Canyon_insert_pngSize)),
      microPitchShiftInsert (slotPicture (BinaryData::Micro_Pitch_shift_insert_png, BinaryData::Micro_Pitch_shift_insert_pngSize)),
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
      ejectImage ([] { return throughMask (BinaryData::Switch_eject_png, BinaryData::Switch_eject_pngSize,
                                           BinaryData::Switch_eject_mask_png, BinaryData::Switch_eject_mask_pngSize, leverArea); })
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
        case NOTCHES:           return notchesInsert.get();
        case SINGULARITY:       return singularityInsert.get();
        case DEATH_FLANGE:      return vevarOvezazInsert.get();
        case CANYON:            return canyonInsert.get();
        case MICRO_PITCH_SHIFT: return microPitchShiftInsert.get();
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
        g.drawImageAt (insertPictureFor (card), slotArea.getX(), slotArea.getY());

        if (card != NONE)
            g.drawImageAt (ejectImage.get(), leverArea.getX(), leverArea.getY());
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

    // Only the user's own moves of the wheel write its value: the parameter keeps what the host,
    // the preset or the restored state gave it, which is the division heard.
    const int card = processor.getDSPSelection();
    wheel.setSelectsDivisions ((card == NOTCHES || card == DEATH_FLANGE) && switch2.getToggleState());
}
