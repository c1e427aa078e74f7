#pragma once

#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>

// An LV2 host tells the plug-in the longest block it will run in the option bufs:maxBlockLength.
// JUCE 7.0.5's LV2 client accepts it only as a 4-byte atom:Int or an 8-byte atom:Long and
// otherwise refuses to be instantiated; Audacity 3.2 passes an atom:Int of 8 bytes (its size_t),
// so it lists the plug-in as incompatible. The client is built from a copy that reads the length
// through this function instead (cmake/juce/GuardedLV2Client.cmake).
namespace nimbra
{
// For a host that names no usable length: a common host block size, which the processor and
// JUCE's client both outgrow safely if longer blocks come.
constexpr int64_t fallbackBlockLength = 4096;

// Longer lengths are taken as this one: about 22 seconds at 48 kHz, far beyond any host's
// block, and small enough that preparing for it allocates a bounded amount.
constexpr int64_t longestBlockLength = 1 << 20;

// bufs:maxBlockLength as an atom:Int or atom:Long of 4 or 8 bytes; failing that,
// bufs:nominalBlockLength read the same way; failing that, fallbackBlockLength. A length below 1
// counts as absent, one above longestBlockLength as longestBlockLength.
int64_t lv2BlockLength (const LV2_URID_Map& map, const LV2_Options_Option* options);
} // namespace nimbra
