#include "source/PluginProcessor.h"

#include "BinaryData.h"
#include "container/frame/QBAudioProcessorEditor.h"
#include "container/processor/QBDescriptionOnly.h"
#include "container/presets/QBPresetManager.h"
#include "source/parameters/CardRows.h"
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

// A continuous card parameter built on one column of the card rows.
template <typename Parameter>
std::unique_ptr<Parameter> makeCardParameter (const juce::ParameterID& id, int control, std::atomic<int>& card)
{
    const auto table = controlTable (control);
    return std::make_unique<Parameter> (id, controlCaptions (control), table.ranges, table.defaults, table.labels, card);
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
// The factory presets in factory-index order (the position here is the index, and the menu id is
// the index + 1), each with the menu it appears in: "" for the top level, submenus joined by '/'.
// Adding a preset is one line here.
struct FactoryPreset
{
    const char* menuPath;
    const char* text;
    int size;
};

const FactoryPreset factoryPresets[] {
    { "", BinaryData::Default_preset, BinaryData::Default_presetSize },
    { "Factory", BinaryData::_100_degrees_preset, BinaryData::_100_degrees_presetSize },
    { "Factory", BinaryData::Chemtrails_preset, BinaryData::Chemtrails_presetSize },
    { "Factory", BinaryData::Computer_pocket_preset, BinaryData::Computer_pocket_presetSize },
    { "Factory", BinaryData::Desert_Mic_preset, BinaryData::Desert_Mic_presetSize },
    { "Factory", BinaryData::Digital_Nebula_preset, BinaryData::Digital_Nebula_presetSize },
    { "Factory", BinaryData::Event_Horizon_preset, BinaryData::Event_Horizon_presetSize },
    { "Factory", BinaryData::Fear_the_Peacock_preset, BinaryData::Fear_the_Peacock_presetSize },
    { "Factory", BinaryData::Grand_Canyon_preset, BinaryData::Grand_Canyon_presetSize },
    { "Factory", BinaryData::Kingpin_preset, BinaryData::Kingpin_presetSize },
    { "Factory", BinaryData::Murph_preset, BinaryData::Murph_presetSize },
    { "Factory", BinaryData::Pseudo_tape_preset, BinaryData::Pseudo_tape_presetSize },
    { "Factory", BinaryData::Spaghettification_preset, BinaryData::Spaghettification_presetSize },
    { "Factory", BinaryData::Special_Relativity_preset, BinaryData::Special_Relativity_presetSize },
    { "Factory", BinaryData::Speed_as_Mod_Wheel__preset, BinaryData::Speed_as_Mod_Wheel__presetSize },
    { "Factory", BinaryData::Synth_groove_preset, BinaryData::Synth_groove_presetSize },
    { "Factory", BinaryData::Tack_Piano_preset, BinaryData::Tack_Piano_presetSize },
    { "Factory", BinaryData::Unnexpected_Flanger_preset, BinaryData::Unnexpected_Flanger_presetSize },
    { "Talents/Orrin Vale", BinaryData::Nimbra_Notches_preset, BinaryData::Nimbra_Notches_presetSize },
    { "Talents/Mika Sorel", BinaryData::Bass_Gentle_Width_preset, BinaryData::Bass_Gentle_Width_presetSize },
    { "Talents/Mika Sorel", BinaryData::Gtr_around_the_fire_preset, BinaryData::Gtr_around_the_fire_presetSize },
    { "Talents/Mika Sorel", BinaryData::Juno_Dance_preset, BinaryData::Juno_Dance_presetSize },
    { "Talents/Dane Corvo", BinaryData::Endtroducing_preset, BinaryData::Endtroducing_presetSize },
    { "Talents/Dane Corvo", BinaryData::Future_Days_preset, BinaryData::Future_Days_presetSize },
    { "Talents/Dane Corvo", BinaryData::One_Size_Fits_All_preset, BinaryData::One_Size_Fits_All_presetSize },
    { "Talents/Dane Corvo", BinaryData::Stratosfear_preset, BinaryData::Stratosfear_presetSize },
    { "Talents/Dane Corvo", BinaryData::Watcher_of_the_Skies_preset, BinaryData::Watcher_of_the_Skies_presetSize }
};

constexpr int numFactoryPresets = (int) std::size (factoryPresets);

// The menu at `path`: its own presets first, then one submenu per path below it, in the order of
// the first preset in each.
juce::PopupMenu factoryMenuAt (const juce::String& path, const QBFactoryPresets& factory)
{
    const auto below = path.isEmpty() ? juce::String() : path + "/";
    juce::PopupMenu menu;
    juce::StringArray children;

    for (int index = 0; index < numFactoryPresets; ++index)
    {
        const juce::String presetPath (factoryPresets[index].menuPath);

        if (presetPath == path)
        {
            if (index < factory.xml.size())
                menu.addItem (index + 1, factory.getFactoryPresetName (index), true, false);
        }
        else if (presetPath.startsWith (below))
        {
            children.addIfNotAlreadyThere (presetPath.substring (below.length()).upToFirstOccurrenceOf ("/", false, false));
        }
    }

    for (const auto& child : children)
        menu.addSubMenu (child, factoryMenuAt (below + child, factory));

    return menu;
}

} // namespace

