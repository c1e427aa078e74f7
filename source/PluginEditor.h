#pragma once

#include "source/editor/Pictures.h"
#include "source/editor/ScaledPicture.h"
#include "source/editor/chooser/OverlayComponent.h"
#include "source/editor/crt/CRTComponent.h"
#include "source/editor/panel/KnobController.h"
#include "source/editor/panel/SwitchControllerEject.h"
#include "source/editor/panel/SwitchControllers.h"
#include "source/editor/panel/WheelController.h"
#include "source/parameters/DSPSelection.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

class PluginProcessor;

// The product's editor: a picture of the hardware unit with its knobs, wheel, bypass and mode
// switches, the card slot with its eject lever, and the CRT screen; a click on the slot opens the
// card chooser over everything. It lays out at the design size 1800 x 1830; the frame places and
// scales it. It keeps no card of its own: every paint reads the processor's card and re-applies
// the hover texts and double-click defaults, which is how a card change reaches the panel.
class PluginEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int designWidth = 1800;
    static constexpr int designHeight = 1830;

    explicit PluginEditor (PluginProcessor& processor);
    ~PluginEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Double-click defaults and hover texts of the panel controls for the inserted card, then the
    // screen's.
    void updateHelpTexts();

    // Shows the wheel and gives it fourteen steps while it selects tempo divisions.
    void updateVisibility();

private:
    const juce::Image& insertPictureFor (int card) const noexcept;

    PluginProcessor& processor;

    // The pictures of the first paint, decoded side by side before the parts that use them are
    // built (they then take them from JUCE's image cache), and held while the editor is open.
    const std::vector<juce::Image> firstPaintPictures;

    ScaledPicture background;

    // The cards' slot pictures and the eject lever, each masked to the slot's opening or the
    // lever's outline when it is first drawn.
    // Indexed by card; none for no card.
    const std::array<pictures::DecodedOnUse, numCardSelections> insertPictures;

    KnobController knob1;
    KnobController knob2;
    KnobController knob3;
    KnobController knob4;
    WheelController wheel;
    SwitchController1 switch1;
    SwitchController2 switch2;
    SwitchControllerEject eject;
    CRTComponent crt;
    OverlayComponent overlay;

    pictures::DecodedOnUse ejectImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
