#pragma once

#include "source/editor/ScaledPicture.h"
#include "source/editor/crt/CRTBarWidget.h"
#include "source/editor/crt/CRTSwitchWidget.h"
#include "source/editor/crt/CrtLayout.h"
#include "source/editor/crt/CrtStyle.h"
#include "source/editor/crt/ScanlineGlow.h"
#include "source/editor/visualisers/CanyonVis.h"
#include "source/editor/visualisers/FlangeVis.h"
#include "source/editor/visualisers/MicroShiftVis.h"
#include "source/editor/visualisers/NimbraVis.h"
#include "source/editor/visualisers/SingularityVis.h"

#include <array>

class PluginProcessor;

// The screen of the pictured unit (1470 x 1125 design units): phosphor-green mirrors of the seven
// parameters (bars for the wheel and knobs, upright captions for the two switches), a caption
// under each bar naming the control's role on the inserted card, the inserted card's picture, and
// a blurred scanline glow over everything, all inside the shape of the glass.
class CRTComponent : public juce::Component
{
public:
    explicit CRTComponent (PluginProcessor& processor);
    ~CRTComponent() override;

    // Follows the inserted card: double-click defaults, captions, hover texts and which card
    // picture shows. The editor calls it on each of its paints.
    void updateHelpTexts();

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    // The captions under the bars (wheel, knob 1 .. knob 4), as last set by updateHelpTexts.
    const std::array<juce::String, 5>& getCaptions() const noexcept { return captions; }

private:
    std::array<CRTBarWidget*, 5> bars() noexcept;
    std::array<CardPicture*, 5> cardPictures() noexcept;

    // The screen under its widgets: its ground, the frame of the card picture and the captions.
    void paintScreen (juce::Graphics& g);

    // Where the captions' glows begin, at `scale` device pixels per unit.
    float captionGlowsTop (float scale) const;

    // The scanline glow through the glass, over everything: painted over the children, and handed
    // to the card pictures, which lay it into their frames themselves.
    void paintScanlines (juce::Graphics& g);

    PluginProcessor& processor;
    ScaledPicture mask;
    ScanlineGlow scanlineGlow;
    const juce::Rectangle<int> glassInterior;
    crt::Layout layout;
    std::array<juce::String, 5> captions;

    CRTWheelWidget wheel;
    CRTKnob1Widget knob1;
    CRTKnob2Widget knob2, knob3, knob4;
    CRTSwitchWidget bypassSwitch, modeSwitch;

    ScaledPicture frame;

    NimbraVis notchesVis;
    SingularityVis singularityVis;
    FlangeVis vevarOvezazVis;
    CanyonVis canyonVis;
    MicroShiftVis microShiftVis;

    const crt::ShadowSettings settings;
    crt::TextGlow captionGlow { settings };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRTComponent)
};
