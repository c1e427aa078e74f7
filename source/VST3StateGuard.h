#pragma once

#include <cstddef>

// JUCE 7.0.5's VST3 wrapper appends its own data after the plug-in's state blob: eight zero bytes,
// its data (a value tree holding the host-bypass flag), the data's length as 64 bits and the text
// "JUCEPrivateData". When it reads a state back it takes that length on trust: a corrupted length
// makes it read far outside the block and hand the plug-in a size that is not the block's.
// The wrapper is built from a copy in which this split replaces its own (cmake/juce/GuardedVST3Wrapper.cmake).
namespace nimbra
{
struct VST3StateParts
{
    size_t pluginStateSize = 0;          // bytes from the start that are the plug-in's own state
    const void* privateData = nullptr;   // the wrapper's data, when there is some it can read safely
    size_t privateDataSize = 0;
};

// A trailer whose length fits the block splits it; the wrapper's data is offered only when it is
// exactly the bypass flag that JUCE 7.0.5 writes (anything else would meet JUCE's value-tree
// reader, which trusts counts and recurses). A trailer that does not fit is ignored and the whole
// block goes to the plug-in, whose blob carries its own length.
VST3StateParts splitVST3State (const void* data, size_t size) noexcept;
} // namespace nimbra
