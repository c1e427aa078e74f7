#pragma once

#include <algorithm>
#include <vector>

// A fixed delay of whole samples per channel: each channel's output is its input `delay` samples
// earlier. Each channel keeps exactly its last `delay` inputs in a ring, oldest first from its
// read position, so a block moves through it with a few copies instead of a step per sample.
//
// prepare() allocates and fills the whole ring with silence, so every page of it is touched
// there and never on the audio thread; the rest neither allocates nor locks.
template <typename Sample>
class QBDelayRing
{
public:
    // `channels` channels at a delay of `delay` samples (0 passes the input as it is), silent.
    void prepare (int channels, int delay)
    {
        numChannels = std::max (0, channels);
        delaySamples = std::max (0, delay);
        storage.assign ((size_t) numChannels * (size_t) delaySamples, Sample {});
        oldest.assign ((size_t) numChannels, 0);
    }

    // Silence: what the ring can still play becomes zeros.
    void clear() noexcept
    {
        std::fill (storage.begin(), storage.end(), Sample {});
        std::fill (oldest.begin(), oldest.end(), 0);
    }

    int getDelay() const noexcept { return delaySamples; }
    int getNumChannels() const noexcept { return numChannels; }

    // out[i] is the input `delay` samples before in[i]; `out` may be `in` itself.
    void process (int channel, const Sample* in, Sample* out, int numSamples) noexcept
    {
        if (numSamples <= 0 || channel < 0 || channel >= numChannels)
            return;

        if (delaySamples == 0)
        {
            std::copy_n (in, numSamples, out);
            return;
        }

        Sample* ring = ringOf (channel);
        int& first = oldest[(size_t) channel];

        if (in == out)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const Sample delayed = ring[first];
                ring[first] = in[i];
                out[i] = delayed;

                if (++first == delaySamples)
                    first = 0;
            }

            return;
        }

        // The ring's samples come out first, oldest first, then the block's own from its start.
        const int fromRing = std::min (numSamples, delaySamples);
        const int beforeEnd = std::min (fromRing, delaySamples - first);
        std::copy_n (ring + first, beforeEnd, out);
        std::copy_n (ring, fromRing - beforeEnd, out + beforeEnd);
        std::copy_n (in, numSamples - fromRing, out + fromRing);

        push (channel, in, numSamples);
    }

    // Takes a block in without playing anything: only its last `delay` samples are kept.
    void push (int channel, const Sample* in, int numSamples) noexcept
    {
        if (numSamples <= 0 || delaySamples == 0 || channel < 0 || channel >= numChannels)
            return;

        Sample* ring = ringOf (channel);
        int& first = oldest[(size_t) channel];

        if (numSamples >= delaySamples)
        {
            std::copy_n (in + numSamples - delaySamples, delaySamples, ring);
            first = 0;
            return;
        }

        // The newest samples replace the oldest ones, which start at `first`.
        const int beforeEnd = std::min (numSamples, delaySamples - first);
        std::copy_n (in, beforeEnd, ring + first);
        std::copy_n (in + beforeEnd, numSamples - beforeEnd, ring);
        // Fewer samples than the ring holds: it wraps at most once, without a division.
        first += numSamples;

        if (first >= delaySamples)
            first -= delaySamples;
    }

private:
    Sample* ringOf (int channel) noexcept { return storage.data() + (size_t) channel * (size_t) delaySamples; }

    std::vector<Sample> storage;   // channel after channel, `delay` samples each
    std::vector<int> oldest;       // per channel: where its oldest sample, the next to play, is
    int numChannels = 0, delaySamples = 0;
};
