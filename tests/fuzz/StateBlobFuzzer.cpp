#include "container/presets/QBDocumentReader.h"
#include "container/presets/QBDocumentShape.h"
#include "source/VST3StateGuard.h"
#include "tests/fuzz/ParameterDocumentShape.h"

// A host's state for the plug-in, as the VST3 wrapper and then the processor take it apart: the
// wrapper's trailer split off, then the state blob read.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto parts = nimbra::splitVST3State (data, size);
    NIMBRA_FUZZ_CHECK (parts.pluginStateSize <= size);

    if (parts.privateData != nullptr)
    {
        const auto* start = static_cast<const uint8_t*> (parts.privateData);
        NIMBRA_FUZZ_CHECK (start >= data + parts.pluginStateSize && start + parts.privateDataSize <= data + size);
    }

    // Only the bytes the wrapper hands over, copied so that a read past them is caught.
    std::vector<uint8_t> pluginState (data, data + parts.pluginStateSize);

    if (auto xml = QBDocumentReader::readStateBlob (pluginState.data(), pluginState.size()))
        checkParameterDocument (*xml, QBDocumentShape::maximumAttributes, QBDocumentShape::maximumParameters);

    return 0;
}
