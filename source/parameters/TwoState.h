#pragma once

// BYPASS and SWITCH have two states, but a host may set any value in 0..1 (an automation curve, a
// generic slider, an LV2 host's float). JUCE's bool parameter shows such a value, and the parameter
// state saves it, as on from 0.5 up; every reader of the two takes the same step, so that what a
// host shows is what is heard and what a saved project brings back.
namespace two_state
{
constexpr float onFrom = 0.5f;

// Not-a-number reads as off, as it does for JUCE's bool parameter.
constexpr bool isOn (float normalisedValue) noexcept { return normalisedValue >= onFrom; }

constexpr float quantised (float normalisedValue) noexcept { return isOn (normalisedValue) ? 1.0f : 0.0f; }
} // namespace two_state
