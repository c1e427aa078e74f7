#include "source/PluginProcessor.h"

#include "BinaryData.h"
#include "container/frame/QBAudioProcessorEditor.h"
#include "container/presets/QBPresetManager.h"
#include "source/parameters/KnobParameter.h"
#include "source/parameters/SwitchParameter.h"
#include "source/parameters/TwoState.h"
#include "source/parameters/WheelParameter.h"
#include "source/PluginEditor.h"
#include "source/editor/EditorPreparation.h"
#include "source/dsp/modules/EffectModules.h"
#include "source/dsp/primitives/SampleBounds.h"

namespace
{
constexpr int parameterVersionHint = 65537;

enum ParameterIndex
{
    bypassIndex = 0,
    switchIndex,
    wheelIndex,
    knob1Index,
    knob2Index,
    knob3Index,
    knob4Index,
    numParameters
};

juce::Array<float> normalisedDefaults (float noCardDefault,
                                       const juce::Array<juce::NormalisableRange<float>>& ranges,
                                       std::initializer_list<float> realDefaults)
{
    juce::Array<float> defaults { noCardDefault };
    int card = 1;

    for (auto real : realDefaults)
        defaults.add (ranges[card++].convertTo0to1 (real));

    return defaults;
}

// Samples that are not finite become silence and the rest are held within the bound, so that no
// input, however loud, drives an engine's state past what single precision holds. Blocks are
// nearly always within it, so they are only read unless a sample is found beyond.
void boundInputSamples (juce::AudioBuffer<float>& buffer, float bound)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        if (! anySampleBeyond (buffer.getReadPointer (channel), buffer.getNumSamples(), bound))
            continue;

        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = std::isfinite (samples[i]) ? juce::jlimit (-bound, bound, samples[i]) : 0.0f;
    }
}
} // namespace

PluginProcessor::PluginProcessor()
    : QBProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      engines (std::make_unique<NimbraGraph<float>>()),
      graph (*engines)
{
    dspSelection.store (NOTCHES);
    fillTables();

    initialiseProcessor();

    zones.resolve (graph.notches.getRegistry(), graph.singularity.getRegistry(), graph.vevarOvezaz.getRegistry(),
                   graph.canyon.getRegistry(), graph.shifter.getRegistry());

    switchParameter->addListener (this);
    apvts->state.addListener (this);

    setDSPSelection (NOTCHES);
    resetToDefaults (NOTCHES);
}

PluginProcessor::~PluginProcessor()
{
    // Nothing may reach into this processor from the message thread while it is taken apart.
    stopMessageThreadWork();

    switchParameter->removeListener (this);
    apvts->state.removeListener (this);
}

