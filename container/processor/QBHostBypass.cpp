#include "container/processor/QBHostBypass.h"

void QBHostBypass::prepare (double sampleRate, int maximumBlockSize, int numChannels, int latencySamples)
{
    const auto channels = juce::jmax (1, numChannels);
    const auto blockSize = juce::jmax (1, maximumBlockSize);

    delay.prepare (channels, juce::jlimit (0, maximumDelay, latencySamples));
    delayedInput.setSize (channels, blockSize, false, true, false);

    // The same time at every rate.
    fadeStep = (float) (1.0 / juce::jmax (1.0, fadeSeconds * sampleRate));

    // Nothing has been heard since the preparation: the first block starts where the host is.
    startsSettled = true;
}

void QBHostBypass::reset()
{
    delay.clear();
}

void QBHostBypass::pushInput (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples, bool hostBypassed)
{
    const int channels = juce::jmin (buffer.getNumChannels(), delayedInput.getNumChannels());
    jassert (numSamples <= delayedInput.getNumSamples());
    numSamples = juce::jmin (numSamples, delayedInput.getNumSamples());

    // Only the processed signal will be heard: the delayed input is not needed, and the line
    // need only keep what a later chunk can read, the chunk's last `delay` samples.
    const bool delayedInputHeard = hostBypassed || delayedInputShare > 0.0f;

    for (int channel = 0; channel < channels; ++channel)
    {
        const auto* in = buffer.getReadPointer (channel, startSample);

        if (delayedInputHeard)
            delay.process (channel, in, delayedInput.getWritePointer (channel), numSamples);
        else
            delay.push (channel, in, numSamples);
    }
}

void QBHostBypass::mix (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, bool hostBypassed)
{
    const float target = hostBypassed ? 1.0f : 0.0f;
    const int channels = juce::jmin (buffer.getNumChannels(), delayedInput.getNumChannels());
    numSamples = juce::jmin (numSamples, delayedInput.getNumSamples());

    if (startsSettled)
    {
        delayedInputShare = target;
        startsSettled = false;
    }

    if (delayedInputShare == target && target == 0.0f)
        return;

    const float start = delayedInputShare;

    for (int channel = 0; channel < channels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel, startSample);
        const auto* delayed = delayedInput.getReadPointer (channel);
        float share = start;

        for (int i = 0; i < numSamples; ++i)
        {
            share = share < target ? juce::jmin (target, share + fadeStep) : juce::jmax (target, share - fadeStep);

            // The crossfade follows s^2 (3 - 2 s) of the linear position: it leaves and reaches
            // each side with zero slope, so its ends do not bend the signal audibly.
            const float weight = share * share * (3.0f - 2.0f * share);

            // Fully bypassed, the delayed input exactly; otherwise a correction of the processed
            // sample, which leaves it exact wherever both agree.
            samples[i] = share >= 1.0f ? delayed[i] : samples[i] + weight * (delayed[i] - samples[i]);
        }

        delayedInputShare = share;
    }
}