PluginProcessor::PluginProcessor()
    : QBProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      engines (std::make_unique<NimbraGraph<float>>()),
      graph (*engines)
{
    dspSelection.store (NOTCHES);

    initialiseProcessor();

    zones.resolve (graph.notches.getRegistry(), graph.singularity.getRegistry(), graph.vevarOvezaz.getRegistry(),
                   graph.canyon.getRegistry(), graph.shifter.getRegistry());

    switchParameter->addListener (this);
    apvts->state.addListener (this);

    setDSPSelection (NOTCHES);
    resetToDefaults (NOTCHES);

    // The editor's largest pictures resampled ahead for the scale it will open at, and its window's
    // buffer where the window holds the editor alone.
    if (! QBDescriptionOnly::isActive())
        if (auto* settings = getApplicationProperties().getCommonSettings (true))
            editorPreparation->prepareScale (QBAudioProcessorEditor::sizeRatioFromSetting (settings->getValue (QBAudioProcessorEditor::sizeRatioKey)),
                                             wrapperType != wrapperType_Standalone);
}

PluginProcessor::~PluginProcessor()
{
    // Nothing may reach into this processor from the message thread while it is taken apart.
    stopMessageThreadWork();

    switchParameter->removeListener (this);
    apvts->state.removeListener (this);
}

juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameters()
{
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
    switchParameter = add (std::make_unique<SwitchParameter> (id ("SWITCH"), switchCaptions(), dspSelection));
    wheelParameter = add (makeCardParameter<WheelParameter> (id ("WHEEL"), wheelControl, dspSelection));
    knobParameters[0] = add (makeCardParameter<KnobParameter> (id ("KNOB1"), knob1Control, dspSelection));
    knobParameters[1] = add (makeCardParameter<KnobParameter> (id ("KNOB2"), knob2Control, dspSelection));
    knobParameters[2] = add (makeCardParameter<KnobParameter> (id ("KNOB3"), knob3Control, dspSelection));
    knobParameters[3] = add (makeCardParameter<KnobParameter> (id ("KNOB4"), knob4Control, dspSelection));

    return layout;
}

juce::StringArray PluginProcessor::getFactoryPresets()
{
    juce::StringArray presets;

    for (const auto& preset : factoryPresets)
        presets.add (juce::String::createStringFromData (preset.text, preset.size));

    return presets;
}

juce::PopupMenu PluginProcessor::getFactoryMenu()
{
    return factoryMenuAt ({}, presetManager->factory);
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

    // The card-dependent parameters (indices switchIndex..knob4Index) read the card from
    // dspSelection; the host hears once per parameter that its information changed.
    if (switchParameter != nullptr)
        for (int index = switchIndex; index <= knob4Index; ++index)
            displayUpdater.parameterInfoChanged (index);

    displayUpdater.repaintEditor();
}

void PluginProcessor::resetToDefaults (int card)
{
    auto& parameters = getParameters();

    const float values[numParameters] { 0.0f,
                                        switchDefaultFor (card),
                                        wheelParameter->getTable().defaultFor (card),
                                        knobParameters[0]->getTable().defaultFor (card),
                                        knobParameters[1]->getTable().defaultFor (card),
                                        knobParameters[2]->getTable().defaultFor (card),
                                        knobParameters[3]->getTable().defaultFor (card) };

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

    const auto& row = cardRows()[(size_t) card];
    const float wheel = valueOf (wheelParameter);

    // The two-state parameters reach the engines as 0 or 1, as they read and are saved; the rest
    // in the card's units.
    mapping::CardValues values;
    values.bypass = two_state::quantised (valueOf (bypassParameter));
    values.switchValue = two_state::quantised (valueOf (switchParameter));
    values.wheel = cardRangeValue (row.wheel.range, wheel);

    for (size_t i = 0; i < values.knobs.size(); ++i)
        values.knobs[i] = cardRangeValue (row.knobs[i].range, valueOf (knobParameters[i]));

    // A rate wheel with the switch on follows the host's tempo instead.
    if (row.wheelIsRate && values.switchValue != 0.0f)
        values.wheel = tempoSyncedRate (wheel, values.wheel);

    switch (card)
    {
        case NOTCHES:           zones.writeNotches (values); break;
        case SINGULARITY:       zones.writeSingularity (values); break;
        case DEATH_FLANGE:      zones.writeVevarOvezaz (values); break;
        case CANYON:            zones.writeCanyon (values, graph.canyon.minDelayRange); break;
        case MICRO_PITCH_SHIFT: zones.writeShifter (values); break;
        default:                break;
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
