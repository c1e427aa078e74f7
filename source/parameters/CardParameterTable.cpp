/*
 * Formats and parses the value texts of card parameters, taking the number of decimals from the
 * range's interval.
 */
#include "source/parameters/CardParameterTable.h"

#include <cmath>

// For example 0.1 gives 1, 0.01 gives 2, 0.001 gives 3 and 1 gives 0; a non-positive or NaN
// interval gives −1.
int decimalsForInterval (float interval)
{
    if (! (interval > 0.0f))
        return -1;

    return (int) std::log10 (std::ceil (1.0 / (double) interval));
}

juce::String cardValueText (const juce::NormalisableRange<float>& range, float normalisedValue)
{
    const float proportion = std::isfinite (normalisedValue) ? juce::jlimit (0.0f, 1.0f, normalisedValue) : 0.0f;
    const float x = range.convertFrom0to1 (proportion);

    const int d = decimalsForInterval (range.interval);
    // Intervals finer than 0.01 show 2 or 3 decimals; 0.1, 1 and no interval show 1.
    const int decimals = d >= 2 ? juce::jmin (d, 3) : 1;

    auto text = juce::String ((double) x, decimals);

    // A whole-number range shows 17.0 as "17".
    if (d == 0)
        text = text.dropLastCharacters (2);

    return text;
}

float cardValueFromText (const juce::NormalisableRange<float>& range, const juce::String& text)
{
    // A text that is not a number reads as 0; the finiteness check stops infinity from reaching
    // the clamp.
    const float x = text.trim().getFloatValue();

    if (! std::isfinite (x))
        return 0.0f;

    return range.convertTo0to1 (juce::jlimit (range.start, range.end, x));
}
