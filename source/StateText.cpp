#include "source/StateText.h"

#include <cstring>
#include <limits>
#include <string>

namespace nimbra
{
bool decodeStateText (const char* text, size_t length, juce::MemoryBlock& block)
{
    if (text == nullptr)
        return false;

    const auto* end = static_cast<const char*> (std::memchr (text, 0, length));
    const size_t size = end != nullptr ? (size_t) (end - text) : length;
    const auto* dot = static_cast<const char*> (std::memchr (text, '.', size));

    // JUCE writes the count as plain digits and reads it as a 32-bit signed number.
    const auto digits = dot != nullptr ? (size_t) (dot - text) : 0;

    if (digits == 0 || digits > 10)
        return false;

    size_t count = 0;

    for (const auto* c = text; c != dot; ++c)
    {
        if (*c < '0' || *c > '9')
            return false;

        count = count * 10 + (size_t) (*c - '0');
    }

    if (count > (size_t) std::numeric_limits<int>::max() || count > largestStateTextCount (size - digits - 1))
        return false;

    // JUCE writes nothing but ASCII.
    for (size_t i = digits + 1; i < size; ++i)
        if ((unsigned char) text[i] >= 0x80)
            return false;

    // The count is now one that JUCE's own reading turns into a block of at most that size. It
    // reads up to a zero byte, which the copy supplies.
    const std::string terminated (text, size);
    return block.fromBase64Encoding (juce::StringRef (terminated.c_str()));
}
} // namespace nimbra
