#include "source/editor/crt/CRTComponent.h"

#include "BinaryData.h"
#include "source/PluginProcessor.h"
#include "source/editor/Pictures.h"
#include "source/editor/panel/PanelHoverTexts.h"

#include <array>

namespace
{
constexpr float cornerSize = 35.0f;
const juce::Rectangle<int> glass { 0, 0, 1470, 1125 };

juce::Image maskPicture()
{
    return pictures::load (BinaryData::crtMask_png, BinaryData::crtMask_pngSize);
}

// The mask's opaque interior: the same picture in every editor, so its every pixel is scanned once
// per process rather than at each opening.
juce::Rectangle<int> maskInterior()
{
    static const auto interior = crt::opaqueInterior (maskPicture());
    return interior;
}

// Paints through the glass: what `paintScreen` draws, clipped to the alpha of the mask at the
// screen's origin. Inside the mask's opaque interior (where the card pictures repaint every frame)
// that clip would change nothing, so it is left out there. Elsewhere it is made in bands of rows,
// above the interior, beside it (cut in two at `glowsTop`) and below it, each painted in turn.
// JUCE makes a clip from a picture's alpha as one table with room in every row for as many edges
// as its busiest row has, and widens (allocates anew and copies) the whole table, from the band's
// top, for a row that needs more. The rows along the glass's curved top and bottom edges have
// hundreds: clipped in one piece, the whole screen's table was that wide, to be allocated, filled
// and intersected with everything drawn (most of a later opening's paint, and a tenth of a first
// one). A blurred glow drawn through a band has as many in each of its rows, so the captions'
// glows, low on the screen, start a band of their own: in the band beside the interior, each of
// their ten images widened a table from the interior's top (about 23 MB in all at 1200 px wide).
// Whole rows stay together, so every row is drawn as in one piece.
template <typename Paint>
void paintThroughGlass (juce::Graphics& g, ScaledPicture& mask, juce::Rectangle<int> interior, float glowsTop, Paint&& paintScreen)
{
    if (interior.contains (g.getClipBounds()))
    {
        paintScreen();
        return;
    }

    const auto glassArea = mask.getBounds();
    std::array<float, 5> edges { glassArea.getY(), (float) interior.getY(), glowsTop, (float) interior.getBottom(), glassArea.getBottom() };

    for (size_t i = 1; i < edges.size(); ++i)
        edges[i] = juce::jlimit (edges[i - 1], glassArea.getBottom(), edges[i]);

    for (size_t i = 1; i < edges.size(); ++i)
    {
        const juce::Range<float> band (edges[i - 1], edges[i]);

        if (band.isEmpty())
            continue;

        const juce::Graphics::ScopedSaveState state (g);
        mask.clipTo (g, glassArea, band);

        if (! g.isClipEmpty())
            paintScreen();
    }
}
} // namespace

CRTComponent::CRTComponent (PluginProcessor& p)
    : processor (p),
      mask (maskPicture()),
      scanlineGlow (ScanlineGlow::make (pictures::load (BinaryData::scanlines_png, BinaryData::scanlines_pngSize),
                                        mask.isValid() ? mask.getBounds().toNearestInt() : glass)),
      glassInterior (maskInterior()),
      wheel (p.getParameterState(), "WHEEL", p),
      knob1 (p.getParameterState(), "KNOB1", p),
      knob2 (p.getParameterState(), "KNOB2", p),
      knob3 (p.getParameterState(), "KNOB3", p),
      knob4 (p.getParameterState(), "KNOB4", p),
      bypassSwitch (p.getParameterState(), "BYPASS", p),
      modeSwitch (p.getParameterState(), "SWITCH", p),
      frame (pictures::load (BinaryData::Frame_png, BinaryData::Frame_pngSize)),
      notchesVis (p),
      singularityVis (p),
      vevarOvezazVis (p),
      canyonVis (p),
      microShiftVis (p)
{
    for (auto* widget : std::initializer_list<juce::Component*> { &bypassSwitch, &modeSwitch, &wheel, &knob1, &knob2, &knob3, &knob4 })
        addAndMakeVisible (widget);

    // The card pictures lie above the widgets; updateHelpTexts shows the inserted card's.
    for (auto* picture : cardPictures())
    {
        addChildComponent (picture);
        picture->setOverlay ([this] (juce::Graphics& g) { paintScanlines (g); });
    }
}

