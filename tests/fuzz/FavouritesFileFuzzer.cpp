#include "container/presets/QBDocumentReader.h"
#include "container/presets/QBDocumentShape.h"
#include "tests/fuzz/FuzzCheck.h"

#include <string_view>

// The bytes of the favourites file, as the preset store reads them at start-up and at every heart.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::StringArray keys;
    const bool isList = QBDocumentReader::readFavourites (data, size, keys);

    std::string_view text (reinterpret_cast<const char*> (data), size);
    if (text.substr (0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix (3);

    const bool blank = text.find_first_not_of (" \t\r\n") == std::string_view::npos;

    // Whatever passes the check, JUCE reads as a list, so the store may write it back.
    NIMBRA_FUZZ_CHECK (isList == (blank || QBDocumentShape::isFavouritesList (text)));
    // Each entry takes at least two quotes and a separator.
    NIMBRA_FUZZ_CHECK ((size_t) keys.size() <= size / 3 + 1);

    for (const auto& key : keys)
        NIMBRA_FUZZ_CHECK ((size_t) key.getNumBytesAsUTF8() <= QBDocumentShape::maximumValueLength);

    return 0;
}
