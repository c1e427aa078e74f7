#include "source/editor/panel/WheelController.h"

#include "BinaryData.h"
#include "source/editor/Pictures.h"
#include "source/editor/panel/Filmstrip.h"

WheelController::SliderLookAndFeel::SliderLookAndFeel()
    : filmstrip (pictures::load (BinaryData::wheelGrid_png, BinaryData::wheelGrid_pngSize))
{
}

void WheelController::SliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                           float sliderPosProportional, float, float, juce::Slider&)
{
    filmstrip::drawCell (g, filmstrip, { x, y, width, height }, sliderPosProportional);
}

WheelController::WheelController (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID,
                                  juce::ActionListener& hintListener)
    : QBSliderWidget (state, hintListener, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
{
    setLookAndFeel (&lookAndFeel);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, juce::String (parameterID), *this);

    // The name of the card inserted now; the editor replaces it with the card's hover text.
    setHelpText (state.getParameter (parameterID)->getName (20));
}

WheelController::~WheelController()
{
    setLookAndFeel (nullptr);
    attachment.reset();
}