CRTComponent::~CRTComponent() = default;

std::array<CRTBarWidget*, 5> CRTComponent::bars() noexcept
{
    return { &wheel, &knob1, &knob2, &knob3, &knob4 };
}

std::array<CardPicture*, 5> CRTComponent::cardPictures() noexcept
{
    return { &notchesVis, &singularityVis, &vevarOvezazVis, &canyonVis, &microShiftVis };
}

//==================================================================================================

void CRTComponent::updateHelpTexts()
{
    const int card = processor.getDSPSelection();

    for (auto* bar : bars())
        bar->updateDoubleClickDefault();

    const auto& names = crt::captionsFor (card);
    for (size_t i = 0; i < captions.size(); ++i)
        captions[i] = names[i];

    // The same hover texts as the panel's controls.
    panelHoverTextsFor (card).applyTo ({ &wheel, &knob1, &knob2, &knob3, &knob4, &bypassSwitch, &modeSwitch });

    notchesVis.setVisible (card == NOTCHES);
    singularityVis.setVisible (card == SINGULARITY);
    vevarOvezazVis.setVisible (card == DEATH_FLANGE);
    canyonVis.setVisible (card == CANYON);
    microShiftVis.setVisible (card == MICRO_PITCH_SHIFT);
}

void CRTComponent::resized()
{
    layout = crt::layoutFor (getLocalBounds());

    bypassSwitch.setBounds (layout.bypassSwitch);
    modeSwitch.setBounds (layout.modeSwitch);

    const auto barWidgets = bars();
    for (size_t i = 0; i < barWidgets.size(); ++i)
        barWidgets[i]->setBounds (layout.bars[i]);

    for (auto* picture : cardPictures())
        picture->setBounds (crt::visualiserCell);
}

float CRTComponent::captionGlowsTop (float scale) const
{
    auto top = (float) getHeight();

    for (const auto& caption : layout.captions)
        top = std::min (top, (float) caption.getY());

    return top - std::max (captionGlow.glow.getReach (scale), captionGlow.darkEdge.getReach (scale));
}

void CRTComponent::paint (juce::Graphics& g)
{
    paintThroughGlass (g, mask, glassInterior, captionGlowsTop (g.getInternalContext().getPhysicalPixelScaleFactor()),
                       [&] { paintScreen (g); });

    // This paint runs only when the area is not wholly under the card picture (which is opaque):
    // the scanlines are then painted here over everything, the picture included.
    for (auto* picture : cardPictures())
        picture->parentPaintsOverlay();
}

void CRTComponent::paintScreen (juce::Graphics& g)
{
    // Away from the corners the rounded fill is a plain one, without building its outline.
    g.setColour (crt::colours::screen);
    const auto clip = g.getClipBounds();

    if (getLocalBounds().reduced ((int) cornerSize).contains (clip))
        g.fillRect (clip);
    else
        g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerSize);
    frame.draw (g, crt::visualiserCell.toFloat());

    g.setFont (crt::font (crt::captionHeight, crt::captionKerning));
    g.setColour (crt::colours::phosphor);

    for (size_t i = 0; i < captions.size(); ++i)
        captionGlow.glow.render (g, captions[i], layout.captions[i].toFloat(), juce::Justification::centred);

    for (size_t i = 0; i < captions.size(); ++i)
        captionGlow.darkEdge.render (g, captions[i], layout.captions[i].toFloat(), juce::Justification::centred);

    for (size_t i = 0; i < captions.size(); ++i)
        g.drawText (captions[i], layout.captions[i].toFloat(), juce::Justification::centred, false);
}

void CRTComponent::paintOverChildren (juce::Graphics& g)
{
    // A repaint wholly under the card picture, which painted its frame with the scanlines laid
    // over it already.
    bool laidByThePicture = false;

    for (auto* picture : cardPictures())
        laidByThePicture = picture->takeOverlayPainted() || laidByThePicture;

    if (! laidByThePicture)
        paintScanlines (g);
}

void CRTComponent::paintScanlines (juce::Graphics& g)
{
    paintThroughGlass (g, mask, glassInterior, captionGlowsTop (g.getInternalContext().getPhysicalPixelScaleFactor()),
                       [&] { scanlineGlow.draw (g); });
}
