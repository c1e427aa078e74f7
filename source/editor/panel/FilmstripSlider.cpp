/*
 * Draws a rotary slider as one cell of its filmstrip. The slider's own look-and-feel passes each
 * position through its owner's virtual shownProportion, so a subclass changes only which frame is
 * shown. The constructor binds the slider to its parameter and gives it a first hint.
 */
#include "source/editor/panel/FilmstripSlider.h"

#include "source/editor/panel/Filmstrip.h"

FilmstripSlider::SliderLookAndFeel::SliderLookAndFeel (const FilmstripSlider& o, juce::Image sheet)
    : filmstrip (std::move (sheet)), owner (o)
{
}

void FilmstripSlider::SliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                           float sliderPosProportional, float, float, juce::Slider&)
{
    // The cell is the slider's whole drawing area, so the sheet's cells must be that size; the
    // rotary angles play no part.
    filmstrip::drawCell (g, filmstrip, { x, y, width, height }, owner.shownProportion (sliderPosProportional));
}

FilmstripSlider::FilmstripSlider (juce::Image filmstrip, juce::AudioProcessorValueTreeState& state,
                                  juce::StringRef parameterID, juce::ActionListener& hintListener)
    : QBSliderWidget (state, hintListener, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox),
      lookAndFeel (*this, std::move (filmstrip))
{
    setLookAndFeel (&lookAndFeel);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, juce::String (parameterID), *this);

    // The name of the card inserted now; the editor replaces it with the card's hover text.
    setHelpText (state.getParameter (parameterID)->getName (20));
}

FilmstripSlider::~FilmstripSlider()
{
    // Detached here because the member look-and-feel is destroyed after this body, and the slider
    // must not point at it then; the attachment also goes while the slider is still whole.
    setLookAndFeel (nullptr);
    attachment.reset();
}
