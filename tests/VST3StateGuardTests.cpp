/*
 * Tests nimbra::splitVST3State. It is given a VST3 component state and reports how many leading
 * bytes belong to the plug-in's blob, and where the wrapper's data lies, if it offers any. The
 * helpers build trailers byte by byte: a little-endian length, the magic, and a bypass value tree
 * written by JUCE itself. The cases pass a well-formed trailer whose data is split off and
 * offered. A trailer carrying some other tree is still split off but offers nothing. A stored
 * length that does not fit, or a state without a trailer, leaves the whole state to the plug-in
 * and offers nothing.
 */
#include <gtest/gtest.h>

#include "source/VST3StateGuard.h"

#include <juce_data_structures/juce_data_structures.h>

// The split of a VST3 component state into the plug-in's blob and the wrapper's trailer, which
// replaces the wrapper's own trusting one.

namespace
{
// Building the parts with explicit lengths keeps their zero bytes; a plain literal would end at
// the first zero.
const std::string blob = "VC2!" + std::string ("\x05\0\0\0", 4) + "<a/>" + std::string (1, '\0');
const std::string magic = "JUCEPrivateData";

std::string lengthBytes (juce::uint64 length)
{
    // Least significant byte first; for example, 5 becomes 05 followed by seven zero bytes.
    std::string bytes;
    for (int i = 0; i < 8; ++i)
        bytes += (char) ((length >> (8 * i)) & 0xff);
    return bytes;
}

// What JUCE 7.0.5's wrapper appends: eight zero bytes, its data, the data's length, the magic.
std::string trailer (const std::string& privateData, juce::uint64 storedLength)
{
    return std::string (8, '\0') + privateData + lengthBytes (storedLength) + magic;
}

// The well-formed case: the stored length is the data's true size.
std::string trailer (const std::string& privateData) { return trailer (privateData, privateData.size()); }

// The wrapper's data, written by JUCE itself.
std::string bypassTree (bool bypassed)
{
    // The tree's type is the same text as the magic.
    juce::ValueTree tree ("JUCEPrivateData");
    tree.setProperty ("Bypass", bypassed, nullptr);
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

// A value tree whose property count promises more than two billion properties.
const std::string foreignTree = std::string ("JUCEPrivateData\0", 16) + "\x04\xff\xff\xff\x7f";
} // namespace

TEST (VST3StateGuard, SplitsOnlyTrailersThatFitAndOffersOnlyTheDataJuceWrites)
{
    struct Case
    {
        const char* name;
        std::string state;
        // The expected size of the plug-in's part; offered is the data expected to be offered,
        // empty when there is none.
        size_t pluginStateSize;
        std::string offered;
    };

    // The stored length is always eight bytes, so a state built with length 0 has the same size as
    // one built with any other length.
    const auto fullSize = [] (const std::string& s) { return s.size(); };
    const auto withLength = [] (juce::uint64 length) { return blob + trailer (bypassTree (true), length); };

    const Case cases[] {
        { "JUCE's trailer with the bypass on", blob + trailer (bypassTree (true)), blob.size(), bypassTree (true) },
        { "JUCE's trailer with the bypass off", blob + trailer (bypassTree (false)), blob.size(), bypassTree (false) },
        { "a trailer without data", blob + trailer (""), blob.size(), "" },
        { "no trailer", blob, blob.size(), "" },
        { "data that is no bypass flag", blob + trailer (foreignTree), blob.size(), "" },
        { "a length one byte too long", withLength (bypassTree (true).size() + blob.size() + 1), fullSize (withLength (0)), "" },
        { "a length of 2^40", withLength ((juce::uint64) 1 << 40), fullSize (withLength (0)), "" },
        { "a length of 2^64 - 1", withLength (std::numeric_limits<juce::uint64>::max()), fullSize (withLength (0)), "" },
        { "the magic alone", magic, magic.size(), "" },
        { "the magic after a length but no zero bytes", lengthBytes (0) + magic, 8 + magic.size(), "" },
    };

    for (const auto& c : cases)
    {
        const auto parts = nimbra::splitVST3State (c.state.data(), c.state.size());
        EXPECT_EQ (parts.pluginStateSize, c.pluginStateSize) << c.name;

        // A null pointer is read as empty, so offering nothing and offering empty data compare
        // alike.
        const std::string offered = parts.privateData != nullptr ? std::string (static_cast<const char*> (parts.privateData), parts.privateDataSize)
                                                                 : std::string();
        EXPECT_EQ (offered, c.offered) << c.name;

        if (parts.privateData != nullptr)
        {
            // Inside the block, right before the length.
            const auto* start = static_cast<const char*> (parts.privateData);
            EXPECT_GE (start, c.state.data() + parts.pluginStateSize) << c.name;
            // The data ends where the eight length bytes begin, which is just before the magic.
            EXPECT_EQ (start + parts.privateDataSize, c.state.data() + c.state.size() - magic.size() - 8) << c.name;
        }
    }

    // Null data with a nonzero size gives a plug-in part of zero bytes.
    EXPECT_EQ (nimbra::splitVST3State (nullptr, 100).pluginStateSize, 0u);
}
