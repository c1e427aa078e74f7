/*
 * Creates each embedded typeface once, on the first call to its function, and builds fonts from a
 * typeface pointer with a given height and extra kerning.
 */
#include "source/editor/Typefaces.h"

#include "BinaryData.h"

namespace typefaces
{
juce::Typeface::Ptr interBold()
{
    // A function-local static, initialised once even under concurrent first calls; every later
    // call returns the same pointer.
    static const auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::InterBold_ttf,
                                                                           (size_t) BinaryData::InterBold_ttfSize);
    return typeface;
}

juce::Typeface::Ptr checkbook()
{
    static const auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::Checkbook_ttf,
                                                                           (size_t) BinaryData::Checkbook_ttfSize);
    return typeface;
}

juce::Font font (const juce::Typeface::Ptr& typeface, float height, float kerning)
{
    return juce::Font (typeface).withHeight (height).withExtraKerningFactor (kerning);
}
} // namespace typefaces
