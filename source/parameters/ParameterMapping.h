#pragma once

#include "source/parameters/TempoDivisions.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

class MapUI;

// Conversions of the per-block parameter mapping, kept pure so that each can be checked alone.
namespace mapping
{
// The normalised value (clamped to 0..1) through the card's display range; no snapping.
float cardRangeValue (const juce::NormalisableRange<float>& range, float normalisedValue);

// Canyon's size wheel (0..100 %) to the open-gate loop decay: v x 0.01 x 0.39999998 + 0.5.
float canyonDecayOn (float sizePercent);

// The closed gate decays a little longer.
float canyonDecayOff (float sizePercent);

// Canyon's flow knob (0..100 %) to the shortest path in metres through the module's range.
float canyonMinDelay (const juce::NormalisableRange<float>& minDelayRange, float flowPercent);

// Cross-talk switch: both controls at 100 when the switch is on (from 0.5), else 0.
float crossTalkAmount (float switchValue);

// A value that is not finite never reaches an engine.
inline float finiteOr (float value, float fallback) noexcept { return std::isfinite (value) ? value : fallback; }

// The seven parameters as one block's mapping reads them: bypass and switch as 0 or 1, the wheel
// and the knobs in the inserted card's units (the wheel already tempo-synced where it is).
struct CardValues
{
    float bypass = 0.0f;
    float switchValue = 0.0f;
    float wheel = 0.0f;
    std::array<float, 4> knobs {};
};
} // namespace mapping

// Engine controls that the mapping writes, resolved once by name through the card registries.
// A name that an engine does not know leaves its zone empty, and writing to it does nothing.
struct CardControlZones
{
    struct Notches     { float *speed, *feedback, *q, *leftGain, *mix, *bypass; } notches {};
    struct Singularity { float *pulseSpeed, *depth, *singularity, *detune, *mix, *wet, *bypass; } singularity {};
    struct VevarOvezaz { float *gangRate, *gangDepth, *decay, *outputLevel, *mix, *bypass; } vevarOvezaz {};
    struct Canyon      { float *decayOn, *decayOff, *preDelay, *minDelay, *outputLevel, *mix, *toggle, *bypass; } canyon {};
    struct Shifter     { float *mix, *lShift, *rShift, *haas, *lDelay, *rDelay, *xTalkHaas, *xTalkShift, *bypass; } shifter {};

    void resolve (const MapUI& notchesRegistry, const MapUI& singularityRegistry, const MapUI& vevarOvezazRegistry,
                  const MapUI& canyonRegistry, const MapUI& shifterRegistry);

    // Each card's mapping of the parameter values onto its engine's controls.
    void writeNotches (const mapping::CardValues& values) const noexcept;
    void writeSingularity (const mapping::CardValues& values) const noexcept;
    void writeVevarOvezaz (const mapping::CardValues& values) const noexcept;
    void writeCanyon (const mapping::CardValues& values, const juce::NormalisableRange<float>& minDelayRange) const noexcept;
    void writeShifter (const mapping::CardValues& values) const noexcept;

    static void write (float* zone, float value) noexcept
    {
        if (zone != nullptr)
            *zone = value;
    }
};
