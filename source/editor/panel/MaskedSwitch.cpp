#include "source/editor/panel/MaskedSwitch.h"

#include "source/editor/Pictures.h"

MaskedSwitch::MaskedSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                            juce::ActionListener& hintListener, const juce::Image& picture, const juce::Image& pictureMask)
    : QBButtonWidget (hintListener),
      image (pictures::masked (picture, pictureMask, pictures::centredOrigin (picture, pictureMask.getBounds())))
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

    // The mask sits at the switch's origin and has the switch's size.
    g.drawImageAt (image, 0, 0);
}
