#pragma once

#include <juce_core/juce_core.h>

// The text of a settings file, the inverse of QBDocumentReader::readSettings: JUCE's properties
// layout (a declaration, a root "PROPERTIES", one "VALUE" per key with "name" and "val"), with each
// value as an attribute. A value that the reader would refuse (text that reads as XML without being
// a value element) is left out, so that every file written can be read back.
//
// Needs only juce_core, so that the fuzzers check the round trip directly.
namespace QBSettingsText
{
juce::String fileText (const juce::StringPairArray& values);
}
