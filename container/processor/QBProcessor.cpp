/*
 * Implements the container's base processor. initialiseProcessor() builds the parameter state,
 * settings store, preset manager and update manager once the product's tables exist. Every audio
 * callback starts by marking its thread as an audio thread, and the float callbacks also read the
 * play head and reset on transport start. Host bypass re-enters the virtual processBlock() with
 * hostBypassing set, while the double path only delays. Saving and restoring go through the state
 * blob: the preset key and the values are checked, and the path and name go to loadedPreset, which
 * holds them for the message thread when a host thread restores. A destructor must call
 * stopMessageThreadWork() before anything the timer or listeners touch is destroyed.
 */
#include "container/processor/QBProcessor.h"

#include "container/presets/QBDocumentReader.h"
#include "container/presets/QBPresetFiles.h"
#include "container/presets/QBPresetManager.h"
#include "container/processor/QBDescriptionOnly.h"
#include "container/processor/QBProductInfo.h"
#include "container/update/QBUpdateManager.h"
#include "container/web/QBWebAddresses.h"

#include <cmath>

namespace
{
const juce::Identifier presetPathProperty ("presetPath");
const juce::Identifier dspSelectionProperty ("dspSelection");
const juce::Identifier parameterIdProperty ("id");
const juce::Identifier parameterValueProperty ("value");

// Empty text and any text containing "nan" or "inf" in any case are refused before parsing, so
// those spellings never reach getDoubleValue(). For example " 0.25 " passes and "-INF" does not.
bool textIsFiniteNumber (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || trimmed.containsIgnoreCase ("nan") || trimmed.containsIgnoreCase ("inf"))
        return false;

    return std::isfinite (trimmed.getDoubleValue());
}
} // namespace

const juce::Identifier QBProcessor::stateType ("Parameters");

// Built once during static initialisation, before any processor exists. Both the settings file and
// the preset manager's files live under it.
const juce::File QBProcessor::location = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                             .getChildFile ("Application Support")
                                             .getChildFile ("Quillbird")
                                             .getChildFile ("Nimbra");

// These defaults give blocks a position before any play head reports one. Because the transport
// starts as stopped, the first playing block resets the delay lines.
QBProcessor::QBProcessor (const juce::AudioProcessor::BusesProperties& layout)
    : juce::AudioProcessor (layout)
{
    positionInfo.setBpm (120.0);
    positionInfo.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    positionInfo.setIsPlaying (false);
}

QBProcessor::~QBProcessor()
{
    // A second call does nothing, so this stays safe after the product's destructor has already
    // stopped the work.
    stopMessageThreadWork();
    // Writes settings that are still waiting out the 3000 ms save delay.
    applicationProperties.saveIfNeeded();
}

void QBProcessor::stopMessageThreadWork()
{
    // This flag is not atomic: the call belongs to destructors, which run on one thread.
    if (std::exchange (messageThreadWorkStopped, true))
        return;

    // The timer and the value's change notifications run on the message thread: holding its lock
    // while they are stopped means neither is running then, nor runs afterwards.
    auto stopAll = [this]
    {
        displayUpdater.stop();
        loadedPreset.stopListening();
    };

    // Without a message manager the display updater never started its timer, and on the message
    // thread no callback can be running beside this one. Either way it can stop at once.
    if (QBDisplayUpdater::isOnMessageThread() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        stopAll();
        return;
    }

    // Blocks until the message thread is between messages, then holds it there while both are
    // stopped.
    const juce::MessageManagerLock messageThreadIsIdle;
    stopAll();
}

