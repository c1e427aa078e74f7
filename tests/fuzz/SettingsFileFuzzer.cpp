#include "container/presets/QBDocumentReader.h"
#include "container/presets/QBDocumentShape.h"
#include "container/settings/QBSettingsText.h"
#include "tests/fuzz/FuzzCheck.h"

#include <string_view>

// The bytes of a settings file, as the settings store reads them when an editor opens or a setting
// is written, and as the Standalone application reads its own at launch.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::StringPairArray values (false);
    const bool read = QBDocumentReader::readSettings (data, size, values);

    std::string_view text (reinterpret_cast<const char*> (data), size);
    if (text.substr (0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix (3);

    const bool blank = text.find_first_not_of (" \t\r\n") == std::string_view::npos;

    // Whatever the reader takes has the checked shape, and a refusal sets nothing.
    NIMBRA_FUZZ_CHECK (! read || blank || QBDocumentShape::isSettingsDocument (text));
    NIMBRA_FUZZ_CHECK (read || values.size() == 0);
    NIMBRA_FUZZ_CHECK (values.size() <= QBDocumentShape::maximumSettings);

    for (const auto& value : values.getAllValues())
        NIMBRA_FUZZ_CHECK (QBDocumentReader::isReadableSettingValue (value));

    // What the store writes for those values reads back as the same values.
    if (read)
    {
        const auto written = QBSettingsText::fileText (values);
        juce::StringPairArray readBack (false);

        NIMBRA_FUZZ_CHECK (QBDocumentReader::readSettings (written.toRawUTF8(), written.getNumBytesAsUTF8(), readBack));
        NIMBRA_FUZZ_CHECK (readBack == values);
    }

    return 0;
}
