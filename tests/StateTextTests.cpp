/*
 * Checks two helpers that read data coming from outside the plug-in. The first,
 * nimbra::decodeStateText, turns state text back into bytes; as the cases show, that text is a
 * byte count, a dot, then the encoded characters. It must round-trip whatever
 * juce::MemoryBlock::toBase64Encoding writes, and it must refuse any malformed text without
 * touching its target. The second, nimbra::lv2BlockLength, picks a block length from an LV2 host's
 * option array; blockLengthFrom builds a real URID map and a terminated option array so that a
 * table of cases can drive it.
 */
#include <gtest/gtest.h>

#include "source/LV2BlockLength.h"
#include "source/StateText.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include <map>
#include <string>
#include <vector>

// What the guarded copies of JUCE's LV2 client and Standalone application read from outside: the
// state kept as text, and the block length an LV2 host announces.

TEST (StateText, EveryStateJuceWritesDecodesToTheSameBytes)
{
    juce::Random random (7);

    // Every size from the empty block to 299 bytes, each filled from a seeded generator so that a
    // failing size repeats.
    for (size_t size = 0; size < 300; ++size)
    {
        juce::MemoryBlock state (size);

        for (size_t i = 0; i < size; ++i)
            state[i] = (char) random.nextInt (256);

        const auto text = state.toBase64Encoding();
        juce::MemoryBlock decoded;

        // The length passed counts the terminating null as well as the text's bytes.
        ASSERT_TRUE (nimbra::decodeStateText (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, decoded)) << size;
        // A decoded block that re-encodes to the very same text has the original's size and bytes.
        EXPECT_EQ (decoded.toBase64Encoding(), text) << size;
    }
}

TEST (StateText, ATextWhoseCountIsNotOneJuceWroteLeavesTheBlockAsItWas)
{
    // Each label is used only in failure messages; each text must be refused.
    const std::pair<const char*, std::string> texts[] {
        { "minus one", "-1.ABCD" },
        { "a negative count", "-429.ABCD" },
        { "2^32 - 1", "4294967295.ABCD" },
        { "beyond a 32-bit count", "2147483648.ABCD" },
        { "one byte more than the text carries", "4.ABCD" },
        { "a sign", "+3.ABCD" },
        { "a blank", " 3.ABCD" },
        { "no count", ".ABCD" },
        { "no dot", "3" },
        { "a byte outside ASCII", "3.AB\xC3\xA9" },
    };

    for (const auto& [name, text] : texts)
    {
        // The block starts with known content, so any partial write by a refused decode shows up
        // in the comparison.
        juce::MemoryBlock block ("kept", 4);
        // Here the length is the string's own size, with no terminating null.
        EXPECT_FALSE (nimbra::decodeStateText (text.data(), text.size(), block)) << name;
        EXPECT_EQ (block, juce::MemoryBlock ("kept", 4)) << name;
    }
}

//==============================================================================
namespace
{
// One option as a host would send it: key and type are URIs mapped to URIDs, size is the byte
// count the option declares, and the value is always held in 64 bits.
struct Number
{
    const char* key;
    const char* type;
    uint32_t size;
    int64_t value;
};

int64_t blockLengthFrom (const std::vector<Number>& numbers)
{
    std::map<std::string, LV2_URID> urids;
    // URIDs are handed out 1, 2, 3 in order of first sight; emplace leaves an existing key alone,
    // so a repeated URI gets its first URID again.
    LV2_URID_Map map { &urids, [] (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& known = *static_cast<std::map<std::string, LV2_URID>*> (handle);
        return known.emplace (uri, (LV2_URID) known.size() + 1).first->second;
    } };

    std::vector<int64_t> values;
    // Reserving up front keeps push_back from reallocating, so each &values.back() stored in an
    // earlier option stays valid.
    values.reserve (numbers.size());
    std::vector<LV2_Options_Option> options;

    for (const auto& number : numbers)
    {
        values.push_back (number.value);
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, map.map (&urids, number.key), number.size, map.map (&urids, number.type), &values.back() });
    }

    // An entry with key 0 and a null value ends the array.
    options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
    return nimbra::lv2BlockLength (map, options.data());
}
} // namespace

TEST (LV2BlockLength, IsTheHostsLongestBlockInAnyWholeNumberShapeElseItsNominalBlockElseADefault)
{
    const auto longest = [] (const char* type, uint32_t size, int64_t value) { return Number { LV2_BUF_SIZE__maxBlockLength, type, size, value }; };
    // The nominal length always comes as a 4-byte atom:Int.
    const auto nominal = [] (int64_t value) { return Number { LV2_BUF_SIZE__nominalBlockLength, LV2_ATOM__Int, 4, value }; };

    // A 4- or 8-byte Int or Long is taken as it is. A float, a 2-byte Int or zero falls back to
    // the nominal length. A negative length with no nominal one gives the fallback, and 2^40 is
    // held to longestBlockLength.
    const std::tuple<const char*, std::vector<Number>, int64_t> cases[] {
        { "a 4-byte atom:Int", { longest (LV2_ATOM__Int, 4, 1024), nominal (256) }, 1024 },
        { "an 8-byte atom:Int", { longest (LV2_ATOM__Int, 8, 8192) }, 8192 },
        { "an 8-byte atom:Long", { longest (LV2_ATOM__Long, 8, 333) }, 333 },
        { "a 4-byte atom:Long", { longest (LV2_ATOM__Long, 4, 64) }, 64 },
        { "a float", { longest (LV2_ATOM__Float, 4, 0x44800000), nominal (256) }, 256 },
        { "a 2-byte atom:Int", { longest (LV2_ATOM__Int, 2, 1024), nominal (256) }, 256 },
        { "zero", { longest (LV2_ATOM__Int, 4, 0), nominal (256) }, 256 },
        { "a negative length", { longest (LV2_ATOM__Long, 8, -1) }, nimbra::fallbackBlockLength },
        { "a length beyond any block", { longest (LV2_ATOM__Long, 8, (int64_t) 1 << 40) }, nimbra::longestBlockLength },
        { "only a nominal length", { nominal (96) }, 96 },
        { "no length", {}, nimbra::fallbackBlockLength },
    };

    for (const auto& [name, numbers, expected] : cases)
        EXPECT_EQ (blockLengthFrom (numbers), expected) << name;

    // A null option array gives the fallback; the map here answers 1 for any URI.
    EXPECT_EQ (nimbra::lv2BlockLength (LV2_URID_Map { nullptr, [] (LV2_URID_Map_Handle, const char*) { return (LV2_URID) 1; } }, nullptr),
               nimbra::fallbackBlockLength) << "no options at all";
}
