/*
 * Reads the longest block the LV2 host will run from its options array. `find` walks the options
 * up to the terminator and returns the first option with the wanted key and a usable whole number:
 * an atom:Int or atom:Long of 4 or 8 bytes, at least 1, capped at `longestBlockLength`.
 * bufs:maxBlockLength is tried first, then bufs:nominalBlockLength, then `fallbackBlockLength`.
 */
#include "source/LV2BlockLength.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace
{
// Type and size are checked separately, so an atom:Int of 8 bytes is read as a 64-bit value.
std::optional<int64_t> readWholeNumber (const LV2_Options_Option& option, LV2_URID intType, LV2_URID longType)
{
    if ((option.type != intType && option.type != longType) || option.value == nullptr)
        return {};

    // Host-owned memory, read without assuming its alignment.
    if (option.size == sizeof (int32_t))
    {
        int32_t value;
        std::memcpy (&value, option.value, sizeof (value));
        return value;
    }

    if (option.size == sizeof (int64_t))
    {
        int64_t value;
        std::memcpy (&value, option.value, sizeof (value));
        return value;
    }

    // Any other size counts as absent.
    return {};
}
} // namespace

namespace nimbra
{
int64_t lv2BlockLength (const LV2_URID_Map& map, const LV2_Options_Option* options)
{
    const auto urid = [&map] (const char* uri) { return map.map (map.handle, uri); };
    const auto intType = urid (LV2_ATOM__Int);
    const auto longType = urid (LV2_ATOM__Long);

    // A matching option whose value is unusable is skipped and the walk goes on. For example, a
    // value of 0 is skipped, and 2097152 becomes 1048576.
    const auto find = [&] (LV2_URID key) -> std::optional<int64_t>
    {
        // The list ends with an option whose key and value are empty; either ends it here.
        for (auto* option = options; option != nullptr && option->key != 0 && option->value != nullptr; ++option)
            if (option->key == key)
                if (const auto value = readWholeNumber (*option, intType, longType); value.has_value() && *value >= 1)
                    return std::min (*value, longestBlockLength);

        return {};
    };

    if (const auto longest = find (urid (LV2_BUF_SIZE__maxBlockLength)))
        return *longest;

    if (const auto nominal = find (urid (LV2_BUF_SIZE__nominalBlockLength)))
        return *nominal;

    return fallbackBlockLength;
}
} // namespace nimbra