void QBProcessor::initialiseProcessor()
{
    // The parameter state comes first because the preset manager is built on it.
    apvts = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, stateType, createParameters());

    juce::PropertiesFile::Options options;
    options.applicationName = "QBNimbra";
    options.filenameSuffix = "settings";
    options.folderName = location.getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    applicationProperties.setStorageParameters (options);

    // Root properties are written here, before any host thread can copy the tree.
    apvts->state.setProperty (QBPresetManager::presetNameProperty, juce::String(), nullptr);
    apvts->state.setProperty ("companyName", "Quillbird", nullptr);
    apvts->state.setProperty ("pluginName", "QBNimbra", nullptr);
    apvts->state.setProperty ("version", QBProductInfo::version, nullptr);

    // A processor made only to be described (QBDescriptionOnly) touches no user file and starts
    // no update check.
    const bool describedOnly = QBDescriptionOnly::isActive();

    // A processor made only for description gets an empty File instead of the location, so its
    // preset manager has no user folder.
    presetManager = std::make_unique<QBPresetManager> (*apvts, presetPath, describedOnly ? juce::File() : location);

    auto& factory = presetManager->factory;
    factory.xml = getFactoryPresets();

    // The names are added in the same order as the XML, so index i names factory preset i in both.
    for (int i = 0; i < factory.xml.size(); ++i)
        factory.names.add (factory.getFactoryPresetName (i));

    factory.menu = getFactoryMenu();

    updateManager = std::make_unique<QBUpdateManager> (&applicationProperties);
    updateStatus.referTo (updateManager->updateStatus);

    if (! describedOnly)
        updateManager->checkForUpdates (QBWebAddresses::manifestUrl());

    // On the message thread this sets the empty path and name at once; elsewhere they wait for the
    // first handOver().
    loadedPreset.restore ({});
}

juce::PopupMenu QBProcessor::getFactoryMenu()
{
    juce::PopupMenu factoryMenu;

    // Item IDs are the index plus one, because PopupMenu keeps 0 to mean that nothing was chosen.
    for (int i = 0; i < presetManager->factory.xml.size(); ++i)
        factoryMenu.addItem (i + 1, presetManager->factory.getFactoryPresetName (i), true, false);

    juce::PopupMenu menu;
    menu.addSubMenu ("Factory", factoryMenu);
    return menu;
}

//==============================================================================
void QBProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Both delays are sized for the output channels, with at least one channel. Their length is
    // the reported latency clamped to 0..maximumBypassDelay.
    hostBypass.prepare (sampleRate, samplesPerBlock, getTotalNumOutputChannels(), getLatencySamples());
    bypassDelayDouble.prepare (juce::jmax (1, getTotalNumOutputChannels()), juce::jlimit (0, maximumBypassDelay, getLatencySamples()));

    // The release store pairs with the acquire in isPrepared(). A thread that sees true therefore
    // also sees the lines that were just prepared.
    prepared.store (true, std::memory_order_release);
    reportParameterValuesToLV2Host();
}

void QBProcessor::reportParameterValuesToLV2Host()
{
    // Other wrappers learn values without this, so only LV2 sends them.
    if (wrapperType != wrapperType_LV2)
        return;

    // JUCE's LV2 wrapper sends the host every value that its listeners heard of at the next run.
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

template <typename SampleType>
void QBProcessor::runPreamble (juce::AudioBuffer<SampleType>& buffer)
{
    // Marked first, so a parameterInfoChanged() from anywhere in this block is deferred to the
    // timer.
    QBDisplayUpdater::markAudioThread();

    if (auto* hostPlayHead = getPlayHead())
        if (const auto position = hostPlayHead->getPosition())
            positionInfo = *position;

    const bool playing = positionInfo.getIsPlaying();

    // Only a change from stopped to playing resets. A block that keeps playing leaves the lines
    // alone.
    if (playing && ! wasPlaying)
        reset();

    wasPlaying = playing;

    // Output channels beyond the inputs carry leftover data, so they are silenced. With mono in
    // and stereo out, channel 1 is cleared.
    if (! buffer.hasBeenCleared())
        for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
            if (channel < buffer.getNumChannels())
                buffer.clear (channel, 0, buffer.getNumSamples());
}

void QBProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runPreamble (buffer);
}

void QBProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    runPreamble (buffer);
}

void QBProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // processBlock() is virtual, so the product's override runs with hostBypassing true. It sees
    // that flag through takeDryInput() and applyHostBypass(), and the setter restores false on
    // return.
    const juce::ScopedValueSetter<bool> bypassing (hostBypassing, true);
    processBlock (buffer, midi);
}

// Double precision is not announced, so hosts do not call this; it keeps the plain delay.
void QBProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    QBDisplayUpdater::markAudioThread();

    const int numSamples = buffer.getNumSamples();

    if (numSamples == 0)
        return;

    // A mono input feeds both outputs, as it does while processing.
    if (getTotalNumInputChannels() == 1 && buffer.getNumChannels() > 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

    // Before preparation the lines have no storage: the input passes as it is.
    if (! isPrepared())
        return;

    const int channels = juce::jmin (buffer.getNumChannels(), getTotalNumOutputChannels());

    for (int channel = 0; channel < channels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        // The delay works in place: each channel's samples become the samples from the latency
        // before.
        bypassDelayDouble.process (channel, samples, samples, numSamples);
    }
}

void QBProcessor::takeDryInput (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    hostBypass.pushInput (buffer, startSample, numSamples, hostBypassing);
}

void QBProcessor::applyHostBypass (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    hostBypass.mix (buffer, startSample, numSamples, hostBypassing);
}

// With bypass forced on, the delayed input is kept and the mix moves towards it. On the first
// block after preparation it is exact at once; later it fades over fadeSeconds from the current
// share, and so does the way back.
void QBProcessor::passDelayedInput (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    hostBypass.pushInput (buffer, startSample, numSamples, true);
    hostBypass.mix (buffer, startSample, numSamples, true);
}

// This also runs on the audio thread at each transport start (runPreamble), so it only silences
// the delay lines.
void QBProcessor::reset()
{
    hostBypass.reset();
    bypassDelayDouble.clear();
}

//==============================================================================
void QBProcessor::writeStateBlob (const juce::ValueTree& tree, juce::MemoryBlock& destData)
{
    // Cleared first, so a tree that yields no XML leaves an empty blob rather than stale bytes.
    destData.reset();

    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

std::unique_ptr<juce::XmlElement> QBProcessor::readStateBlob (const void* data, int sizeInBytes)
{
    // A zero or negative size returns nullptr without reading the data.
    return sizeInBytes > 0 ? QBDocumentReader::readStateBlob (data, (size_t) sizeInBytes) : nullptr;
}

juce::ValueTree QBProcessor::saveableState() const
{
    return saveableState (loadedPreset.toSave().name);
}

juce::ValueTree QBProcessor::saveableState (const juce::String& presetNameToSave) const
{
    // The name is set on the copy only; the live tree's root is never written here.
    auto copy = apvts->copyState();
    copy.setProperty (QBPresetManager::presetNameProperty, presetNameToSave, nullptr);
    addProductState (copy);
    return copy;
}

void QBProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Path and name are read once together, so the blob never pairs a path with the name of
    // another preset.
    const auto loaded = loadedPreset.toSave();
    auto state = saveableState (loaded.name);
    state.setProperty (presetPathProperty, loaded.path, nullptr);
    writeStateBlob (state, destData);
}

bool QBProcessor::isAcceptablePresetKey (const juce::String& key) const
{
    // An empty key means no preset is loaded; it is allowed.
    if (key.isEmpty())
        return true;

    // Before initialiseProcessor() there is nothing to check against, so every non-empty key is
    // refused.
    if (presetManager == nullptr)
        return false;

    if (presetManager->factory.isFactoryKey (key))
        return true;

    if (! juce::File::isAbsolutePath (key) || ! key.endsWith (QBPresetManager::extension))
        return false;

    // No parent references: the path must name its file as written.
    const auto segments = juce::StringArray::fromTokens (key, juce::File::getSeparatorString(), {});

    // Any "." or ".." segment refuses the key, even one that would resolve inside the user preset
    // folder.
    if (segments.contains ("..") || segments.contains ("."))
        return false;

    const juce::File file (key);
    // Inside the user preset folder the path alone decides. Anywhere else the file itself must
    // pass QBPresetFiles' check.
    return file.isAChildOf (presetManager->userPresetFolder) || QBPresetFiles::isReadableRegularFile (file);
}

