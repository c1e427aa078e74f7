#pragma once

#include <juce_core/juce_core.h>

// Component IDs by which the product's editor hands widgets to the frame: its direct children
// tagged so move into the header (right of the preset strip) or the footer (left of its logo).
namespace QBFrameIds
{
inline const juce::String header ("HEADERID");
inline const juce::String footer ("FOOTERID");
} // namespace QBFrameIds
