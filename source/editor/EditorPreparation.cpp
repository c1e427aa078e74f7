#include "source/editor/EditorPreparation.h"

#include "BinaryData.h"
#include "ContainerBinaryData.h"
#include "container/assets/QBAssets.h"
#include "container/frame/QBAudioProcessorEditor.h"
#include "source/PluginEditor.h"
#include "source/editor/Typefaces.h"
#include "source/editor/WindowBufferAhead.h"
#include "source/editor/crt/CrtLayout.h"
#include "source/editor/crt/ScanlineGlow.h"
#include "source/editor/visualisers/CardPicture.h"
#include "source/parameters/DSPSelection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#define NIMBRA_PICTURE(name) pictures::Resource { BinaryData::name, BinaryData::name##Size }
#define NIMBRA_FRAME_PICTURE(name) pictures::Resource { ContainerBinaryData::name, ContainerBinaryData::name##Size }

std::vector<pictures::Resource> EditorPreparation::panelAndScreenPictures()
{
    return { NIMBRA_PICTURE (Nimbra_BG_png), NIMBRA_PICTURE (wheelGrid_png), NIMBRA_PICTURE (knobGrid_png),
             NIMBRA_PICTURE (Frame_png), NIMBRA_PICTURE (switch1_png), NIMBRA_PICTURE (Switch_1_Mask_png),
             NIMBRA_PICTURE (switch2_png), NIMBRA_PICTURE (switch_2_mask_png), NIMBRA_PICTURE (Maskinsert_png),
             NIMBRA_PICTURE (Switch_eject_png), NIMBRA_PICTURE (Switch_eject_mask_png),
             // The frame's, which its header, footer and preset strip take from JUCE's image cache
             // as they are built, before the editor's own pictures.
             NIMBRA_FRAME_PICTURE (QBHeaderLogo_png), NIMBRA_FRAME_PICTURE (QBFooterLogo_png),
             NIMBRA_FRAME_PICTURE (QBHeaderUpdateNotification_png), NIMBRA_FRAME_PICTURE (QBHeaderPresetBG_png),
             NIMBRA_FRAME_PICTURE (QBIconArrowUp_png), NIMBRA_FRAME_PICTURE (QBIconArrowDown_png),
             NIMBRA_FRAME_PICTURE (QBHeaderIconHeartOutline_png), NIMBRA_FRAME_PICTURE (QBHeaderIconHeartSolid_png) };
}

bool EditorPreparation::isDrawnWholeAtOwnSize (const pictures::Resource& resource)
{
    // The panel's background, the screen's frame and the cards' screen backgrounds, which fill
    // the screen's cell; the rest are cut into filmstrip frames or moved about.
    for (const auto* data : { BinaryData::Nimbra_BG_png, BinaryData::Frame_png, BinaryData::Notches_crt_new_png,
                              BinaryData::Singularity_crt_png, BinaryData::milky_way_png,
                              BinaryData::Death_flange_crt_static_part_png, BinaryData::Micro_pitch_shift_base_png })
        if (resource.data == data)
            return true;

    return false;
}

std::vector<pictures::Resource> EditorPreparation::cardPictures (int card)
{
    switch (card)
    {
        case NOTCHES:           return { NIMBRA_PICTURE (notches_png), NIMBRA_PICTURE (Notches_crt_new_png), NIMBRA_PICTURE (rotating_silouette_opt70_png) };
        case SINGULARITY:       return { NIMBRA_PICTURE (Singularity_insert_png), NIMBRA_PICTURE (milky_way_png), NIMBRA_PICTURE (Singularity_crt_png) };
        case DEATH_FLANGE:      return { NIMBRA_PICTURE (Death_flange_insert_png), NIMBRA_PICTURE (Death_flange_crt_static_part_png),
                                         NIMBRA_PICTURE (Death_flange_crt_moving_part_png) };
        case CANYON:            return { NIMBRA_PICTURE (Canyon_insert_png), NIMBRA_PICTURE (Canyon_crt_png) };
        case MICRO_PITCH_SHIFT: return { NIMBRA_PICTURE (Micro_Pitch_shift_insert_png), NIMBRA_PICTURE (Micro_pitch_shift_base_png),
                                         NIMBRA_PICTURE (Micro_pitch_shift_peacock_png) };
        default:                return {};
    }
}

