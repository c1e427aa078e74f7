#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/support/Finite.h"

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace juce
{
// JUCE's own dispatcher of one pending message (Linux), used here to run the message loop briefly.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// Helpers for driving a processor as a host does.
namespace testing_support
{
// Runs the message loop of this (the message) thread until the condition holds or the time is
// up, so that asynchronous notifications, such as those from a hosted plug-in's own message
// thread, arrive. Returns whether the condition holds.
inline bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }

    return true;
}

// A play head whose transport and tempo the test sets.
struct FakePlayHead : juce::AudioPlayHead
{
    bool playing = false;
    bool providesPosition = true;
    double bpm = 120.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! providesPosition)
            return {};

        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        return info;
    }
};

// Renders `numSamples` of a two-channel signal through the processor in blocks of `blockSize`.
// Before each block, `beforeBlock` is told the block's first sample, may change what a host
// changes between blocks, and answers whether the host bypasses that block.
inline std::vector<std::vector<float>> render (juce::AudioProcessor& processor,
                                               const std::function<float (int channel, int index)>& signal,
                                               int numSamples, int blockSize,
                                               const std::function<bool (int startSample)>& beforeBlock)
{
    std::vector<std::vector<float>> out (2, std::vector<float> ((size_t) numSamples));
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int n = juce::jmin (blockSize, numSamples - start);
        buffer.setSize (2, n, false, false, true);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, signal (c, start + i));

        if (beforeBlock (start))
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                out[(size_t) c][(size_t) (start + i)] = buffer.getSample (c, i);
    }

    return out;
}

inline std::vector<std::vector<float>> render (juce::AudioProcessor& processor,
                                               const std::function<float (int channel, int index)>& signal,
                                               int numSamples, int blockSize, bool bypassed = false)
{
    return render (processor, signal, numSamples, blockSize, [bypassed] (int) { return bypassed; });
}

// The same, on a thread of its own, as a host's audio thread: a plug-in treats the thread that
// runs its blocks as its audio thread from then on, and a host's UI thread never is one.
inline std::vector<std::vector<float>> renderOnAudioThread (juce::AudioProcessor& processor,
                                                            const std::function<float (int channel, int index)>& signal,
                                                            int numSamples, int blockSize, bool bypassed = false)
{
    std::vector<std::vector<float>> out;
    std::thread audio ([&] { out = render (processor, signal, numSamples, blockSize, bypassed); });
    audio.join();
    return out;
}

inline float peak (const std::vector<float>& samples, size_t from = 0)
{
    float result = 0.0f;
    for (size_t i = from; i < samples.size(); ++i)
        result = std::max (result, std::abs (samples[i]));
    return result;
}
} // namespace testing_support
