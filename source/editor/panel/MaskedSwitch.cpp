#include "source/editor/panel/MaskedSwitch.h"

#include "source/editor/Pictures.h"

MaskedSwitch::MaskedSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                            juce::ActionListener& hintListener, juce::Image picture, juce::Image pictureMask)
    : QBButtonWidget (hintListener),
      image (std::move (picture)),
      mask (std::move (pictureMask))
{
    setToggleable (true);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, parameterID, *this);

    // The name of the card inserted now; the editor replaces it with the card's hover text.
    setHelpText (state.getParameter (parameterID)->getName (20));
}

MaskedSwitch::~MaskedSwitch()
{
    attachment.reset();
}

void MaskedSwitch::paint (juce::Graphics& g)
{
    if (getToggleState())
        return;

    pictures::drawThroughMask (g, image, mask, {}, getLocalBounds());
}