void PluginProcessor::fillTables()
{
    switchNames = { "NONE", "SYNC", "WET ONLY", "SYNC", "GORGE", "XTALK" };
    wheelNames = { "NONE", "SPEED", "SPEED", "SPEED", "SIZE", "MIX" };
    knob1Names = { "NONE", "FEEDBACK", "DEPTH", "DEPTH", "PRE DLY", "SHIFT" };
    knob2Names = { "NONE", "RESONANCE", "SPAGHETTIFICATION", "DECAY", "FLOW", "HAAS" };
    knob3Names = { "NONE", "GAIN", "SHIFT", "GAIN", "GAIN", "DELAY L" };
    knob4Names = { "NONE", "MIX", "WET", "MIX", "MIX", "DELAY R" };

    wheelLabels = { "", "Hz", "Hz", "Hz", "%", "%" };
    knob1Labels = { "", "%", "%", "%", "ms", "cts" };
    knob2Labels = { "", "", "%", "s", "%", "%" };
    knob3Labels = { "", "dB", "", "dB", "dB", "ms" };
    knob4Labels = { "", "%", "dB", "%", "%", "ms" };

    using Range = juce::NormalisableRange<float>;
    const Range noCard { 0.0f, 1.0f, 0.01f, 1.0f };
    const Range percent { 0.0f, 100.0f, 1.0f, 1.0f };

    wheelRanges = { noCard, Range { 0.001f, 0.5f, 0.001f, 0.3f }, Range { 0.0f, 0.1f, 0.001f, 0.3f },
                    Range { 0.01f, 10.0f, 0.01f, 0.3f }, percent, percent };
    knob1Ranges = { noCard, Range { -99.0f, 99.0f, 1.0f, 1.0f }, percent, percent,
                    Range { 0.0f, 500.0f, 1.0f, 1.0f }, Range { 0.0f, 50.0f, 1.0f, 1.0f } };
    knob2Ranges = { noCard, Range { 0.5f, 2.0f, 0.01f, 1.0f }, percent, Range { 0.1f, 1.0f, 0.01f, 1.0f },
                    percent, percent };
    knob3Ranges = { noCard, Range { -24.0f, 24.0f, 0.1f, 1.0f }, Range { 0.0f, 50.0f, 1.0f, 1.0f },
                    Range { -70.0f, 12.0f, 0.1f, 1.0f }, Range { -70.0f, 12.0f, 0.1f, 1.0f }, Range { 0.5f, 100.0f, 0.1f, 1.0f } };
    knob4Ranges = { noCard, percent, Range { -24.0f, 6.0f, 0.1f, 1.0f }, percent, percent,
                    Range { 0.5f, 100.0f, 0.1f, 1.0f } };

    switchDefaults = { false, false, false, false, true, false };

    wheelDefaults = normalisedDefaults (0.0f, wheelRanges, { 0.03f, 0.004f, 1.0f, 100.0f, 100.0f });
    knob1Defaults = normalisedDefaults (0.5f, knob1Ranges, { 17.0f, 100.0f, 20.0f, 30.0f, 9.0f });
    knob2Defaults = normalisedDefaults (0.5f, knob2Ranges, { 0.5f, 100.0f, 0.5f, 50.0f, 100.0f });
    knob3Defaults = normalisedDefaults (0.5f, knob3Ranges, { 0.0f, 0.0f, -3.0f, 0.0f, 10.8f });
    knob4Defaults = normalisedDefaults (0.5f, knob4Ranges, { 50.0f, 0.0f, 60.0f, 40.0f, 9.0f });
}

juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameters()
{
    const auto card = (DSP_SEL) getDSPSelection();
    auto id = [] (const char* name) { return juce::ParameterID { name, parameterVersionHint }; };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Adds a parameter to the layout and keeps a typed handle on it.
    auto add = [&layout] (auto parameter)
    {
        auto* handle = parameter.get();
        layout.add (std::move (parameter));
        return handle;
    };

    bypassParameter = add (std::make_unique<juce::AudioParameterBool> (id ("BYPASS"), "Bypass", false));
    switchParameter = add (std::make_unique<SwitchParameter> (id ("SWITCH"), switchNames, card));
    wheelParameter = add (std::make_unique<WheelParameter> (id ("WHEEL"), wheelNames, wheelRanges, wheelDefaults, wheelLabels, card));
    knobParameters[0] = add (std::make_unique<KnobParameter> (id ("KNOB1"), knob1Names, knob1Ranges, knob1Defaults, knob1Labels, card));
    knobParameters[1] = add (std::make_unique<KnobParameter> (id ("KNOB2"), knob2Names, knob2Ranges, knob2Defaults, knob2Labels, card));
    knobParameters[2] = add (std::make_unique<KnobParameter> (id ("KNOB3"), knob3Names, knob3Ranges, knob3Defaults, knob3Labels, card));
    knobParameters[3] = add (std::make_unique<KnobParameter> (id ("KNOB4"), knob4Names, knob4Ranges, knob4Defaults, knob4Labels, card));

    cardDependentParameters = { switchParameter, wheelParameter,
                                knobParameters[0], knobParameters[1], knobParameters[2], knobParameters[3] };
    return layout;
}

