#pragma once

#include <juce_core/juce_core.h>

// JUCE keeps a plug-in's state as text in two places: the LV2 state string, and the Standalone's
// settings file ("filterState"). Both hold juce::MemoryBlock's base64 form: the byte count in
// decimal, a dot, then six bits per character. JUCE 7.0.5 reads the count on trust, as a signed
// 32-bit number: "-1", "-429" or "4294967295" make it allocate without bound and throw
// std::bad_alloc through the host's call (the Standalone dies at launch). The LV2 client and the
// Standalone are built from copies that read the text through this function instead
// (cmake/juce/GuardedLV2Client.cmake, cmake/juce/GuardedStandalone.cmake).
namespace nimbra
{
// The most bytes that `characters` characters of the form can carry: six bits each.
constexpr size_t largestStateTextCount (size_t characters) noexcept { return characters / 4 * 3 + characters % 4 * 3 / 4; }

// Decodes the text (up to `length` bytes or its first zero byte) into `block` when its count is
// plain decimal digits and no larger than the characters after the dot can carry; otherwise
// returns false and leaves `block` as it was.
bool decodeStateText (const char* text, size_t length, juce::MemoryBlock& block);
} // namespace nimbra
