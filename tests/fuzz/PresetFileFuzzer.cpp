#include "container/presets/QBDocumentReader.h"
#include "container/presets/QBDocumentShape.h"
#include "tests/fuzz/ParameterDocumentShape.h"

#include <string_view>

// The bytes of a preset file, as loading a user preset reads them.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto xml = QBDocumentReader::readParameterDocument (data, size);

    std::string_view text (reinterpret_cast<const char*> (data), size);
    if (text.substr (0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix (3);

    // Whatever passes the check, JUCE reads; whatever JUCE reads has the checked shape.
    NIMBRA_FUZZ_CHECK ((xml != nullptr) == QBDocumentShape::isParameterDocument (text));

    if (xml != nullptr)
        checkParameterDocument (*xml, QBDocumentShape::maximumAttributes, QBDocumentShape::maximumParameters);

    return 0;
}
