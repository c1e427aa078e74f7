#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "CardFade.h"
#include "source/dsp/engines/dspFaust.h"
#include "source/dsp/engines/MapUI.h"
#include "source/dsp/primitives/SampleBounds.h"
#include "source/dsp/primitives/SwitchRamp.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <type_traits>

// An effect card wrapped for the processor's graph: prepares its engine (full init the first
// time, rate constants afterwards), runs it on a copy of the block and fades the card in and
// out. The fade crossfades between the block as it came in and the engine's output, so that
// inserting or removing a card is continuous whether or not another card is inserted.
//
// A card that has faded out is cleared, so that when it comes back its delay lines hold nothing
// from the last time it played; and a card that comes back from silence feeds its engine an
// input that rises over a few milliseconds, so that the first echo through its empty lines
// starts smoothly rather than with a step.
template <typename SampleType>
class CardModule : public juce::dsp::ProcessorBase
{
    static_assert (std::is_same_v<SampleType, float>, "the engines process single-precision audio");

public:
    static constexpr float fadeSeconds = CardFade::fadeSeconds;

    explicit CardModule (dspFaust* engineToOwn)
    {
        auto* registry = registries.add (new MapUI());
        engineToOwn->buildUserInterface (registry);
        engines.add (engineToOwn);
    }

    void prepare (const juce::dsp::ProcessSpec& newSpec) override
    {
        const int rate = (int) newSpec.sampleRate;

        if (spec.sampleRate < 1.0)
            engines[0]->init (rate);
        else
            engines[0]->instanceConstants (rate);

        spec = newSpec;

        const int maxBlock = (int) newSpec.maximumBlockSize;
        inputBuffer.setSize (2, maxBlock, false, true, false);
        rampedInputBuffer.setSize (2, maxBlock, false, true, false);
        inputRampStep = engine::switchRampStep ((float) newSpec.sampleRate);

        applyExtras();

        fade.setSampleRate (newSpec.sampleRate);
    }

    // True when a block with this bypass flag would pass untouched: the card is not inserted, was
    // not in the last block either, and its fade-out is over. The processor then need not call
    // process at all.
    bool leavesBlockUntouched (bool bypassed) const noexcept
    {
        return bypassed && lastBypassed && ! fade.isActive();
    }

    void process (const juce::dsp::ProcessContextReplacing<SampleType>& context) override
    {
        const bool bypassed = context.isBypassed;

        if (bypassed != lastBypassed)
        {
            if (bypassed)
                fade.fall();
            else
            {
                if (! fade.isActive())
                    inputRamp = 0.0f;

                fade.rise();
            }
        }

        lastBypassed = bypassed;

        if (! fade.isActive())
            return;

        auto& block = context.getOutputBlock();
        const int n = (int) block.getNumSamples();
        jassert (n <= inputBuffer.getNumSamples());

        SampleType* left = block.getChannelPointer (0);
        SampleType* right = block.getChannelPointer (1);

        // An empty block may come without channel pointers at all: nothing is read from it.
        if (n > 0)
        {
            inputBuffer.copyFrom (0, 0, left, n);
            inputBuffer.copyFrom (1, 0, right, n);
        }

        // The engine reads the block's copy and writes its output straight into the block.
        float* inputs[] { inputBuffer.getWritePointer (0), inputBuffer.getWritePointer (1) };
        float* outputs[] { left, right };

        if (inputRamp < 1.0f)
            rampInput (inputs, n);

        engines[0]->compute (n, inputs, outputs);

        const float* dryLeft = inputBuffer.getReadPointer (0);
        const float* dryRight = inputBuffer.getReadPointer (1);

        // An engine whose state has turned non-finite would output NaN until it is reset: it is
        // cleared at once and the block passes dry instead.
        constexpr float largestFinite = std::numeric_limits<float>::max();

        if (anySampleBeyond (left, n, largestFinite) || anySampleBeyond (right, n, largestFinite))
        {
            engines[0]->instanceClear();
            std::copy_n (dryLeft, n, left);
            std::copy_n (dryRight, n, right);
        }

        // Held at 1, the fade leaves the engine's output as it is: only a rise or a fall mixes.
        if (fade.holdsFull())
            return;

        for (int i = 0; i < n; ++i)
        {
            const float g = fade.next();
            left[i] = g * left[i] + (1.0f - g) * dryLeft[i];
            right[i] = g * right[i] + (1.0f - g) * dryRight[i];
        }

        // The fade-out has ended: nothing of what the engine holds may be heard again. The
        // engines clear only what they wrote since their last clear.
        if (! fade.isActive())
            engines[0]->instanceClear();
    }

    void reset() override { resetEngine(); }

    // Sets one engine control by path or label; unknown names are ignored.
    void setParam (const juce::String& name, float value)
    {
        registries[0]->setParamValue (name.toStdString(), value);
    }

    dspFaust& getEngine() const noexcept  { return *engines[0]; }
    MapUI& getRegistry() const noexcept   { return *registries[0]; }
    // True while the card is inserted or still fading out.
    bool isSounding() const noexcept      { return fade.isActive(); }

    juce::OwnedArray<dspFaust> engines;
    juce::OwnedArray<MapUI> registries;

protected:
    // Fixed controls that a card sets on every preparation.
    virtual void applyExtras() {}

    // Cards clear their engine on a reset unless they keep a tail.
    virtual void resetEngine() { engines[0]->instanceClear(); }

    juce::dsp::ProcessSpec spec { 0.0, 0, 2 };

private:
    // Points the engine's inputs at a copy of the block that rises with the input ramp; the dry
    // side of the fade keeps the block as it came.
    void rampInput (float** inputs, int n) noexcept
    {
        const float start = inputRamp;

        for (int c = 0; c < 2; ++c)
        {
            const float* in = inputs[c];
            float* out = rampedInputBuffer.getWritePointer (c);
            float ramp = start;

            for (int i = 0; i < n; ++i)
            {
                ramp = engine::rampTowards (ramp, 1.0f, inputRampStep);
                out[i] = ramp * in[i];
            }

            inputs[c] = out;
            inputRamp = ramp;
        }
    }

    juce::AudioBuffer<float> inputBuffer, rampedInputBuffer;
    bool lastBypassed = true;
    CardFade fade;
    // 1 once the engine takes the block as it is; restarts at 0 when the card comes back from
    // silence.
    float inputRamp = 0.0f;
    float inputRampStep = 1.0f;
};
