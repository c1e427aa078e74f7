#pragma once

#include "source/editor/visualisers/CardPicture.h"
#include "source/editor/visualisers/FrameClock.h"

#include <juce_audio_processors/juce_audio_processors.h>

class PluginProcessor;

// A card picture that moves on its own: every frame it advances by an amount that the wheel sets
// and, when the new frame looks different, lays it and repaints the pixels that changed. It runs
// from construction to destruction, visible or not, so a hidden picture shows the state it has
// reached when it becomes visible. A hidden one does not keep the clock at its frame pace: it
// moves on by as many frames as have passed whenever the clock looks.
class AnimatedVisualiser : public CardPicture,
                           private FrameClock::Listener
{
public:
    ~AnimatedVisualiser() override;

    // One frame: advance by the wheel's current normalised value, then repaint what changed.
    void tick();

    // The frames that `elapsedMs` holds, with what was left over from earlier calls in `owed`
    // (a fraction of a frame, kept for the next call); at most `maxFrames`.
    static int framesElapsed (double elapsedMs, double& owed, int maxFrames) noexcept;

    // Where the moving layers can be, in any frame (the whole picture unless a picture says less).
    virtual juce::Rectangle<int> getMovingArea() const { return getLocalBounds(); }

    // A phase moved on by a step and wrapped by one turn once it passes 2π, so it stays in [0, 2π].
    static float advancePhase (float phase, float step) noexcept
    {
        phase += step;
        return phase > juce::MathConstants<float>::twoPi ? phase - juce::MathConstants<float>::twoPi : phase;
    }

protected:
    explicit AnimatedVisualiser (PluginProcessor& processor);

    // Moves on by one frame; false when the new frame draws exactly what the last one drew.
    virtual bool advance (float wheel) = 0;

    // In how many frames at this wheel advance() can first return true (1: the next; at most
    // FrameClock::maxFramesAhead). A picture that changes on every frame keeps the default.
    virtual int framesUntilChangeAt (float) const { return 1; }

    // Device pixels per unit of this component, as the window shows it (1 off screen).
    float deviceScale() const;

private:
    // Moves on by that many frames at the wheel's current value; lays and repaints once if any
    // of them changed the picture.
    void moveOn (int frames);

    bool framesDue (int frames) override;
    int framesUntilChange() const override;
    void visibilityChanged() override;

    juce::RangedAudioParameter& wheelParameter;
    static constexpr int maxHiddenFrames = 250;
    double lastFrameMs = juce::Time::getMillisecondCounterHiRes(), owedFrames = 0.0;
    juce::SharedResourcePointer<FrameClock> clock;
};
