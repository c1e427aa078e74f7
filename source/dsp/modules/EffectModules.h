#pragma once

#include "CardModule.h"
#include "source/dsp/engines/Canyon.h"
#include "source/dsp/engines/Flange.h"
#include "source/dsp/engines/limiter.h"
#include "source/dsp/engines/Notches.h"
#include "source/dsp/engines/Shifter.h"
#include "source/dsp/engines/Singularity.h"

// The five card modules and the output limiter module, in the order of the processor's graph.

template <typename SampleType>
class NMModule : public CardModule<SampleType>
{
public:
    NMModule() : CardModule<SampleType> (new notchesDSP()) {}
};

template <typename SampleType>
class SingularityModule : public CardModule<SampleType>
{
public:
    SingularityModule() : CardModule<SampleType> (new singularityDSP()) {}

protected:
    // All three sections on, whatever the engine declares.
    void applyExtras() override
    {
        this->setParam ("MetaFlange", 1.0f);
        this->setParam ("MondoMod", 1.0f);
        this->setParam ("MicroPitch", 1.0f);
    }
};

template <typename SampleType>
class VevarOvezazModule : public CardModule<SampleType>
{
public:
    VevarOvezazModule() : CardModule<SampleType> (new flangeDSP()) {}

protected:
    void applyExtras() override
    {
        this->setParam ("Min Delay", 8.6f);
        this->setParam ("Max Delay", 13.5f);
        this->setParam ("SinLFO", 46.3f);
        this->setParam ("RandomLFO", 75.7f);
        this->setParam ("SmoothClicks", 0.1f);

        static constexpr float rates[] { 0.7f, 0.6f, 0.8f, 0.6f, 1.3f, 0.8f, 0.7f, 0.7f };

        for (int i = 0; i < 8; ++i)
            this->setParam ("Rate" + juce::String (i), rates[i]);
    }
};

template <typename SampleType>
class CanyonModule : public CardModule<SampleType>
{
public:
    CanyonModule() : CardModule<SampleType> (new canyonDSP()) {}

    // Size knob to shortest path in metres, read by the parameter mapping.
    const juce::NormalisableRange<float> minDelayRange { 0.1f, 34.0f, 0.1f, 0.45f };

protected:
    // A reset keeps the reverb ringing: only the rate constants are recomputed.
    void resetEngine() override { this->engines[0]->instanceConstants ((int) this->spec.sampleRate); }
};

template <typename SampleType>
class ShifterModule : public CardModule<SampleType>
{
public:
    ShifterModule() : CardModule<SampleType> (new shifterDSP()) {}
};

// One mono limiter per output channel, run in place after the cards; it has no fade.
template <typename SampleType>
class LimiterModule : public juce::dsp::ProcessorBase
{
public:
    LimiterModule()
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            auto* engine = new limiterDSP();
            engine->buildUserInterface (registries.add (new MapUI()));
            engines.add (engine);
        }
    }

    void prepare (const juce::dsp::ProcessSpec& newSpec) override
    {
        const int rate = (int) newSpec.sampleRate;

        for (auto* engine : engines)
        {
            if (spec.sampleRate < 1.0)
                engine->init (rate);
            else
                engine->instanceConstants (rate);
        }

        spec = newSpec;
    }

    void process (const juce::dsp::ProcessContextReplacing<SampleType>& context) override
    {
        auto& block = context.getOutputBlock();
        const int n = (int) block.getNumSamples();

        if (block.getNumChannels() >= 2)
        {
            limiterDSP::computePair (*engines[0], *engines[1], n, block.getChannelPointer (0), block.getChannelPointer (1));
            return;
        }

        for (size_t channel = 0; channel < juce::jmin ((size_t) engines.size(), block.getNumChannels()); ++channel)
        {
            float* samples = block.getChannelPointer (channel);
            engines[(int) channel]->compute (n, &samples, &samples);
        }
    }

    // The limiter keeps its look-ahead contents across a reset.
    void reset() override
    {
        for (auto* engine : engines)
            engine->instanceConstants ((int) spec.sampleRate);
    }

    limiterDSP& getEngine (int channel) const noexcept { return *engines[channel]; }

    juce::OwnedArray<limiterDSP> engines;
    juce::OwnedArray<MapUI> registries;

private:
    juce::dsp::ProcessSpec spec { 0.0, 0, 2 };
};

// The processor's module graph: five cards and the limiter, in processing order.
template <typename SampleType>
class NimbraGraph
{
public:
    // The card the audio thread reads when it marks modules as bypassed (0: none).
    std::atomic<int> selection { 1 };

    NMModule<SampleType> notches;
    SingularityModule<SampleType> singularity;
    VevarOvezazModule<SampleType> vevarOvezaz;
    CanyonModule<SampleType> canyon;
    ShifterModule<SampleType> shifter;
    LimiterModule<SampleType> limiter;

    template <typename Function>
    void forEachCard (Function&& f)
    {
        f (notches, 1);
        f (singularity, 2);
        f (vevarOvezaz, 3);
        f (canyon, 4);
        f (shifter, 5);
    }
};
