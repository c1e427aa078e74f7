#include "source/editor/panel/KnobController.h"

#include "BinaryData.h"
#include "source/editor/Pictures.h"
#include "source/editor/panel/Filmstrip.h"

KnobController::SliderLookAndFeel::SliderLookAndFeel()
    : filmstrip (pictures::load (BinaryData::knobGrid_png, BinaryData::knobGrid_pngSize))
{
}

void KnobController::SliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                          float sliderPosProportional, float, float, juce::Slider&)
{
    filmstrip::drawCell (g, filmstrip, { x, y, width, height }, sliderPosProportional);
}

KnobController::KnobController (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID,
                                juce::ActionListener& hintListener)
    : QBSliderWidget (state, hintListener, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
{
    setLookAndFeel (&lookAndFeel);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, juce::String (parameterID), *this);

    // The name of the card inserted now; the editor replaces it with the card's hover text.
    setHelpText (state.getParameter (parameterID)->getName (20));
}

KnobController::~KnobController()
{
    setLookAndFeel (nullptr);
    attachment.reset();
}