juce::StringArray PluginProcessor::getFactoryPresets()
{
    // The factory index is the position here; the factory menu relies on this order.
    const std::pair<const char*, int> texts[] = {
        { BinaryData::Default_preset, BinaryData::Default_presetSize },
        { BinaryData::_100_degrees_preset, BinaryData::_100_degrees_presetSize },
        { BinaryData::Chemtrails_preset, BinaryData::Chemtrails_presetSize },
        { BinaryData::Computer_pocket_preset, BinaryData::Computer_pocket_presetSize },
        { BinaryData::Desert_Mic_preset, BinaryData::Desert_Mic_presetSize },
        { BinaryData::Digital_Nebula_preset, BinaryData::Digital_Nebula_presetSize },
        { BinaryData::Event_Horizon_preset, BinaryData::Event_Horizon_presetSize },
        { BinaryData::Fear_the_Peacock_preset, BinaryData::Fear_the_Peacock_presetSize },
        { BinaryData::Grand_Canyon_preset, BinaryData::Grand_Canyon_presetSize },
        { BinaryData::Kingpin_preset, BinaryData::Kingpin_presetSize },
        { BinaryData::Murph_preset, BinaryData::Murph_presetSize },
        { BinaryData::Pseudo_tape_preset, BinaryData::Pseudo_tape_presetSize },
        { BinaryData::Spaghettification_preset, BinaryData::Spaghettification_presetSize },
        { BinaryData::Special_Relativity_preset, BinaryData::Special_Relativity_presetSize },
        { BinaryData::Speed_as_Mod_Wheel__preset, BinaryData::Speed_as_Mod_Wheel__presetSize },
        { BinaryData::Synth_groove_preset, BinaryData::Synth_groove_presetSize },
        { BinaryData::Tack_Piano_preset, BinaryData::Tack_Piano_presetSize },
        { BinaryData::Unnexpected_Flanger_preset, BinaryData::Unnexpected_Flanger_presetSize },
        { BinaryData::Nimbra_Notches_preset, BinaryData::Nimbra_Notches_presetSize },
        { BinaryData::Bass_Gentle_Width_preset, BinaryData::Bass_Gentle_Width_presetSize },
        { BinaryData::Gtr_around_the_fire_preset, BinaryData::Gtr_around_the_fire_presetSize },
        { BinaryData::Juno_Dance_preset, BinaryData::Juno_Dance_presetSize },
        { BinaryData::Endtroducing_preset, BinaryData::Endtroducing_presetSize },
        { BinaryData::Future_Days_preset, BinaryData::Future_Days_presetSize },
        { BinaryData::One_Size_Fits_All_preset, BinaryData::One_Size_Fits_All_presetSize },
        { BinaryData::Stratosfear_preset, BinaryData::Stratosfear_presetSize },
        { BinaryData::Watcher_of_the_Skies_preset, BinaryData::Watcher_of_the_Skies_presetSize },
    };

    juce::StringArray presets;

    for (const auto& [data, size] : texts)
        presets.add (juce::String::createStringFromData (data, size));

    return presets;
}

juce::PopupMenu PluginProcessor::getFactoryMenu()
{
    const auto& factory = presetManager->factory;

    // Items for factory indices first..last; the menu id is the index + 1.
    auto menuOf = [&factory] (int first, int last)
    {
        juce::PopupMenu menu;

        for (int index = first; index <= last && index < factory.xml.size(); ++index)
            menu.addItem (index + 1, factory.getFactoryPresetName (index), true, false);

        return menu;
    };

    juce::PopupMenu talents;
    talents.addSubMenu ("Orrin Vale", menuOf (18, 18));
    talents.addSubMenu ("Mika Sorel", menuOf (19, 21));
    talents.addSubMenu ("Dane Corvo", menuOf (22, 26));

    auto menu = menuOf (0, 0);
    menu.addSubMenu ("Factory", menuOf (1, 17));
    menu.addSubMenu ("Talents", talents);
    return menu;
}

//==============================================================================
bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto in = layout.getMainInputChannelSet();
    const auto out = layout.getMainOutputChannelSet();

    return out == juce::AudioChannelSet::stereo()
        && (in == juce::AudioChannelSet::stereo() || in == juce::AudioChannelSet::mono());
}

void PluginProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    setParams();

    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) juce::jmax (1, samplesPerBlock),
                                        (juce::uint32) getTotalNumOutputChannels() };

    graph.forEachCard ([&] (auto& module, int) { module.prepare (spec); });
    graph.limiter.prepare (spec);

    preparedBlockSize = (int) spec.maximumBlockSize;
    currentSampleRate = sampleRate;

    // The reported latency is the limiter's own look-ahead at this rate.
    const int latency = limiterLookAheadSamples (graph.limiter.getEngine (0).getSampleRate());

    if (latency != getLatencySamples())
        setLatencySamples (latency);

    QBProcessor::prepareToPlay (sampleRate, samplesPerBlock);
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();

    // Hosts send empty blocks to deliver parameter changes alone; there is nothing to play.
    if (numSamples == 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    QBProcessor::processBlock (buffer, midi);

    if (buffer.getNumChannels() < 2)
        return;

    if (getTotalNumInputChannels() == 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

    // Before preparation the engines have no rate and the modules no buffers: the input passes.
    if (preparedBlockSize <= 0)
        return;

    boundInputSamples (buffer, maximumInputMagnitude);

    // Too few samples per second for the engines' filters and delays: the signal passes dry,
    // delayed by the reported latency as in host bypass.
    const bool enginesRun = currentSampleRate >= minimumEngineSampleRate;

    if (enginesRun)
        setParams();

    // A host may send more than it announced; the modules' buffers hold the prepared size.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const int n = juce::jmin (preparedBlockSize, numSamples - start);

        if (enginesRun)
            processChunk (buffer, start, n);
        else
            passDelayedInput (buffer, start, n);
    }
}

