#include "source/editor/panel/PanelHoverTexts.h"

#include "source/parameters/DSPSelection.h"

void PanelHoverTexts::applyTo (const std::array<juce::Component*, 7>& controls) const
{
    const char* texts[] { wheel, knobs[0], knobs[1], knobs[2], knobs[3], bypass, modeSwitch };

    for (size_t i = 0; i < controls.size(); ++i)
        controls[i]->setHelpText (texts[i]);
}

const PanelHoverTexts& panelHoverTextsFor (int card) noexcept
{
    static const PanelHoverTexts none { "", { "", "", "", "" }, "", "" };
    static const PanelHoverTexts notches { "Speed", { "Feedback", "Resonance", "Gain", "Mix" }, "Bypass", "Sync" };
    static const PanelHoverTexts singularity { "Speed", { "Depth", "Spaghettification", "Shift", "Wet" }, "Bypass", "Wet Only" };
    static const PanelHoverTexts vevarOvezaz { "Speed", { "Depth", "Decay", "Gain", "Mix" }, "Bypass", "Sync" };
    static const PanelHoverTexts canyon { "Size", { "Pre Dly", "Flow", "Gain", "Mix" }, "Bypass", "Gorge" };
    static const PanelHoverTexts microPitchShift { "Mix", { "Shift", "Haas", "Delay L", "Delay R" }, "Bypass", "XTalk" };

    switch (card)
    {
        case NOTCHES:           return notches;
        case SINGULARITY:       return singularity;
        case DEATH_FLANGE:      return vevarOvezaz;
        case CANYON:            return canyon;
        case MICRO_PITCH_SHIFT: return microPitchShift;
        default:                return none;
    }
}
