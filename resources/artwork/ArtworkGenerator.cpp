// Draws every picture of the two resource catalogues into a folder, as ARGB PNG files.
//
//   nimbra_artwork_generator OUTPUT_FOLDER FONT_FOLDER FILE_LIST
//
// FONT_FOLDER holds the catalogues' font files (the build copies them there first), so the
// pictures' text is set in the same fonts as the plug-in's. FILE_LIST names, one a line, the
// pictures that the catalogues embed; the generator refuses to run when it would draw a different
// set, so a renamed picture fails here instead of in the assembler.

#include "resources/artwork/ArtKit.h"

#include <cstdio>

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream png;
    juce::PNGImageFormat format;

    if (! format.writeImageToStream (image, png))
        return false;

    // Leave an unchanged file alone: the build checks the outputs again after this step, so the
    // catalogue objects that embed unchanged pictures stay built.
    if (file.existsAsFile() && file.getSize() == (juce::int64) png.getDataSize())
    {
        juce::MemoryBlock old;
        if (file.loadFileAsData (old) && old == png.getMemoryBlock())
            return true;
    }

    return file.replaceWithData (png.getData(), png.getDataSize());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: %s OUTPUT_FOLDER FONT_FOLDER FILE_LIST\n", argv[0]);
        return 2;
    }

    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File fontFolder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    if (! output.createDirectory())
    {
        std::fprintf (stderr, "artwork: cannot create %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }

    const auto fonts = art::Fonts::load (fontFolder);

    art::PictureList pictures;
    art::addPanelPictures (pictures, fonts);
    art::addCardPictures (pictures, fonts);
    art::addCrtPictures (pictures, fonts);
    art::addContainerPictures (pictures, fonts);

    juce::StringArray expected, drawn;
    expected.addLines (juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]).loadFileAsString());
    expected.removeEmptyStrings();
    for (const auto& picture : pictures)
        drawn.add (picture.fileName);
    expected.sort (false);
    drawn.sort (false);

    if (expected != drawn)
    {
        for (const auto& name : expected)
            if (! drawn.contains (name))
                std::fprintf (stderr, "artwork: nothing draws %s\n", name.toRawUTF8());
        for (const auto& name : drawn)
            if (! expected.contains (name))
                std::fprintf (stderr, "artwork: no catalogue embeds %s\n", name.toRawUTF8());
        return 1;
    }

    const auto start = juce::Time::getMillisecondCounterHiRes();

    const bool reportEach = juce::SystemStats::getEnvironmentVariable ("NIMBRA_ARTWORK_TIMES", {}).isNotEmpty();
    juce::int64 totalBytes = 0;

    // One picture after another: drawing them on several threads crashed here (the typefaces and
    // their glyph caches are shared).
    for (const auto& picture : pictures)
    {
        const auto began = juce::Time::getMillisecondCounterHiRes();
        const auto file = output.getChildFile (picture.fileName);

        if (! writePng (picture.draw(), file))
        {
            std::fprintf (stderr, "artwork: cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }

        totalBytes += file.getSize();

        if (reportEach)
            std::printf ("  %-40s %8lld bytes %6.0f ms\n", picture.fileName.toRawUTF8(), (long long) file.getSize(),
                         juce::Time::getMillisecondCounterHiRes() - began);
    }

    std::printf ("artwork: %d pictures, %lld bytes, %.0f ms\n", (int) pictures.size(),
                 (long long) totalBytes, juce::Time::getMillisecondCounterHiRes() - start);
    return 0;
}