void QBProcessor::sanitiseParameterValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state,
                                           NonFiniteValue nonFinite)
{
    // A parameter the incoming tree lacks gets a copy of its current child, so replaceState()
    // keeps that value rather than dropping it.
    for (auto current : state.copyState())
        if (! tree.getChildWithProperty (parameterIdProperty, current.getProperty (parameterIdProperty)).isValid())
            tree.appendChild (current.createCopy(), nullptr);

    for (auto child : tree)
    {
        if (! child.hasProperty (parameterValueProperty))
            continue;

        auto* parameter = state.getParameter (child.getProperty (parameterIdProperty).toString());

        if (parameter == nullptr)
            continue;

        const auto text = child.getProperty (parameterValueProperty).toString();
        const auto fallback = nonFinite == NonFiniteValue::becomesDefault ? parameter->getDefaultValue()
                                                                          : parameter->getValue();
        // Finite text is clamped into 0..1, so "1.7" becomes 1.0 and "-3" becomes 0.0. With
        // becomesDefault, "nan" becomes the parameter's default.
        const double value = textIsFiniteNumber (text) ? juce::jlimit (0.0, 1.0, text.getDoubleValue())
                                                       : (double) fallback;

        child.setProperty (parameterValueProperty, value, nullptr);
    }
}

void QBProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = readStateBlob (data, sizeInBytes);

    // The root tag is compared without case, so "parameters" is accepted.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType.toString()))
        return;

    // A root written in another case is taken as the parameter state's own, so that what is saved
    // afterwards (state blobs and preset files) has the root that readers expect.
    xml->setTagName (stateType);
    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid())
        return;

    // A key that isAcceptablePresetKey() refuses becomes empty, while the name is kept as stored.
    const auto storedPath = tree.getProperty (presetPathProperty).toString();
    const QBLoadedPreset::Texts restored { isAcceptablePresetKey (storedPath) ? storedPath : juce::String(),
                                           tree.getProperty (QBPresetManager::presetNameProperty).toString() };

    // The path leaves the tree before replaceState(), so the live parameter tree never holds it;
    // only loadedPreset does.
    tree.removeProperty (presetPathProperty, nullptr);

    // The selection is clamped to 0..5, so a stored 9 becomes 5 and -1 becomes 0.
    if (tree.hasProperty (dspSelectionProperty))
        tree.setProperty (dspSelectionProperty, juce::jlimit (0, 5, (int) tree.getProperty (dspSelectionProperty)), nullptr);

    sanitiseParameterValues (tree, *apvts, NonFiniteValue::becomesDefault);
    // The values are sanitised before they replace the live state.
    apvts->replaceState (tree);

    // The values are in; the editor learns the key and name on the message thread.
    loadedPreset.restore (restored);

    // The restored values are then reported, as after preparation.
    reportParameterValuesToLV2Host();
}

//==============================================================================
void QBProcessor::actionListenerCallback (const juce::String& message)
{
    // Every message received is broadcast again, unchanged, to this processor's own listeners.
    sendActionMessage (message);
}

juce::AudioProcessorEditor* QBProcessor::createEditor()
{
    // The caller owns the returned editor, as JUCE's createEditor() contract has it.
    return new juce::GenericAudioProcessorEditor (*this);
}

// The layouts accepted are mono to mono, mono to stereo and stereo to stereo. Every other pair is
// refused, stereo in with mono out among them.
bool QBProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto in = layout.getMainInputChannelSet();
    const auto out = layout.getMainOutputChannelSet();

    if (out == juce::AudioChannelSet::mono())
        return in == juce::AudioChannelSet::mono();

    if (out == juce::AudioChannelSet::stereo())
        return in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo();

    return false;
}
