#include "source/editor/crt/CRTSwitchWidget.h"

namespace
{
constexpr int maximumNameLength = 10;
}

CRTSwitchWidget::CRTSwitchWidget (juce::AudioProcessorValueTreeState& s, juce::StringRef id,
                                  juce::ActionListener& hintListener)
    : QBButtonWidget (hintListener),
      state (s),
      parameterID (id)
{
    setClickingTogglesState (true);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, parameterID, *this);

    // The name of the card inserted now; the screen replaces it with the card's hover text.
    setHelpText (state.getParameter (parameterID)->getName (20));
}

CRTSwitchWidget::~CRTSwitchWidget()
{
    attachment.reset();
}

juce::String CRTSwitchWidget::captionFor (const juce::String& name, const juce::String& modeSwitchName, bool on)
{
    const auto text = "*" + (modeSwitchName == "NONE" ? juce::String ("<-->") : name.toUpperCase()) + "*";
    return on ? text : text.replaceCharacter ('*', ' ');
}

juce::String CRTSwitchWidget::getCaption() const
{
    return captionFor (state.getParameter (parameterID)->getName (maximumNameLength),
                       state.getParameter ("SWITCH")->getName (maximumNameLength),
                       getToggleState());
}

void CRTSwitchWidget::paint (juce::Graphics& g)
{
    const auto on = getToggleState();
    const auto caption = getCaption();

    g.setFont (crt::font (crt::captionHeight, crt::captionKerning));
    g.setColour (crt::colours::phosphor);

    // Written upwards: a quarter turn counter-clockwise about the centre, in an area widened by a
    // quarter of the height on both sides so that the turned text has room.
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi,
                                                     (float) getWidth() / 2.0f, (float) getHeight() / 2.0f));
    const auto area = getLocalBounds().expanded ((int) (0.25f * (float) getHeight()), 0).toFloat();

    // Off, the whole caption dims, its glow with it.
    if (! on)
        g.beginTransparencyLayer (dimmedOpacity);

    glow.glow.render (g, caption, area, juce::Justification::centred);
    glow.darkEdge.render (g, caption, area, juce::Justification::centred);
    g.drawText (caption, area, juce::Justification::centred, false);

    if (! on)
        g.endTransparencyLayer();
}