// Also while the host bypasses the plug-in: the cards and the limiter keep running on the present
// signal, and the container crossfades their output with the delayed input.
void PluginProcessor::processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    takeDryInput (buffer, startSample, numSamples);

    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), 2, (size_t) startSample, (size_t) numSamples);
    juce::dsp::ProcessContextReplacing<float> context (block);

    const int selection = graph.selection.load (std::memory_order_relaxed);

    graph.forEachCard ([&] (auto& module, int card)
    {
        context.isBypassed = selection != card;

        // Most blocks pass four cards that have long faded out: those are not called at all.
        if (! module.leavesBlockUntouched (context.isBypassed))
            module.process (context);
    });

    context.isBypassed = false;
    graph.limiter.process (context);

    applyHostBypass (buffer, startSample, numSamples);
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    QBProcessor::processBlockBypassed (buffer, midi);
}

void PluginProcessor::reset()
{
    graph.forEachCard ([] (auto& module, int) { module.reset(); });
    graph.limiter.reset();

    QBProcessor::reset();
}

//==============================================================================
void PluginProcessor::addProductState (juce::ValueTree& state) const
{
    state.setProperty ("dspSelection", getDSPSelection(), nullptr);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // An accepted state inserts its card as it replaces the tree (valueTreeRedirected); either way
    // the card in is announced again.
    QBProcessor::setStateInformation (data, sizeInBytes);
    setDSPSelection (getDSPSelection());
}

void PluginProcessor::setDSPSelection (int card)
{
    const int selected = clampCard (card);
    dspSelection.store (selected, std::memory_order_relaxed);
    graph.selection.store (selected, std::memory_order_relaxed);
    editorPreparation->prepareCard (selected);

    // The card-dependent parameters stand at indices switchIndex..knob4Index, in the order of the
    // array; the host hears once per parameter that its information changed.
    for (size_t i = 0; i < cardDependentParameters.size(); ++i)
    {
        if (auto* parameter = cardDependentParameters[i])
        {
            parameter->setCard (selected);
            displayUpdater.parameterInfoChanged (switchIndex + (int) i);
        }
    }

    displayUpdater.repaintEditor();
}

void PluginProcessor::resetToDefaults (int card)
{
    auto& parameters = getParameters();
    const bool switchOn = juce::isPositiveAndBelow (card, switchDefaults.size()) && switchDefaults[card];

    auto tableDefault = [card] (const juce::Array<float>& defaults)
    {
        return juce::isPositiveAndBelow (card, defaults.size()) ? defaults[card] : 0.0f;
    };

    const float values[numParameters] { 0.0f,
                                        switchOn ? 1.0f : 0.0f,
                                        tableDefault (wheelDefaults),
                                        tableDefault (knob1Defaults),
                                        tableDefault (knob2Defaults),
                                        tableDefault (knob3Defaults),
                                        tableDefault (knob4Defaults) };

    for (int index = 0; index < numParameters && index < parameters.size(); ++index)
        parameters[index]->setValueNotifyingHost (values[index]);
}

void PluginProcessor::valueTreeRedirected (juce::ValueTree& tree)
{
    setDSPSelection ((int) tree.getProperty ("dspSelection", 0));
}

void PluginProcessor::parameterValueChanged (int parameterIndex, float newValue)
{
    if (parameterIndex != switchIndex || wheelParameter == nullptr)
        return;

    wheelParameter->setSynced (two_state::isOn (newValue));
    displayUpdater.parameterInfoChanged (wheelIndex);
}

