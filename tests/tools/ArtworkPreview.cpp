// Draws pictures to look at from the built catalogues into a folder:
//   nimbra_artwork_preview <folder>
// artwork-contact-sheet.png (every picture of both catalogues), artwork-panel-preview.png (the
// panel put together as the editor paints it) and artwork-visualisers-preview.png (the five
// visualisers as the screen shows them).

#include "BinaryData.h"
#include "ContainerBinaryData.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>
#include <utility>
#include <vector>

namespace
{
// Holds one generated resource table. names[i] and files[i] describe the same resource, so main
// can filter on the original file name and then look up by resource name.
struct Catalogue
{
    // Takes a resource name, writes the byte count into the int reference, and returns the data,
    // or nullptr when the name is unknown.
    const char* (*lookup) (const char*, int&);
    const char** names;
    const char** files;
    int count;
};

const Catalogue product { BinaryData::getNamedResource, BinaryData::namedResourceList, BinaryData::originalFilenames,
                          BinaryData::namedResourceListSize };
const Catalogue container { ContainerBinaryData::getNamedResource, ContainerBinaryData::namedResourceList,
                            ContainerBinaryData::originalFilenames, ContainerBinaryData::namedResourceListSize };

// Returns a null image when the catalogue has no resource of that name, or when loadFrom cannot
// decode the bytes. Drawing a null image paints nothing, so a missing picture leaves a blank spot
// instead of stopping the run.
juce::Image decode (const Catalogue& catalogue, const char* name)
{
    int size = 0;
    const auto* data = catalogue.lookup (name, size);
    return data == nullptr ? juce::Image() : juce::ImageFileFormat::loadFrom (data, (size_t) size);
}
} // namespace

