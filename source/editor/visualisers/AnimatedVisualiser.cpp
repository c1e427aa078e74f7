#include "source/editor/visualisers/AnimatedVisualiser.h"

#include "source/PluginProcessor.h"

AnimatedVisualiser::AnimatedVisualiser (PluginProcessor& processor)
    : wheelParameter (*processor.getParameterState().getParameter ("WHEEL"))
{
    clock->addListener (this);
}

AnimatedVisualiser::~AnimatedVisualiser()
{
    clock->removeListener (this);
}

void AnimatedVisualiser::tick()
{
    moveOn (1);
}

void AnimatedVisualiser::moveOn (int frames)
{
    const auto wheel = wheelParameter.getValue();
    bool moved = false;

    for (int i = 0; i < frames; ++i)
        moved = advance (wheel) || moved;

    if (moved)
        frameChanged();
}

int AnimatedVisualiser::framesElapsed (double elapsedMs, double& owed, int maxFrames) noexcept
{
    owed += juce::jmax (0.0, elapsedMs) / (double) FrameClock::framePace.busyMs;
    const auto frames = juce::jmin ((int) owed, maxFrames);
    owed = frames == maxFrames ? 0.0 : owed - frames;
    return frames;
}

bool AnimatedVisualiser::framesDue (int frames)
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto elapsed = now - lastFrameMs;
    lastFrameMs = now;

    if (isVisible())
    {
        owedFrames = 0.0;

        // The frames the clock slept through looked like the one shown: each moves on as a tick
        // would, and only the last can change the picture.
        moveOn (frames);

        // Painted in this wake of the message thread, not at the window's next refresh, which
        // would wake it once more for every frame.
        if (auto* peer = getPeer())
            peer->performAnyPendingRepaintsNow();

        return true;
    }

    // Hidden: nothing to lay or repaint, so the clock may slow down; the phase still moves on by
    // the frames that passed (a few seconds' worth at most: the state is a phase that wraps).
    moveOn (framesElapsed (elapsed, owedFrames, maxHiddenFrames));
    return false;
}

int AnimatedVisualiser::framesUntilChange() const
{
    // Hidden, the picture catches up by the time that passed whenever the clock looks.
    return isVisible() ? framesUntilChangeAt (wheelParameter.getValue()) : FrameClock::maxFramesAhead;
}

void AnimatedVisualiser::visibilityChanged()
{
    CardPicture::visibilityChanged();

    // Shown: back to the frame pace at once.
    if (isVisible())
        clock->hurry();
}

float AnimatedVisualiser::deviceScale() const
{
    const auto scale = juce::Component::getApproximateScaleFactorForComponent (this);
    return scale > 0.0f ? scale : 1.0f;
}
