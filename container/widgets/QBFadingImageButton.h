#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// An image button whose component opacity follows its state: it fades over 250 ms to the opacity
// of its state (normal, over, down), or to the down opacity while it is toggled on. The image
// opacities of the button apply on top of this one.
class QBFadingImageButton : public juce::ImageButton
{
public:
    static constexpr int fadeMilliseconds = 250;

    // The component opacity for the states normal, over and down.
    using StateAlphas = std::array<float, 3>;
    static constexpr StateAlphas defaultStateAlphas { 0.8f, 1.0f, 1.0f };

    explicit QBFadingImageButton (const juce::String& name = {}, StateAlphas alphas = defaultStateAlphas);

    // A running fade holds only a weak reference, but it is stopped here so that nothing of the
    // button's outlives it.
    ~QBFadingImageButton() override;

    // Sets the normal, over and down images at the state opacities, rescaled with the button and
    // with their proportions kept, without overlay colours.
    void setStateImages (const juce::Image& normalAndOver, const juce::Image& down);

    // The opacity the button fades to in its current state.
    float targetAlpha() const;

    const StateAlphas stateAlphas;

private:
    void fadeToState();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBFadingImageButton)
};
