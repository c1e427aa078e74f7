#pragma once

#include "tests/fuzz/FuzzCheck.h"

#include <juce_core/juce_core.h>

// What every parameter document that passed the shape check must be once JUCE has read it: one
// root whose children are all empty "PARAM" elements, within the counts the check allows.
inline void checkParameterDocument (const juce::XmlElement& root, int maximumAttributes, int maximumParameters)
{
    NIMBRA_FUZZ_CHECK (! root.isTextElement());
    NIMBRA_FUZZ_CHECK (root.getNumAttributes() <= maximumAttributes);
    NIMBRA_FUZZ_CHECK (root.getNumChildElements() <= maximumParameters);

    for (auto* child = root.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        NIMBRA_FUZZ_CHECK (child->hasTagName ("PARAM"));
        NIMBRA_FUZZ_CHECK (child->getFirstChildElement() == nullptr);
        NIMBRA_FUZZ_CHECK (child->getNumAttributes() <= maximumAttributes);
    }
}