EditorPreparation::EditorPreparation()
{
    // The screen's mask and scanlines first, then the glow that is made of them: it takes as long
    // as a large picture.
    const auto mask = NIMBRA_PICTURE (crtMask_png), scanlines = NIMBRA_PICTURE (scanlines_png);
    jobs.add ([this, mask, scanlines]
    {
        auto glass = pictures::decode (mask);
        auto lines = pictures::decode (scanlines);
        auto glow = ScanlineGlow::render (lines, glass.getBounds());
        hold (glass, true);
        hold (lines, false);
        hold (glow.image, true);

        // JUCE's image cache is filled on the message thread only.
        juce::MessageManager::callAsync ([mask, scanlines, glass, lines, glow]
        {
            pictures::offerToCache (mask, glass);
            pictures::offerToCache (scanlines, lines);
            ScanlineGlow::offerToCache (glow, lines, glass.getBounds());
        });
    });

    queue (panelAndScreenPictures());

    // Typefaces and the system's font list belong to the message thread: one message each, so
    // that what else is waiting there (a host's call, a label's update) gets in between them.
    for (auto* prepare : { +[] { typefaces::checkbook(); },
                           +[] { typefaces::interBold(); },
                           +[] { QBAssets::interMedium(); },
                           +[] { QBAssets::interLight(); },
                           +[] { QBAssets::interLightItalic(); },
                           +[] { juce::ignoreUnused (juce::Font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain).getStringWidthFloat ("Nimbra")); },
                           // The desktop and its displays: on Linux JUCE asks a child process
                           // (gsettings) for the theme and the scale the first time.
                           +[] { juce::ignoreUnused (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()); } })
        juce::MessageManager::callAsync (prepare);
}

#undef NIMBRA_PICTURE

// The jobs go first (the last member): a picture being decoded is finished, the ones still queued
// are dropped.
EditorPreparation::~EditorPreparation()
{
    juce::MessageManager::callAsync (juce::nimbraLetGoOfWindowBufferAhead);
}

void EditorPreparation::prepareCard (int card)
{
    {
        const std::scoped_lock guard (lock);

        if (card < 0 || card >= (int) cardQueued.size() || cardQueued[(size_t) card])
            return;

        cardQueued[(size_t) card] = true;
    }

    queue (cardPictures (card));
}

void EditorPreparation::prepareScale (double sizeRatio, bool windowIsTheEditors)
{
    // The scale the frame will have: its width in whole pixels over the design width.
    const auto scale = (float) (int) (PluginEditor::designWidth * sizeRatio) / (float) PluginEditor::designWidth;

    if (! (scale > 0.0f) || targetScale.exchange (scale) == scale)
        return;

    // Those decoded before the scale was known; the rest are resampled as they are decoded.
    jobs.add ([this, scale]
    {
        std::vector<juce::Image> pictures;

        {
            const std::scoped_lock guard (lock);
            pictures = prescalable;
        }

        for (const auto& picture : pictures)
            prescale (picture, scale);
    });

    // The window's back buffer at that size (the display's scale taken as 1), made and touched on
    // the message thread, which the windowing belongs to.
    if (windowIsTheEditors)
    {
        const auto window = QBAudioProcessorEditor::windowSizeFor ({ PluginEditor::designWidth, QBAudioProcessorEditor::frameHeightFor (PluginEditor::designHeight) },
                                                                   sizeRatio);
        juce::MessageManager::callAsync ([window] { juce::nimbraMakeWindowBufferAhead (window.x, window.y); });
    }

    // A moving card picture's frame buffers at that scale (a new picture's memory is handed over
    // page by page at first touch, a good part of a first opening on a virtual machine), kept in
    // the frame buffers on the message thread, which they belong to.
    jobs.add ([scale]
    {
        auto made = CardPicture::makeFrameBuffers (CardPicture::frameFor ({ crt::visualiserCell.getWidth(), crt::visualiserCell.getHeight() }, scale));

        juce::MessageManager::callAsync ([made = std::move (made)]() mutable
        {
            const juce::SharedResourcePointer<FrameBuffers> buffers;

            for (auto& image : made)
                buffers->keep (std::exchange (image, juce::Image()));
        });
    });
}

void EditorPreparation::prescale (const juce::Image& picture, float scale)
{
    const auto width = std::max (1, juce::roundToInt ((float) picture.getWidth() * scale));
    const auto height = std::max (1, juce::roundToInt ((float) picture.getHeight() * scale));

    if (width != picture.getWidth() || height != picture.getHeight())
        scaledPictures->get (picture, picture.getBounds(), width, height);
}

void EditorPreparation::queue (const std::vector<pictures::Resource>& resources)
{
    for (const auto& resource : resources)
        jobs.add ([this, resource]
        {
            auto image = pictures::decode (resource);
            hold (image, isDrawnWholeAtOwnSize (resource));

            // JUCE's image cache is filled on the message thread only.
            juce::MessageManager::callAsync ([resource, image] { pictures::offerToCache (resource, image); });
        });
}

void EditorPreparation::hold (juce::Image image, bool drawnAtOwnSize)
{
    {
        const std::scoped_lock guard (lock);
        held.push_back (image);

        if (drawnAtOwnSize)
            prescalable.push_back (image);
    }

    if (const auto scale = targetScale.load(); drawnAtOwnSize && scale > 0.0f)
        prescale (image, scale);
}
