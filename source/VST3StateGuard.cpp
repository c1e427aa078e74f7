#include "source/VST3StateGuard.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace
{
constexpr std::string_view trailerMagic ("JUCEPrivateData");
constexpr size_t lengthSize = sizeof (uint64_t);

// The value tree "JUCEPrivateData" with the one property "Bypass" as a boolean, the way
// juce::ValueTree::writeToStream writes it: type, property count 1, name, the value's size 1 and
// its marker (2 true, 3 false), child count 0. Counts are JUCE's compressed integers.
bool isBypassFlag (std::string_view data)
{
    using namespace std::string_view_literals;
    constexpr auto prefix = "JUCEPrivateData\0\x01\x01" "Bypass\0\x01\x01"sv;

    return data.size() == prefix.size() + 2
        && data.substr (0, prefix.size()) == prefix
        && (data[prefix.size()] == '\x02' || data[prefix.size()] == '\x03')
        && data[prefix.size() + 1] == '\0';
}

uint64_t readLittleEndian64 (const char* bytes)
{
    uint64_t value = 0;

    for (size_t i = lengthSize; i-- > 0;)
        value = (value << 8) | (unsigned char) bytes[i];

    return value;
}
} // namespace

namespace nimbra
{
VST3StateParts splitVST3State (const void* data, size_t size) noexcept
{
    VST3StateParts parts;
    parts.pluginStateSize = data != nullptr ? size : 0;

    // Zero bytes, the data, its length and the magic: the data's length must fit what precedes.
    constexpr size_t framing = lengthSize + lengthSize + trailerMagic.size();

    if (data == nullptr || size < framing)
        return parts;

    const std::string_view block (static_cast<const char*> (data), size);

    if (block.substr (size - trailerMagic.size()) != trailerMagic)
        return parts;

    const auto privateSize = readLittleEndian64 (block.data() + size - trailerMagic.size() - lengthSize);

    if (privateSize > size - framing)
        return parts;

    const auto privateStart = size - trailerMagic.size() - lengthSize - privateSize;
    parts.pluginStateSize = privateStart - lengthSize;

    if (isBypassFlag (block.substr (privateStart, privateSize)))
    {
        parts.privateData = block.data() + privateStart;
        parts.privateDataSize = privateSize;
    }

    return parts;
}
} // namespace nimbra
