/*
 * An image button that fades its component opacity whenever its state changes. The state-change
 * callback computes the target opacity, and the desktop animator fades to it.
 */
#include "container/widgets/QBFadingImageButton.h"

QBFadingImageButton::QBFadingImageButton (const juce::String& name, StateAlphas alphas)
    : juce::ImageButton (name),
      stateAlphas (alphas)
{
    // Every change of state, including toggling, goes through this callback.
    onStateChange = [this] { fadeToState(); };
}

QBFadingImageButton::~QBFadingImageButton()
{
    juce::Desktop::getInstance().getAnimator().cancelAnimation (this, false);
}

void QBFadingImageButton::setStateImages (const juce::Image& normalAndOver, const juce::Image& down)
{
    setImages (false, true, true,
               normalAndOver, stateAlphas[0], {},
               normalAndOver, stateAlphas[1], {},
               down, stateAlphas[2], {});
}

float QBFadingImageButton::targetAlpha() const
{
    if (getToggleState())
        return stateAlphas[2];

    const auto state = (int) getState();
    // A state index outside the three opacities keeps the current opacity, so no fade starts.
    return juce::isPositiveAndBelow (state, (int) stateAlphas.size()) ? stateAlphas[(size_t) state] : getAlpha();
}

void QBFadingImageButton::fadeToState()
{
    const auto target = targetAlpha();

    // The bounds stay the same, so only the opacity is animated; when the button is already at its
    // target, no animation starts.
    if (target != getAlpha())
        juce::Desktop::getInstance().getAnimator().animateComponent (this, getBounds(), target, fadeMilliseconds,
                                                                     false, 0.0, 0.0);
}
