#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// One continuous card-dependent control's tables, indexed by card: unit label, display range and
// normalised default (its caption is kept by CardDependent). A lookup outside the tables gives an
// empty text, a 0 default or 0..1.
struct CardParameterTable
{
    juce::StringArray labels;
    juce::Array<juce::NormalisableRange<float>> ranges;
    juce::Array<float> defaults;

    juce::String labelFor (int card) const   { return labels[card]; }
    float defaultFor (int card) const        { return juce::isPositiveAndBelow (card, defaults.size()) ? defaults.getUnchecked (card) : 0.0f; }

    juce::NormalisableRange<float> rangeFor (int card) const
    {
        return juce::isPositiveAndBelow (card, ranges.size()) ? ranges.getUnchecked (card) : fallbackRange();
    }

    static juce::NormalisableRange<float> fallbackRange() { return { 0.0f, 1.0f, 0.0f, 1.0f }; }
};

// The value text of a card parameter: the normalised value converted through the card's range,
// with 3, 2 or 1 decimals after the range's interval; whole-number ranges show the one-decimal
// text with its last two characters removed.
juce::String cardValueText (const juce::NormalisableRange<float>& range, float normalisedValue);

// Reads text in the card's units back to a normalised value (numbers outside the range clamp).
float cardValueFromText (const juce::NormalisableRange<float>& range, const juce::String& text);

// Number of decimals d = trunc(log10(ceil(1 / interval))); -1 for an interval of 0.
int decimalsForInterval (float interval);
