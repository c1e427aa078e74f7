#include "source/editor/visualisers/FollowingVisualiser.h"

FollowingVisualiser::FollowingVisualiser (std::vector<juce::AudioProcessorParameter*> parameters,
                                          std::function<double()> deriveValue)
    : followed (std::move (parameters)),
      derive (std::move (deriveValue)),
      value (derive())
{
    for (auto* parameter : followed)
        parameter->addListener (this);

    // A change between the first reading and the listening would otherwise be missed.
    value.store (derive(), std::memory_order_release);
    clock->addListener (this);
}

FollowingVisualiser::~FollowingVisualiser()
{
    clock->removeListener (this);

    for (auto* parameter : followed)
        parameter->removeListener (this);
}

void FollowingVisualiser::parameterValueChanged (int, float)
{
    value.store (derive(), std::memory_order_release);

    if (juce::MessageManager::existsAndIsCurrentThread())
        repaint();
    else
        stale.store (true, std::memory_order_release);
}

bool FollowingVisualiser::framesDue (int)
{
    if (! stale.exchange (false, std::memory_order_acq_rel))
        return false;

    repaint();
    return true;
}

int FollowingVisualiser::framesUntilChange() const
{
    // Shown, a parameter may move at any moment; hidden, the picture is painted afresh when shown.
    return isVisible() ? 1 : FrameClock::maxFramesAhead;
}
