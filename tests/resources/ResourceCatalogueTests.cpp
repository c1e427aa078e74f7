/*
 * Checks the two embedded resource catalogues, the plugin's own and the container's, against lists
 * kept here: names, lookup rules, stored bytes, decoded pictures, fonts and factory presets. A
 * Catalogue bundles each one's lookup functions and name tables, so most tests run the same checks
 * over both. getNamedResource picks an entry by the name's hash alone, while
 * getNamedResourceOriginalFilename compares the name exactly. The font tests also compare the cut
 * CRT face with the full font file named by a build macro. The preset tests parse each preset's
 * XML and compare it with the factory list the processor returns.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "ContainerBinaryData.h"
#include "resources/ResourceNameHash.h"
#include "source/PluginProcessor.h"

#include <cstring>
#include <set>

namespace
{
//==================================================================================================
// What each catalogue must hold: every name, and each picture's pixel size.

struct Picture
{
    // Catalogue name of a picture, with the pixel size it must decode to.
    const char* name;
    int width, height;
};

// Pictures drawn from the plugin's catalogue; each must decode at this size with an alpha channel.
const Picture productPictures[] = {
    { "Nimbra_BG_png", 1800, 1837 }, { "Notches_png", 1188, 954 }, { "singularity_png", 1188, 953 },
    { "Death_Flange_png", 1188, 954 }, { "Canyon_png", 1188, 954 }, { "Micro_pitch_shift_png", 1188, 954 },
    { "notches_png", 618, 148 }, { "Singularity_insert_png", 618, 148 }, { "Death_flange_insert_png", 618, 148 },
    { "Canyon_insert_png", 618, 148 }, { "Micro_Pitch_shift_insert_png", 618, 148 }, { "Maskinsert_png", 618, 148 },
    { "switch1_png", 86, 122 }, { "switch2_png", 86, 122 }, { "Switch_1_Mask_png", 86, 122 },
    { "switch_2_mask_png", 86, 122 }, { "Switch_eject_png", 105, 76 }, { "Switch_eject_mask_png", 105, 76 },
    { "knobGrid_png", 1020, 1050 }, { "wheelGrid_png", 3170, 1110 }, { "Left_arrow_png", 87, 99 },
    { "Right_arrow_png", 87, 99 }, { "up_small_png", 31, 28 }, { "down_small_png", 31, 28 },
    { "Close_icon_png", 72, 72 }, { "crtMask_png", 1470, 1125 }, { "scanlines_png", 1280, 720 },
    { "Frame_png", 1331, 754 }, { "Notches_crt_new_png", 1331, 754 }, { "rotating_silouette_opt70_png", 1960, 4150 },
    { "Singularity_crt_png", 1331, 754 }, { "milky_way_png", 1331, 754 },
    { "Death_flange_crt_static_part_png", 1331, 754 }, { "Death_flange_crt_moving_part_png", 596, 590 },
    { "Canyon_crt_png", 1331, 754 }, { "Micro_pitch_shift_base_png", 1331, 754 },
    { "Micro_pitch_shift_peacock_png", 727, 534 }, { "__ABOUTLOGO___png", 815, 381 },
};

// Pictures from the container catalogue, checked the same way.
const Picture containerPictures[] = {
    { "QBFooterLogo_png", 84, 75 }, { "QBHeaderLogo_png", 323, 75 }, { "QBHeaderUpdateNotification_png", 96, 75 },
    { "QBHeaderPresetBG_png", 750, 74 }, { "QBHeaderIconHeartOutline_png", 60, 56 },
    { "QBHeaderIconHeartSolid_png", 60, 56 }, { "QBIconArrowUp_png", 118, 90 }, { "QBIconArrowDown_png", 118, 90 },
    { "QBIconUpdate_png", 90, 75 }, { "QBIconManual_png", 66, 75 }, { "QBIconAbout_png", 75, 75 },
    { "QBIconX_png", 38, 38 },
};

// Carried, never read: they only have to be valid pictures.
const char* const productUnreadPictures[] = { "Bad_pitch_insert_png", "Bad_pitch_crt_png", "Bad_Pitch_png",
                                              "crtMaskOld_png", "Notches_crt_png", "milky_way_crt_opt_png",
                                              "quillmaninsert_png" };
const char* const containerUnreadPictures[] = { "QBHeaderAdvancedOff_png", "QBHeaderAdvancedOn_png",
                                                "QBHeaderTorvelin_png", "QBIconArrowRight_png",
                                                "QBIconArrowUp__Copy_png", "QBIconArrowDown__Copy_png",
                                                "QBIconSecretPreset_png" };

// Font resources per catalogue. Four of the names appear in both catalogues, and each catalogue
// carries its own bytes.
const char* const productFonts[] = { "Checkbook_ttf", "QBFontInterMedium_otf", "InterBold_ttf",
                                     "QBFontInterLight_otf", "QBFontInterLightItalic_otf" };
const char* const containerFonts[] = { "QBFontInterLight_otf", "QBFontInterLightItalic_otf",
                                       "QBFontInterMedium_otf", "InterBold_ttf" };

// The preset resources in catalogue order.
const char* const presetResources[] = {
    "Endtroducing_preset", "Future_Days_preset", "One_Size_Fits_All_preset", "Stratosfear_preset",
    "Watcher_of_the_Skies_preset", "Default_preset", "_100_degrees_preset", "Chemtrails_preset",
    "Computer_pocket_preset", "Desert_Mic_preset", "Digital_Nebula_preset", "Event_Horizon_preset",
    "Fear_the_Peacock_preset", "Grand_Canyon_preset", "Kingpin_preset", "Murph_preset", "Pseudo_tape_preset",
    "Singularity_default_setting_for_velmo_preset", "Spaghettification_preset", "Special_Relativity_preset",
    "Synth_groove_preset", "Tack_Piano_preset", "Unnexpected_Flanger_preset", "Bass_Gentle_Width_preset",
    "Gtr_around_the_fire_preset", "Juno_Dance_preset", "Speed_as_Mod_Wheel__preset", "Nimbra_Notches_preset",
};

// The factory list: index = position.
struct FactoryPreset
{
    const char* name;
    const char* resource;
    // Card number as stored in the preset's dspSelection attribute.
    int card;
    const char* version;
};

// Twenty-seven entries in the order the processor lists them, which differs from catalogue order.
// The velmo preset is in the catalogue but not in this list, and the Speed Wheel name keeps its
// trailing space.
const FactoryPreset factoryList[] = {
    { "Default", "Default_preset", 1, "0.0.4" },
    { "100 degrees", "_100_degrees_preset", 4, "0.1.3" },
    { "Chemtrails", "Chemtrails_preset", 2, "0.0.4" },
    { "Computer pocket", "Computer_pocket_preset", 2, "0.0.4" },
    { "Desert Mic", "Desert_Mic_preset", 4, "0.1.3" },
    { "Digital Nebula", "Digital_Nebula_preset", 2, "0.1.3" },
    { "Event Horizon", "Event_Horizon_preset", 2, "0.0.4" },
    { "Fear the Peacock", "Fear_the_Peacock_preset", 5, "0.1.3" },
    { "Grand Canyon", "Grand_Canyon_preset", 4, "0.0.4" },
    { "Kingpin", "Kingpin_preset", 3, "0.1.3" },
    { "Murph", "Murph_preset", 2, "0.0.4" },
    { "Pseudo tape", "Pseudo_tape_preset", 3, "0.0.4" },
    { "Spaghettification", "Spaghettification_preset", 2, "0.0.4" },
    { "Special Relativity", "Special_Relativity_preset", 2, "0.1.3" },
    { "Speed Wheel ", "Speed_as_Mod_Wheel__preset", 3, "0.9.0" },
    { "Synth groove", "Synth_groove_preset", 1, "0.0.4" },
    { "Tack Piano", "Tack_Piano_preset", 5, "0.1.3" },
    { "Unnexpected Flanger", "Unnexpected_Flanger_preset", 2, "0.1.3" },
    { "Nimbra Notches", "Nimbra_Notches_preset", 1, "0.0.4" },
    { "Bass Gentle Width", "Bass_Gentle_Width_preset", 5, "0.1.3" },
    { "Gtr around the fire", "Gtr_around_the_fire_preset", 4, "0.1.3" },
    { "Juno Dance", "Juno_Dance_preset", 3, "0.1.3" },
    { "Endtroducing", "Endtroducing_preset", 1, "0.9.0" },
    { "Future Days", "Future_Days_preset", 5, "0.9.0" },
    { "One Size Fits All", "One_Size_Fits_All_preset", 2, "0.9.0" },
    { "Stratosfear", "Stratosfear_preset", 3, "0.9.0" },
    { "Watcher of the Skies", "Watcher_of_the_Skies_preset", 4, "0.9.0" },
};

// Order of the PARAM children in every preset: the IDs sorted alphabetically, not the processor's
// index order of bypass, switch, wheel, knobs.
const char* const parameterOrder[] = { "BYPASS", "KNOB1", "KNOB2", "KNOB3", "KNOB4", "SWITCH", "WHEEL" };

//==================================================================================================
struct Catalogue
{
    const char* name;
    // Returns the entry's bytes and writes its size through the reference. For a name it does not
    // know it returns nullptr and sets the size to 0.
    const char* (*lookup) (const char*, int&);
    const char* (*originalFilename) (const char*);
    // Parallel arrays of count entries: names[i] is resource i, and files[i] is its original file
    // name.
    const char** names;
    const char** files;
    int count;
};

// Both catalogues are wired to their generated functions and tables so tests can loop over them.
const Catalogue product { "BinaryData", BinaryData::getNamedResource, BinaryData::getNamedResourceOriginalFilename,
                          BinaryData::namedResourceList, BinaryData::originalFilenames,
                          BinaryData::namedResourceListSize };
const Catalogue container { "ContainerBinaryData", ContainerBinaryData::getNamedResource,
                            ContainerBinaryData::getNamedResourceOriginalFilename,
                            ContainerBinaryData::namedResourceList, ContainerBinaryData::originalFilenames,
                            ContainerBinaryData::namedResourceListSize };

juce::MemoryBlock resource (const Catalogue& catalogue, const char* name)
{
    int size = 0;
    const auto* data = catalogue.lookup (name, size);
    return data == nullptr ? juce::MemoryBlock() : juce::MemoryBlock (data, (size_t) size);
}

// Decodes through JUCE's ImageCache. An unknown name gives a null Image, so isValid fails in the
// test.
juce::Image decode (const Catalogue& catalogue, const char* name)
{
    int size = 0;
    const auto* data = catalogue.lookup (name, size);
    return data == nullptr ? juce::Image() : juce::ImageCache::getFromMemory (data, size);
}

// Loads a font from memory as a typeface, or returns nullptr for an unknown name.
juce::Typeface::Ptr typeface (const Catalogue& catalogue, const char* name)
{
    int size = 0;
    const auto* data = catalogue.lookup (name, size);
    return data == nullptr ? nullptr : juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

// Reads a plugin-catalogue resource as text of exactly its stored size.
juce::String presetText (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return data == nullptr ? juce::String() : juce::String::createStringFromData (data, size);
}
} // namespace

//==================================================================================================
// Lookups

TEST (ResourceLookup, NullEmptyAndUnknownNamesGiveNothing)
{
    // Null, empty, a name without its suffix, a name in the wrong case and an unknown name must
    // all miss. The size starts at 1234 so the test sees it reset to 0.
    for (const auto* catalogue : { &product, &container })
    {
        SCOPED_TRACE (catalogue->name);

        for (const auto* name : { static_cast<const char*> (nullptr), "", "knobGrid", "KNOBGRID_PNG", "nonsense" })
        {
            int size = 1234;
            EXPECT_EQ (catalogue->lookup (name, size), nullptr) << (name == nullptr ? "(null)" : name);
            EXPECT_EQ (size, 0);
        }

        EXPECT_EQ (catalogue->originalFilename (nullptr), nullptr);
        EXPECT_EQ (catalogue->originalFilename (""), nullptr);
    }
}

// A name resolves only in its own catalogue, and the pointer returned is the generated array
// itself.
TEST (ResourceLookup, EachCatalogueKnowsOnlyItsOwnNames)
{
    int size = 0;
    EXPECT_EQ (BinaryData::getNamedResource ("knobGrid_png", size), BinaryData::knobGrid_png);
    EXPECT_EQ (size, BinaryData::knobGrid_pngSize);
    EXPECT_GT (size, 0);

    EXPECT_EQ (ContainerBinaryData::getNamedResource ("knobGrid_png", size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_EQ (BinaryData::getNamedResource ("QBIconX_png", size), nullptr);
    EXPECT_EQ (ContainerBinaryData::getNamedResource ("QBIconX_png", size), ContainerBinaryData::QBIconX_png);
    EXPECT_EQ (size, ContainerBinaryData::QBIconX_pngSize);

    // Both catalogues carry an Inter Medium of their own.
    EXPECT_EQ (BinaryData::getNamedResource ("QBFontInterMedium_otf", size), BinaryData::QBFontInterMedium_otf);
    EXPECT_EQ (ContainerBinaryData::getNamedResource ("QBFontInterMedium_otf", size),
               ContainerBinaryData::QBFontInterMedium_otf);
}

TEST (ResourceLookup, OriginalFilenamesComeFromTheNameExactly)
{
    // The file name is looked up, not rebuilt from the resource name; Death_Flange_png maps to a
    // file with a different name.
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("Speed_as_Mod_Wheel__preset"),
                  "Speed as Mod Wheel .preset");
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("Death_Flange_png"), "Vevar Ovezaz.png");
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("quillmaninsert_png"), "quill-maninsert.png");
    EXPECT_STREQ (ContainerBinaryData::getNamedResourceOriginalFilename ("QBIconArrowUp__Copy_png"),
                  "QBIconArrowUp - Copy.png");
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("_100_degrees_preset"), "100 degrees.preset");

    // No hashing here: a name with the same hash is not the name.
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("lOobGrid_png"), nullptr);
    // The container catalogue knows no preset names.
    EXPECT_EQ (ContainerBinaryData::getNamedResourceOriginalFilename ("Speed_as_Mod_Wheel__preset"), nullptr);
}

TEST (ResourceLookup, EveryListedNameResolvesToItsOwnEntry)
{
    for (const auto* catalogue : { &product, &container })
    {
        SCOPED_TRACE (catalogue->name);
        std::set<const char*> seen;

        // Each listed name must find data of nonzero size, no two entries may share a data
        // pointer, and the original file name must be the matching files[i].
        for (int i = 0; i < catalogue->count; ++i)
        {
            const auto* name = catalogue->names[i];
            int size = 0;
            const auto* data = catalogue->lookup (name, size);
            ASSERT_NE (data, nullptr) << name;
            EXPECT_GT (size, 0) << name;
            EXPECT_TRUE (seen.insert (data).second) << name << " shares its bytes with another entry";
            EXPECT_STREQ (catalogue->originalFilename (name), catalogue->files[i]) << name;
        }
    }
}

TEST (ResourceLookup, HashRuleTakesBytesAsSignedInUnsigned32Bits)
{
    // The hash starts at 0, so empty and null names both give 0. For ab it is 31 × 97 + 98 = 3105.
    static_assert (nimbra::resourceNameHash ("") == 0);
    static_assert (nimbra::resourceNameHash (nullptr) == 0);
    static_assert (nimbra::resourceNameHash ("ab") == 97u * 31u + 98u);
    // "é" is the bytes 0xC3 0xA9, read as -61 and -87: (-61 x 31 - 87) mod 2^32.
    static_assert (nimbra::resourceNameHash ("\xc3\xa9") == 4294965318u);
    // Worked out by hand with wrap-around at 2^32.
    EXPECT_EQ (nimbra::resourceNameHash ("knobGrid_png"), 4133762630u);
}

TEST (ResourceLookup, SelectsByHashAloneSoACollidingNameFindsTheResource)
{
    // 'k' + 1 and 'n' - 31 leave 31 h + byte unchanged.
    ASSERT_EQ (nimbra::resourceNameHash ("lOobGrid_png"), nimbra::resourceNameHash ("knobGrid_png"));

    int size = 0;
    // Only hashes are compared here, so the colliding name returns the knobGrid bytes and size,
    // while the exact file-name lookup rejected it above.
    EXPECT_EQ (BinaryData::getNamedResource ("lOobGrid_png", size), BinaryData::knobGrid_png);
    EXPECT_EQ (size, BinaryData::knobGrid_pngSize);
}

TEST (ResourceData, EveryResourceEndsInAZeroByteBeyondItsSize)
{
    for (const auto* catalogue : { &product, &container })
        for (int i = 0; i < catalogue->count; ++i)
        {
            int size = 0;
            // data[size] lies one past each resource; every entry must hold a 0 byte there.
            const auto* data = catalogue->lookup (catalogue->names[i], size);
            ASSERT_NE (data, nullptr);
            EXPECT_EQ (data[size], 0) << catalogue->names[i];
        }

    // So a preset reads as a zero-terminated text of exactly its size.
    for (const auto* name : presetResources)
    {
        int size = 0;
        // A strlen equal to the size also means no zero byte appears inside a preset's text.
        const auto* data = BinaryData::getNamedResource (name, size);
        ASSERT_NE (data, nullptr) << name;
        EXPECT_EQ ((int) std::strlen (data), size) << name;
    }
}

TEST (ResourceData, CataloguesHoldExactlyTheirEntriesWithPresetsInOrder)
{
    // Expected names are gathered from every list above and compared as sets with the catalogue's
    // names.
    std::set<juce::String> expectedProduct, expectedContainer, actualProduct, actualContainer;

    for (const auto& p : productPictures) expectedProduct.insert (p.name);
    for (const auto* n : productUnreadPictures) expectedProduct.insert (n);
    for (const auto* n : productFonts) expectedProduct.insert (n);
    for (const auto* n : presetResources) expectedProduct.insert (n);
    for (const auto& p : containerPictures) expectedContainer.insert (p.name);
    for (const auto* n : containerUnreadPictures) expectedContainer.insert (n);
    for (const auto* n : containerFonts) expectedContainer.insert (n);

    for (int i = 0; i < product.count; ++i) actualProduct.insert (product.names[i]);
    for (int i = 0; i < container.count; ++i) actualContainer.insert (container.names[i]);

    EXPECT_EQ (actualProduct, expectedProduct);
    EXPECT_EQ (actualContainer, expectedContainer);
    // The count must also equal the set size, so a name listed twice in a catalogue fails here.
    EXPECT_EQ (product.count, (int) expectedProduct.size());
    EXPECT_EQ (container.count, (int) expectedContainer.size());

    // Preset entries taken in catalogue order must match presetResources exactly, order included.
    juce::StringArray presetsInCatalogueOrder;
    for (int i = 0; i < product.count; ++i)
        if (juce::String (product.names[i]).endsWith ("_preset"))
            presetsInCatalogueOrder.add (product.names[i]);

    EXPECT_EQ (presetsInCatalogueOrder, juce::StringArray (presetResources, (int) std::size (presetResources)));
}

//==================================================================================================
// Pictures and fonts

TEST (ResourcePictures, EveryPictureDecodesAtItsSize)
{
    // Each drawn picture must decode at its listed size with alpha; the unread ones only need to
    // decode.
    for (const auto& [catalogue, pictures, count] : { std::tuple (&product, productPictures, std::size (productPictures)),
                                                      std::tuple (&container, containerPictures, std::size (containerPictures)) })
        for (size_t i = 0; i < count; ++i)
        {
            const auto image = decode (*catalogue, pictures[i].name);
            ASSERT_TRUE (image.isValid()) << pictures[i].name;
            EXPECT_EQ (image.getWidth(), pictures[i].width) << pictures[i].name;
            EXPECT_EQ (image.getHeight(), pictures[i].height) << pictures[i].name;
            EXPECT_TRUE (image.hasAlphaChannel()) << pictures[i].name;
        }

    for (const auto* name : productUnreadPictures)
        EXPECT_TRUE (decode (product, name).isValid()) << name;
    for (const auto* name : containerUnreadPictures)
        EXPECT_TRUE (decode (container, name).isValid()) << name;
}

TEST (ResourcePictures, MasksAreOpaqueWhereTheirPicturesShow)
{
    // The editor clips to a mask's alpha: an empty mask would hide its picture altogether.
    const auto insertMask = decode (product, "Maskinsert_png");
    const auto insert = decode (product, "notches_png");
    // The sampled points are picture centres: 618 × 148 gives (309, 74), 86 × 122 gives (43, 61),
    // and 1470 × 1125 gives (735, 562). The corners are expected to be clear.
    EXPECT_EQ (insertMask.getPixelAt (309, 74).getAlpha(), 255);
    EXPECT_EQ (insert.getPixelAt (309, 74).getAlpha(), 255);
    EXPECT_EQ (insertMask.getPixelAt (0, 0).getAlpha(), 0);

    for (const auto* mask : { "Switch_1_Mask_png", "switch_2_mask_png" })
        EXPECT_EQ (decode (product, mask).getPixelAt (43, 61).getAlpha(), 255) << mask;

    EXPECT_EQ (decode (product, "crtMask_png").getPixelAt (735, 562).getAlpha(), 255);
    EXPECT_EQ (decode (product, "crtMask_png").getPixelAt (0, 0).getAlpha(), 0);
}

TEST (ResourceFonts, EveryFontLoadsAsATypeface)
{
    for (const auto& [catalogue, names, count] : { std::tuple (&product, productFonts, std::size (productFonts)),
                                                   std::tuple (&container, containerFonts, std::size (containerFonts)) })
        for (size_t i = 0; i < count; ++i)
        {
            // A typeface that loads but draws nothing gives a width near 0, so Nimbra at height 20
            // must be wider than 10.
            const auto face = typeface (*catalogue, names[i]);
            ASSERT_NE (face, nullptr) << names[i];
            EXPECT_GT (juce::Font (face).withHeight (20.0f).getStringWidthFloat ("Nimbra"), 10.0f) << names[i];

            // Inter fonts must register under a family name starting with Inter.
            if (juce::String (names[i]).contains ("Inter"))
                EXPECT_TRUE (face->getName().startsWith ("Inter")) << names[i] << ": " << face->getName();
        }
}

TEST (ResourceFonts, CrtTextsFitTheirAreasOnTheScreen)
{
    const auto checkbook = typeface (product, "Checkbook_ttf");
    ASSERT_NE (checkbook, nullptr);

    // The longest texts that the screen writes, at their sizes, against the width of their areas.
    struct Fit
    {
        const char* text;
        float height, kerning, width;
    };

    const Fit fits[] = {
        { "1/16 Trip.", 80.0f, 0.0f, 342.0f },   // wheel value in sync mode: the wheel's text area
        { "0.500Hz", 80.0f, 0.0f, 342.0f },      // wheel value
        { "500ms", 80.0f, 0.0f, 222.0f },        // knob 1 value: its text area
        { "-99%", 80.0f, 0.0f, 222.0f },
        { "-70.0dB", 36.0f, 0.0f, 162.0f },      // knobs 2 to 4 values
        { "100.0ms", 36.0f, 0.0f, 162.0f },
        { "*WET ONLY*", 36.0f, 0.075f, 220.0f }, // switch caption, along its turned area
        { "*BYPASS*", 36.0f, 0.075f, 220.0f },
        { "PRE DLY", 36.0f, 0.075f, 200.0f },    // captions in their cells
        { "SPAGH.", 36.0f, 0.075f, 160.0f },
        { "DLY R", 36.0f, 0.075f, 160.0f },
        { "<-->", 36.0f, 0.075f, 160.0f },
    };

    for (const auto& fit : fits)
    {
        // Each text must fit its area yet take more than 30 % of it. The kerning factor adds the
        // same extra spacing the screen uses.
        const auto width = juce::Font (checkbook).withHeight (fit.height).withExtraKerningFactor (fit.kerning)
                               .getStringWidthFloat (fit.text);
        EXPECT_LE (width, fit.width) << fit.text << " at " << fit.height;
        EXPECT_GT (width, fit.width * 0.3f) << fit.text << ": the font draws nothing useful";
    }
}

// The CRT face is cut at build time to Basic Latin and Latin-1. Every character there must draw as
// with the full face: JUCE draws a glyph from its outline and places it by its advance, so equal
// outlines, advances and line metrics mean equal text.
namespace
{
// Printable Basic Latin from 0x20 to 0x7e and Latin-1 from 0xa0 to 0xff; control characters and
// DEL fall outside.
bool isCrtCharacter (juce::juce_wchar c)
{
    return (c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff);
}

// Outline of the first glyph the face maps for the character, or an empty path when it gives none.
juce::Path outlineOf (const juce::Typeface::Ptr& face, juce::juce_wchar c)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    face->getGlyphPositions (juce::String::charToString (c), glyphs, offsets);

    juce::Path outline;
    if (! glyphs.isEmpty())
        face->getOutlineForGlyph (glyphs.getFirst(), outline);
    return outline;
}
} // namespace

TEST (ResourceFonts, CrtFaceDrawsEveryLatinCharacterAsTheFullFaceDoes)
{
    const auto cut = typeface (product, "Checkbook_ttf");
    ASSERT_NE (cut, nullptr);

    juce::MemoryBlock original;
    // NIMBRA_CRT_FONT_ORIGINAL is a macro naming the full font file on disk.
    ASSERT_TRUE (juce::File (NIMBRA_CRT_FONT_ORIGINAL).loadFileAsData (original));
    const auto full = juce::Typeface::createSystemTypefaceFor (original.getData(), original.getSize());
    ASSERT_NE (full, nullptr);

    // Name, ascent, descent and the height-to-points factor must match exactly, since they place
    // every line.
    EXPECT_EQ (cut->getName(), full->getName());
    EXPECT_EQ (cut->getAscent(), full->getAscent());
    EXPECT_EQ (cut->getDescent(), full->getDescent());
    EXPECT_EQ (cut->getHeightToPointsFactor(), full->getHeightToPointsFactor());

    for (juce::juce_wchar c = 0x20; c <= 0xff; ++c)
    {
        if (! isCrtCharacter (c))
            continue;

        const auto text = juce::String::charToString (c);
        // Width and outline are compared character by character.
        EXPECT_EQ (cut->getStringWidth (text), full->getStringWidth (text)) << "U+" << juce::String::toHexString ((int) c);
        EXPECT_TRUE (outlineOf (cut, c) == outlineOf (full, c)) << "U+" << juce::String::toHexString ((int) c);
    }

    // Whole texts of the screen, spaced as the screen spaces its captions.
    for (const auto* text : { "1/16 Trip.", "0.500Hz", "-70.0dB", "*WET ONLY*", "100.0ms", "SPAGH.", "<-->", "45\xc2\xb0" })
    {
        // fromUTF8 turns the byte string into characters, so each non-ASCII character is measured
        // once and not byte by byte.
        const auto utf8 = juce::String::fromUTF8 (text);
        EXPECT_EQ (juce::Font (cut).withHeight (36.0f).withExtraKerningFactor (0.075f).getStringWidthFloat (utf8),
                   juce::Font (full).withHeight (36.0f).withExtraKerningFactor (0.075f).getStringWidthFloat (utf8))
            << text;
    }

    // What the screen never draws is gone: a kana draws the missing-glyph box in the cut face.
    const juce::juce_wchar kana = 0x30c9, unmapped = 0xfffe;
    EXPECT_FALSE (outlineOf (full, kana) == outlineOf (full, unmapped));
    EXPECT_TRUE (outlineOf (cut, kana) == outlineOf (cut, unmapped));
}

TEST (ResourceFonts, CrtFaceHoldsEveryCharacterOfEveryParameterText)
{
    PluginProcessor processor;
    // The switch is fetched by its ID so the loop can turn sync off and on for each card.
    auto* switchParameter = processor.getParameterState().getParameter ("SWITCH");
    ASSERT_NE (switchParameter, nullptr);

    juce::String texts;

    for (int card = 0; card < numCardSelections; ++card)
    {
        processor.setDSPSelection (card);

        // The switch turns the wheel of the rate cards into tempo divisions.
        for (const float switchValue : { 0.0f, 1.0f })
        {
            switchParameter->setValueNotifyingHost (switchValue);

            for (auto* parameter : processor.getParameters())
            {
                texts << parameter->getName (64) << parameter->getLabel();

                // Steps of 1/26 include each k/13 at step 2k, so every tempo division text is
                // collected once the wheel is synced.
                for (int step = 0; step <= 26; ++step)
                    texts << parameter->getText ((float) step / 26.0f, 64);
            }
        }
    }

    // Every character of every collected text must lie in the cut face's range.
    for (auto c = texts.getCharPointer(); ! c.isEmpty(); ++c)
        EXPECT_TRUE (isCrtCharacter (*c)) << "U+" << juce::String::toHexString ((int) *c);
}

//==================================================================================================
// Factory presets

TEST (FactoryPresets, ProcessorListsTheTwentySevenTextsInOrder)
{
    PluginProcessor processor;
    // Texts come in factoryList order, and each must equal its preset resource unchanged.
    const auto texts = processor.getFactoryPresets();
    ASSERT_EQ (texts.size(), (int) std::size (factoryList));

    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ (texts[i], presetText (factoryList[i].resource)) << i;
}

TEST (FactoryPresets, EveryPresetHasItsFixedFieldsAndSevenParameters)
{
    for (const auto* name : presetResources)
    {
        SCOPED_TRACE (name);
        const auto text = presetText (name);
        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);
        ASSERT_TRUE (xml->hasTagName ("Parameters"));

        const char* attributes[] = { "presetName", "companyName", "pluginName", "version", "dspSelection" };
        // Exactly five attributes, in this order.
        ASSERT_EQ (xml->getNumAttributes(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (xml->getAttributeName (i), attributes[i]);

        EXPECT_EQ (xml->getStringAttribute ("companyName"), "Quillbird");
        EXPECT_EQ (xml->getStringAttribute ("pluginName"), "QBNimbra");
        EXPECT_FALSE (text.containsChar ('\r'));

        ASSERT_EQ (xml->getNumChildElements(), 7);
        for (int i = 0; i < 7; ++i)
        {
            const auto* param = xml->getChildElement (i);
            EXPECT_TRUE (param->hasTagName ("PARAM"));
            EXPECT_EQ (param->getStringAttribute ("id"), parameterOrder[i]);
            const auto value = param->getStringAttribute ("value");
            // Only digits and a point are allowed: no sign, no exponent, no comma.
            EXPECT_TRUE (value.containsOnly ("0123456789.")) << value;
            EXPECT_GE (value.getDoubleValue(), 0.0);
            EXPECT_LE (value.getDoubleValue(), 1.0);
        }
        // The first child is BYPASS, and every preset stores it off.
        EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("value"), "0.0");

        // The layout is the XML writer's own (declaration, empty line, wrapped attributes), with
        // line feeds: writing the parsed tree again gives the same text.
        juce::XmlElement::TextFormat format;
        format.newLineChars = "\n";
        // Any difference in layout, attribute order or number text fails this comparison.
        EXPECT_EQ (xml->toString (format), text);

        // The state turns it into a tree as a preset load does.
        EXPECT_TRUE (juce::ValueTree::fromXml (*xml).hasType ("Parameters"));
    }
}

TEST (FactoryPresets, NamesCardsAndVersionsFollowTheFactoryList)
{
    for (const auto& preset : factoryList)
    {
        SCOPED_TRACE (preset.resource);
        const auto xml = juce::parseXML (presetText (preset.resource));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("presetName"), preset.name);
        EXPECT_EQ (xml->getIntAttribute ("dspSelection"), preset.card);
        EXPECT_EQ (xml->getStringAttribute ("version"), preset.version);
    }

    // The velmo preset is in the catalogue but not the factory list, so its name and card are
    // checked here.
    const auto velmo = juce::parseXML (presetText ("Singularity_default_setting_for_velmo_preset"));
    ASSERT_NE (velmo, nullptr);
    EXPECT_EQ (velmo->getIntAttribute ("dspSelection"), 2);
    EXPECT_EQ (velmo->getStringAttribute ("presetName"), "Singularity default setting (for velmo)");
}

TEST (FactoryPresets, FixedValueRowsAreAsPublished)
{
    // Compared as text, so the stored digits must match exactly; Default and Nimbra Notches carry
    // the same row. Its KNOB1 entry matches the Notches knob 1 reset value of 0.585859.
    const juce::StringArray defaultRow { "0.0", "0.5858585834503174", "0.0", "0.5", "0.5", "0.0", "0.4274558126926422" };
    const juce::StringArray kingpinRow { "0.0", "0.2979806065559387", "0.3659031093120575", "0.8170732259750366",
                                         "0.5597959160804749", "1.0", "0.0" };

    for (const auto& [resource, row] : { std::pair ("Default_preset", defaultRow),
                                         std::pair ("Nimbra_Notches_preset", defaultRow),
                                         std::pair ("Kingpin_preset", kingpinRow) })
    {
        const auto xml = juce::parseXML (presetText (resource));
        ASSERT_NE (xml, nullptr);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ (xml->getChildElement (i)->getStringAttribute ("value"), row[i]) << resource << " " << parameterOrder[i];
    }
}