//==============================================================================
float PluginProcessor::tempoSyncedRate (float wheelValue, float fallbackRate)
{
    playHead = getPlayHead();

    if (playHead == nullptr)
        return fallbackRate;

    if (const auto position = playHead->getPosition())
    {
        hostPosition = *position;
        hostTempo.store (position->getBpm().orFallback (mapping::defaultTempo), std::memory_order_relaxed);
    }

    return mapping::tempoSyncedRate (divisionBeats[(size_t) divisionIndexFor (wheelValue)], getSampleRate(),
                                     hostTempo.load (std::memory_order_relaxed));
}

void PluginProcessor::setParams()
{
    const int card = getDSPSelection();

    if (card <= NONE || card > MICRO_PITCH_SHIFT || wheelParameter == nullptr)
        return;

    using mapping::cardRangeValue;
    using mapping::finiteOr;

    auto valueOf = [] (juce::AudioProcessorParameter* parameter)
    {
        return finiteOr (parameter->getValue(), parameter->getDefaultValue());
    };

    // The two-state parameters reach the engines as 0 or 1, as they read and are saved.
    const float bypass = two_state::quantised (valueOf (bypassParameter));
    const float switchValue = two_state::quantised (valueOf (switchParameter));
    const float wheel = valueOf (wheelParameter);
    const float knob1 = valueOf (knobParameters[0]);
    const float knob2 = valueOf (knobParameters[1]);
    const float knob3 = valueOf (knobParameters[2]);
    const float knob4 = valueOf (knobParameters[3]);

    const float wheelValue = cardRangeValue (wheelRanges[card], wheel);
    const float knob1Value = cardRangeValue (knob1Ranges[card], knob1);
    const float knob2Value = cardRangeValue (knob2Ranges[card], knob2);
    const float knob3Value = cardRangeValue (knob3Ranges[card], knob3);
    const float knob4Value = cardRangeValue (knob4Ranges[card], knob4);

    auto rateOrTempo = [&] { return switchValue == 0.0f ? wheelValue : tempoSyncedRate (wheel, wheelValue); };
    auto write = &CardControlZones::write;

    switch (card)
    {
        case NOTCHES:
        {
            const auto& z = zones.notches;
            write (z.speed, rateOrTempo());
            write (z.feedback, knob1Value);
            write (z.q, knob2Value);
            write (z.leftGain, knob3Value);
            write (z.mix, knob4Value);
            write (z.bypass, bypass);
            break;
        }

        case SINGULARITY:
        {
            const auto& z = zones.singularity;
            write (z.pulseSpeed, wheelValue);
            write (z.depth, knob1Value);
            write (z.singularity, knob2Value);
            write (z.detune, knob3Value);
            write (z.mix, knob4Value);
            write (z.wet, switchValue);
            write (z.bypass, bypass);
            break;
        }

        case DEATH_FLANGE:
        {
            const auto& z = zones.vevarOvezaz;
            write (z.gangRate, rateOrTempo());
            write (z.gangDepth, knob1Value);
            write (z.decay, knob2Value);
            write (z.outputLevel, knob3Value);
            write (z.mix, knob4Value);
            write (z.bypass, bypass);
            break;
        }

        case CANYON:
        {
            const auto& z = zones.canyon;
            write (z.decayOn, mapping::canyonDecayOn (wheelValue));
            write (z.decayOff, mapping::canyonDecayOff (wheelValue));
            write (z.preDelay, knob1Value);
            write (z.minDelay, mapping::canyonMinDelay (graph.canyon.minDelayRange, knob2Value));
            write (z.outputLevel, knob3Value);
            write (z.mix, knob4Value);
            write (z.toggle, switchValue);
            write (z.bypass, bypass);
            break;
        }

        case MICRO_PITCH_SHIFT:
        {
            const auto& z = zones.shifter;
            write (z.mix, wheelValue);
            write (z.lShift, knob1Value);
            write (z.rShift, -knob1Value);
            write (z.haas, knob2Value);
            write (z.lDelay, knob3Value);
            write (z.rDelay, knob4Value);
            write (z.xTalkHaas, mapping::crossTalkAmount (switchValue));
            write (z.xTalkShift, mapping::crossTalkAmount (switchValue));
            write (z.bypass, bypass);
            break;
        }

        default:
            break;
    }
}

//==============================================================================
juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return new QBAudioProcessorEditor (*this, std::make_unique<PluginEditor> (*this));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
