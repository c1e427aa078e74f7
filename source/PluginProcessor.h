#pragma once

#include "container/processor/QBProcessor.h"
#include "source/parameters/DSPSelection.h"
#include "source/parameters/ParameterMapping.h"

#include <atomic>
#include <memory>

class EditorPreparation;
class KnobParameter;
class SwitchParameter;
class WheelParameter;
template <typename SampleType>
class NimbraGraph;

// The plug-in: five effect cards, one inserted at a time, then a look-ahead limiter per output
// channel; seven parameters whose names, units and texts follow the inserted card.
class PluginProcessor : public QBProcessor,
                        private juce::AudioProcessorParameter::Listener,
                        private juce::ValueTree::Listener
{
    // The engines live behind a pointer, so that what includes this header (the editor among
    // them) never sees an engine.
    const std::unique_ptr<NimbraGraph<float>> engines;

    // Decodes the editor's pictures in the background from the start, so that an editor opens at once.
    juce::SharedResourcePointer<EditorPreparation> editorPreparation;

public:
    PluginProcessor();
    ~PluginProcessor() override;

    const juce::String getName() const override { return "QB Nimbra"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override { return 20.0; }
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    juce::AudioProcessorValueTreeState::ParameterLayout createParameters() override;
    juce::StringArray getFactoryPresets() override;
    juce::PopupMenu getFactoryMenu() override;

    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    // Inserts a card (clamped to 0..5); the audio thread picks it up at its next block.
    void setDSPSelection (int card);

    // Sets the seven parameters to a card's defaults, notifying the host.
    void resetToDefaults (int card);

    // Maps the parameters onto the inserted card's engine controls.
    void setParams();

    // The inserted card; any thread.
    int getDSPSelection() const noexcept { return dspSelection.load (std::memory_order_relaxed); }

    // Input samples are held within +-this before any engine runs; far above any real signal.
    static constexpr float maximumInputMagnitude = 1000.0f;

    // Below this rate the engines do not run and the output is the input, delayed by the latency.
    static constexpr double minimumEngineSampleRate = 8000.0;

    // The host's tempo in beats per minute, as the audio thread last read it while the wheel was
    // tempo-synced (120 until then); any thread.
    double getHostTempo() const noexcept { return hostTempo.load (std::memory_order_relaxed); }

    // The five cards and the limiter, in processing order.
    NimbraGraph<float>& graph;

protected:
    // The card goes into every saved state: it lives here, not in the parameter state's tree.
    void addProductState (juce::ValueTree& state) const override;

private:
    void valueTreeRedirected (juce::ValueTree& tree) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    void processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    float tempoSyncedRate (float wheelValue, float fallbackRate);

    // The inserted card, held here only: written by setDSPSelection (and copied to the graph for the
    // audio thread's bypass marks), read by the mapping, the editor and the card-dependent
    // parameters, which keep a reference to it. Saved states take it from here.
    std::atomic<int> dspSelection { NOTCHES };

    // Tempo data of the wheel's sync mode. The play head and its position belong to the audio
    // thread; only the tempo is published, through an atomic.
    const std::array<float, numTempoDivisions> divisionBeats = tempoDivisionBeats;
    juce::AudioPlayHead* playHead = nullptr;
    juce::AudioPlayHead::PositionInfo hostPosition;
    std::atomic<double> hostTempo { mapping::defaultTempo };
    static_assert (std::atomic<double>::is_always_lock_free, "the audio thread publishes the tempo without a lock");

    // The parameters, kept as createParameters makes them.
    juce::AudioParameterBool* bypassParameter = nullptr;
    SwitchParameter* switchParameter = nullptr;
    WheelParameter* wheelParameter = nullptr;
    std::array<KnobParameter*, 4> knobParameters {};

    // Engine controls that the mapping writes, resolved by name once.
    CardControlZones zones;

    int preparedBlockSize = 0;
    double currentSampleRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