int main (int argc, char** argv)
{
    // A wrong argument count exits with 2, which keeps it apart from the 1 returned when the
    // folder or a file cannot be written.
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <folder>\n";
        return 2;
    }

    constexpr int cell = 240, columns = 8, label = 28;
    std::vector<std::pair<juce::String, juce::Image>> all;

    // The product catalogue comes first, then the container one, in table order. Only entries
    // whose original file ends in .png (any case) are kept, each labelled with its resource name.
    for (const auto* catalogue : { &product, &container })
        for (int i = 0; i < catalogue->count; ++i)
            if (juce::String (catalogue->files[i]).endsWithIgnoreCase (".png"))
                all.emplace_back (catalogue->names[i], decode (*catalogue, catalogue->names[i]));

    // Rounds up. For example, 17 pictures in 8 columns gives (17 + 7) / 8 = 3 rows, so the sheet
    // is 1920 x 804.
    const int rows = ((int) all.size() + columns - 1) / columns;
    juce::Image sheet (juce::Image::ARGB, columns * cell, rows * (cell + label), true);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff6e6e6e));
        for (size_t i = 0; i < all.size(); ++i)
        {
            // Picture i goes in column i % 8 and row i / 8. Each row is cell + label tall, so i =
            // 9 lands at x 240, y 268.
            const juce::Rectangle<float> area ((float) ((int) i % columns * cell), (float) ((int) i / columns * (cell + label)),
                                               (float) cell, (float) cell);
            g.setColour (juce::Colour (0xff3a3a3a));
            g.fillRect (area.reduced (3.0f));
            g.drawImage (all[i].second, area.reduced (6.0f), juce::RectanglePlacement::centred);
            g.setColour (juce::Colours::white);
            g.setFont (13.0f);
            // The label fills the 28-pixel strip just below its cell, and the final true shortens
            // names that are too wide with an ellipsis.
            g.drawText (all[i].first, area.withY (area.getBottom()).withHeight ((float) label), juce::Justification::centred, true);
        }
    }

    // The panel: background centred on the 1800 x 1830 editor, the screen's own fill, frame and a
    // visualiser through the mask, then the controls at their places.
    juce::Image panel (juce::Image::ARGB, 1800, 1830, true);
    {
        juce::Graphics g (panel);
        const auto background = decode (product, "Nimbra_BG_png");
        // Centres the background vertically at x 0. A background taller than 1830 gets a negative
        // y and is cropped equally at top and bottom.
        g.drawImageAt (background, 0, (1830 - background.getHeight()) / 2);

        {
            // The saved state brings back the origin and the clip when this block ends, so the
            // controls below draw in panel coordinates without the screen mask.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (170, 117);
            // The mask's alpha limits every later drawing in this block, placed at the new origin
            // (170, 117) with the identity transform.
            g.reduceClipRegion (decode (product, "crtMask_png"), {});
            g.setColour (juce::Colour (0x66004300));
            g.fillRoundedRectangle ({ 0.0f, 0.0f, 1470.0f, 1125.0f }, 35.0f);
            g.drawImage (decode (product, "Frame_png"), { 67.0f, 61.0f, 1331.0f, 754.0f });
            g.drawImage (decode (product, "Notches_crt_new_png"), { 67.0f, 61.0f, 1331.0f, 754.0f });
            // Copies one 196 x 415 cell of the silhouette sheet, at column 3 and row 8 (source
            // 588, 3320), unscaled to 634, 230 inside the screen.
            g.drawImage (decode (product, "rotating_silouette_opt70_png"), 67 + 567, 61 + 169, 196, 415, 3 * 196, 8 * 415, 196, 415);
        }

        // Frames sit ten to a row, each the size of area. For example, wheel frame 42 is column 2,
        // row 4, which means source 634, 444 in the 317 x 111 grid.
        auto drawCell = [&g] (const juce::Image& sheet, int frame, juce::Rectangle<int> area)
        {
            g.drawImage (sheet, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                         frame % 10 * area.getWidth(), frame / 10 * area.getHeight(), area.getWidth(), area.getHeight());
        };
        const auto knobs = decode (product, "knobGrid_png");
        drawCell (decode (product, "wheelGrid_png"), 42, { 450, 1403, 317, 111 });
        // Knob frames 0, 50, 80 and 99 show the grid's settings from its first frame to its last.
        drawCell (knobs, 0, { 881, 1388, 102, 105 });
        drawCell (knobs, 50, { 1070, 1388, 102, 105 });
        drawCell (knobs, 80, { 1261, 1388, 102, 105 });
        drawCell (knobs, 99, { 1449, 1388, 102, 105 });

        // Draws the picture at its own size at `at`, visible only where the mask is opaque. The
        // state is restored on return.
        auto drawMasked = [&g] (const juce::Image& picture, const juce::Image& mask, juce::Point<int> at)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (at);
            g.reduceClipRegion (mask, {});
            g.drawImageAt (picture, 0, 0);
        };
        // Bypass off (its picture shows), the mode switch on (the background shows).
        drawMasked (decode (product, "switch1_png"), decode (product, "Switch_1_Mask_png"), { 175, 1399 });
        drawMasked (decode (product, "notches_png"), decode (product, "Maskinsert_png"), { 558, 1557 });
        drawMasked (decode (product, "Switch_eject_png"), decode (product, "Switch_eject_mask_png"), { 1181, 1586 });
    }

    // The five visualisers as the screen shows them, each at a state half-way through its range.
    constexpr int cellW = 1331, cellH = 754;
    // Five half-size screens, two per row, fill three rows: 754 * 3 / 2 + 2 = 1133 pixels tall.
    juce::Image visualisers (juce::Image::ARGB, cellW, cellH * 3 / 2 + 2, true);
    {
        juce::Graphics sheetGraphics (visualisers);
        sheetGraphics.fillAll (juce::Colours::black);
        const juce::Rectangle<float> full (0.0f, 0.0f, (float) cellW, (float) cellH);

        for (int card = 1; card <= 5; ++card)
        {
            // Each card is painted at full size into its own image and only scaled down when it is
            // copied onto the sheet.
            juce::Image screen (juce::Image::ARGB, cellW, cellH, true);
            juce::Graphics g (screen);
            // The translucent green is laid over a near-black fill, as the screen's own fill is.
            g.fillAll (juce::Colour (0xff050b07));
            g.fillAll (juce::Colour (0x66004300));
            g.drawImage (decode (product, "Frame_png"), full);

            switch (card)
            {
                case 1:
                    g.drawImage (decode (product, "Notches_crt_new_png"), full);
                    g.drawImage (decode (product, "rotating_silouette_opt70_png"), 567, 169, 196, 415, 7 * 196, 6 * 415, 196, 415);
                    break;
                case 2:
                    g.drawImage (decode (product, "milky_way_png"), full);
                    g.drawImage (decode (product, "Frame_png"), full);
                    // The shear moves each row by 0.3 * y. The translation of -113.1 (0.3 * 754 /
                    // 2) leaves the middle row where it was.
                    g.addTransform (juce::AffineTransform::shear (0.3f, 0.0f).translated (-0.3f * cellH * 0.5f, 0.0f));
                    g.drawImage (decode (product, "Singularity_crt_png"), full);
                    break;
                case 3:
                    g.drawImage (decode (product, "Death_flange_crt_static_part_png"), full);
                    // Turns the moving part by 0.6 radians about 663, 295 before it is drawn 365
                    // pixels in.
                    g.addTransform (juce::AffineTransform::rotation (0.6f, 663.0f, 295.0f));
                    g.drawImageAt (decode (product, "Death_flange_crt_moving_part_png"), 365, 0);
                    break;
                case 4:
                {
                    const auto picture = decode (product, "Canyon_crt_png");
                    const double scale = 0.75;
                    // Crops the lower-right part and stretches it over the cell. With scale 0.75
                    // the source starts at 334, 190 and is 994 x 561.
                    g.drawImage (picture, 0, 0, cellW, cellH, (int) (cellW - scale * cellW) + 2, (int) (cellH - scale * cellH) + 2,
                                 (int) (scale * cellW) - 4, (int) (scale * cellH) - 4);
                    break;
                }
                default:
                {
                    g.drawImage (decode (product, "Micro_pitch_shift_base_png"), full);
                    const auto peacock = decode (product, "Micro_pitch_shift_peacock_png");
                    // Here left is 665 - 298 = 367, which centres the 596-wide peacock. The faint
                    // copies sit 332 to either side, and the opaque one is drawn last, on top.
                    const int left = cellW / 2 - 298, shift = 332;
                    g.setOpacity (0.35f);
                    g.drawImage (peacock, { (float) (left - shift), 219.0f, 596.0f, 590.0f });
                    g.drawImage (peacock, { (float) (left + shift), 219.0f, 596.0f, 590.0f });
                    g.setOpacity (1.0f);
                    g.drawImage (peacock, { (float) left, 219.0f, 596.0f, 590.0f });
                    break;
                }
            }

            const int index = card - 1;
            // Card index goes to column index % 2 and row index / 2 at half size, 2 pixels smaller
            // for a gap. For example, card 5 lands at 0, 754.
            sheetGraphics.drawImage (screen, { (float) (index % 2 * cellW / 2), (float) (index / 2 * cellH / 2),
                                               (float) cellW / 2.0f - 2.0f, (float) cellH / 2.0f - 2.0f });
        }
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    // A folder that already exists counts as created.
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& [fileName, image] : { std::pair ("artwork-contact-sheet.png", sheet),
                                           std::pair ("artwork-panel-preview.png", panel),
                                           std::pair ("artwork-visualisers-preview.png", visualisers) })
    {
        const auto file = folder.getChildFile (fileName);
        // Deleting the file first matters because FileOutputStream writes at the end of an
        // existing file, so an old PNG would otherwise stay ahead of the new bytes.
        file.deleteFile();
        juce::FileOutputStream out (file);

        // Stops at the first file that cannot be opened or encoded. Files written before it stay
        // in the folder.
        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        // Each written file's full path is printed, one per line.
        std::cout << file.getFullPathName() << "\n";
    }

    return 0;
}
