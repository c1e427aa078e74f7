#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "container/presets/QBDocumentReader.h"
#include "container/processor/QBDisplayUpdater.h"
#include "container/processor/QBHostBypass.h"
#include "container/processor/QBLoadedPreset.h"
#include "container/settings/QBSettingsStore.h"

class QBPresetManager;
class QBUpdateManager;

// The container's processor base: parameter state, settings store, preset and update managers,
// the state blob, the block preamble, host bypass through a latency-matched delay and the relay
// of hover hints from the editor's widgets to the frame.
//
// Host bypass keeps the product's processing running: processBlockBypassed() runs the product's
// processBlock(), which hands every chunk to takeDryInput() before processing it and to
// applyHostBypass() after, and the base crossfades the processed chunk with the delayed input.
class QBProcessor : public juce::AudioProcessor,
                    public juce::ActionBroadcaster,
                    public juce::ActionListener
{
public:
    explicit QBProcessor (const juce::AudioProcessor::BusesProperties& layout);
    ~QBProcessor() override;

    // Supplied by the product.
    virtual juce::AudioProcessorValueTreeState::ParameterLayout createParameters() = 0;
    virtual juce::StringArray getFactoryPresets() = 0;
    virtual juce::PopupMenu getFactoryMenu();

    // The container's set-up; the product's constructor calls it once, after its own tables exist.
    void initialiseProcessor();

    //==============================================================================
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    void reset() override;

    // The state blob: the state as saveableState() gives it, with the preset path.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The parameter state as it is saved, into a state blob or a preset file: a copy of the tree
    // with the loaded preset's name, and what the product keeps beside the tree (its card). The
    // live tree's root attributes are only ever those of the tree last loaded or restored: nothing
    // writes them while a host thread may be copying the tree. Any thread.
    juce::ValueTree saveableState() const;

    void actionListenerCallback (const juce::String& message) override;

    const juce::String getName() const override          { return "JucePlugin_Name"; }
    bool acceptsMidi() const override                     { return false; }
    bool producesMidi() const override                    { return false; }
    bool isMidiEffect() const override                    { return false; }
    bool hasEditor() const override                       { return true; }
    double getTailLengthSeconds() const override          { return 0.0; }
    int getNumPrograms() override                         { return 1; }
    int getCurrentProgram() override                      { return 0; }
    void setCurrentProgram (int) override                 {}
    const juce::String getProgramName (int) override      { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    juce::AudioProcessorEditor* createEditor() override;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    //==============================================================================
    juce::AudioProcessorValueTreeState& getParameterState() const noexcept { return *apvts; }
    QBSettingsStore& getApplicationProperties() noexcept                   { return applicationProperties; }
    QBPresetManager& getPresetManager() const noexcept                     { return *presetManager; }
    QBUpdateManager& getUpdateManager() const noexcept                     { return *updateManager; }
    juce::Value& getPresetPath() noexcept                                  { return presetPath; }
    juce::Value& getPresetName() noexcept                                  { return presetName; }
    juce::Value& getUpdateStatus() noexcept                                { return updateStatus; }
    QBDisplayUpdater& getDisplayUpdater() noexcept                         { return displayUpdater; }

    // The container location: user application data / "Application Support" / maker / product.
    static const juce::File location;

    // The type of the parameter state's tree: the root tag of state blobs and preset files.
    static const juce::Identifier stateType;

    // Blobs above this size are refused before they are parsed.
    static constexpr int maximumStateSize = (int) QBDocumentReader::maximumStateBlobSize;
    static constexpr int maximumBypassDelay = QBHostBypass::maximumDelay;

    // Writes the state blob form (magic, length, one-line XML, zero byte) of the tree.
    static void writeStateBlob (const juce::ValueTree& tree, juce::MemoryBlock& destData);

    // Reads the XML of a state blob; nullptr when any acceptance test fails, the shape check of
    // the text among them.
    static std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, int sizeInBytes);

    // Whether a stored preset key may be kept: empty, a factory key, a preset file inside the user
    // preset folder, or a readable regular preset file within the size bound anywhere else (one
    // the user saved there).
    bool isAcceptablePresetKey (const juce::String& key) const;

    // What a value that is not a finite number becomes: the parameter's default (a host's state
    // blob) or its current value (a preset file, where such a value is skipped).
    enum class NonFiniteValue { becomesDefault, keepsCurrent };

    // Prepares a tree from outside (a state blob or a preset file) for the parameter state: values
    // into 0..1, non-finite values as the policy says, and a parameter the tree lacks gets a child
    // with its current value, so it keeps that value and later copies of the state hold it.
    static void sanitiseParameterValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state,
                                         NonFiniteValue nonFinite);

    // Whether prepareToPlay has run: blocks before it pass through untouched.
    bool isPrepared() const noexcept { return prepared.load (std::memory_order_acquire); }

protected:
    // Around each chunk of the product's processing: the chunk's input goes into the host-bypass
    // delay before the chunk is processed, and afterwards the processed chunk is crossfaded with
    // the delayed input as far as host bypass asks. Chunks are at most the prepared block size.
    void takeDryInput (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    void applyHostBypass (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    // In place of processing a chunk: the input delayed by the latency, as in host bypass.
    void passDelayedInput (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    // Stops the host-display updates and the value listener; the product's destructor calls it
    // first, before any of its own members go.
    void stopMessageThreadWork();

    // Sets on a copy about to be saved what the product keeps beside the parameter state; any
    // thread.
    virtual void addProductState (juce::ValueTree&) const {}

    juce::Value presetPath;
    juce::Value updateStatus;
    std::unique_ptr<juce::AudioProcessorValueTreeState> apvts;
    QBSettingsStore applicationProperties;
    std::unique_ptr<QBPresetManager> presetManager;
    std::unique_ptr<QBUpdateManager> updateManager;
    QBHostBypass hostBypass;
    QBDelayRing<double> bypassDelayDouble;

private:
    juce::ValueTree saveableState (const juce::String& presetNameToSave) const;

    // The loaded preset's name: the message thread's, as `presetPath` is. Every preset manager on
    // this processor's state refers to it.
    juce::Value presetName;

    // The preset path and name for saving on any thread, and those a host thread restored until
    // the message thread takes them over.
    QBLoadedPreset loadedPreset { presetPath, presetName };

    std::atomic<bool> prepared { false };

protected:
    // Carries host-display refreshes and editor repaints to the message thread, and there hands
    // over the preset path and name that a host thread restored. Declared after everything its
    // timer touches.
    QBDisplayUpdater displayUpdater { *this, [this] { loadedPreset.handOver(); } };

private:
    bool messageThreadWorkStopped = false;

    // An LV2 host learns a parameter's value only from a change that the plug-in reports in its
    // next run: the current values are reported after preparation and after a restore.
    void reportParameterValuesToLV2Host();

    // The host's position as the block preamble last read it, and whether the transport was
    // playing then: the audio thread's own, read and written by the preamble alone.
    bool wasPlaying = false;
    juce::AudioPlayHead::PositionInfo positionInfo;

    template <typename SampleType>
    void runPreamble (juce::AudioBuffer<SampleType>& buffer);

    // True while processBlockBypassed() runs the product's processing; audio thread only.
    bool hostBypassing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBProcessor)
};
