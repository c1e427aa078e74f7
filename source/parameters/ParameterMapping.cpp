/*
 * Holds the pure conversions behind each block's parameter mapping and the one-time lookup of each
 * engine's controls by name. Each card's registry is searched for the labels its engine declares;
 * Notches uses full paths, the other cards bare labels. A name the registry lacks leaves a null
 * zone, which the write helper skips.
 */
#include "source/parameters/ParameterMapping.h"

#include "source/dsp/engines/MapUI.h"
#include "source/parameters/TwoState.h"

namespace mapping
{
// A non-finite value reads as 0, giving the range's start.
float cardRangeValue (const juce::NormalisableRange<float>& range, float normalisedValue)
{
    const float proportion = std::isfinite (normalisedValue) ? juce::jlimit (0.0f, 1.0f, normalisedValue) : 0.0f;
    return range.convertFrom0to1 (proportion);
}

// A size of 0 % gives 0.5 and 100 % gives about 0.9.
float canyonDecayOn (float sizePercent)
{
    return sizePercent * 0.01f * 0.39999998f + 0.5f;
}

// 0.05 above the open-gate decay: 100 % gives about 0.95.
float canyonDecayOff (float sizePercent)
{
    return canyonDecayOn (sizePercent) + 0.05f;
}

// Flow of 50 % takes the middle of the module's range in proportion, skew applied; values outside
// 0..100 clamp to its ends.
float canyonMinDelay (const juce::NormalisableRange<float>& minDelayRange, float flowPercent)
{
    return minDelayRange.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, flowPercent * 0.01f));
}

// A switch value of exactly 0.5 already counts as on, giving 100.
float crossTalkAmount (float switchValue)
{
    return two_state::isOn (switchValue) ? 100.0f : 0.0f;
}
} // namespace mapping

// Must run before any write, with every registry already filled; otherwise each zone lookup that
// misses leaves that control unwritten.
void CardControlZones::resolve (const MapUI& notchesRegistry, const MapUI& singularityRegistry, const MapUI& vevarOvezazRegistry,
                                const MapUI& canyonRegistry, const MapUI& shifterRegistry)
{
    // Returns the registry's zone for the name, or null when it has none.
    auto zone = [] (const MapUI& registry, const char* name) { return registry.getZone (name); };

    notches = { zone (notchesRegistry, "/NimbraNotches/Controls/Speed"),
                zone (notchesRegistry, "/NimbraNotches/Controls/Feedback"),
                zone (notchesRegistry, "/NimbraNotches/Controls/Q"),
                zone (notchesRegistry, "/NimbraNotches/Controls/LeftGain"),
                zone (notchesRegistry, "/NimbraNotches/Controls/Mix"),
                zone (notchesRegistry, "/NimbraNotches/BYPASS") };

    singularity = { zone (singularityRegistry, "PulseSpeed"),
                    zone (singularityRegistry, "Depth"),
                    zone (singularityRegistry, "Singularity"),
                    zone (singularityRegistry, "Detune"),
                    zone (singularityRegistry, "Mix"),
                    zone (singularityRegistry, "Wet"),
                    zone (singularityRegistry, "Bypass") };

    vevarOvezaz = { zone (vevarOvezazRegistry, "GangRate"),
                    zone (vevarOvezazRegistry, "GangDepth"),
                    zone (vevarOvezazRegistry, "Decay"),
                    zone (vevarOvezazRegistry, "OutputLevel"),
                    zone (vevarOvezazRegistry, "Mix"),
                    zone (vevarOvezazRegistry, "Bypass") };

    // Canyon's size feeds both decay zones, one per gate state.
    canyon = { zone (canyonRegistry, "DecayOn"),
               zone (canyonRegistry, "DecayOff"),
               zone (canyonRegistry, "PreDelay"),
               zone (canyonRegistry, "Min Delay"),
               zone (canyonRegistry, "OutputLevel"),
               zone (canyonRegistry, "Mix"),
               zone (canyonRegistry, "Toggle"),
               zone (canyonRegistry, "Bypass") };

    shifter = { zone (shifterRegistry, "Mix"),
                zone (shifterRegistry, "LShift"),
                zone (shifterRegistry, "RShift"),
                zone (shifterRegistry, "Haas"),
                zone (shifterRegistry, "LDelay"),
                zone (shifterRegistry, "RDelay"),
                zone (shifterRegistry, "XTalkHaas"),
                zone (shifterRegistry, "XTalkShift"),
                zone (shifterRegistry, "Bypass") };
}
