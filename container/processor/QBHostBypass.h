#pragma once

#include "container/processor/QBDelayRing.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Host bypass without clicks. While the host bypasses the plug-in its output is the input
// delayed by the reported latency, so the timing stays the same; switching bypass on or off
// crossfades between that delayed input and the processed signal over a short, fixed time.
// The processor keeps processing while bypassed, so both sides of the crossfade are always the
// present signal: nothing held from before the bypass (a limiter's look-ahead, an effect's
// lines) is ever spliced in when bypass ends.
//
// Per block (or chunk of a block), on the audio thread: pushInput() before the processing,
// mix() after it. Neither allocates nor locks.
class QBHostBypass
{
public:
    static constexpr double fadeSeconds = 0.01;
    static constexpr int maximumDelay = 96000;

    QBHostBypass() = default;

    // Sizes the delayed-input buffer for the largest chunk and sets the delay (0..96000 samples);
    // fills the delay line with silence. Every buffer is touched here, none first on the audio
    // thread. The first block after it takes the host's bypass state at once, since nothing has
    // been heard yet; later ones crossfade.
    void prepare (double sampleRate, int maximumBlockSize, int numChannels, int latencySamples);

    // Silences what the delay line can still play; the crossfade keeps its position. A reset
    // also comes from the audio thread, at every transport start: the line holds only the
    // `delay` samples it can still play per channel, so silencing them is a short fill.
    void reset();

    // Takes the chunk's input into the delay line and keeps the delayed input for mix(), as far
    // as mix() will use it.
    void pushInput (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples, bool hostBypassed);

    // Replaces the processed chunk by its crossfade with the delayed input: towards the delayed
    // input while the host bypasses, back towards the processed signal when it does not.
    void mix (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, bool hostBypassed);

    // 0 while processing is heard, 1 while only the delayed input is, in between while fading.
    float getDelayedInputShare() const noexcept { return delayedInputShare; }

private:
    QBDelayRing<float> delay;
    juce::AudioBuffer<float> delayedInput;
    float delayedInputShare = 0.0f;
    float fadeStep = 1.0f;
    bool startsSettled = true;

    JUCE_DECLARE_NON_COPYABLE (QBHostBypass)
};
