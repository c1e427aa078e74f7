#include <benchmark/benchmark.h>

#include "container/presets/strip/QBPresetPanel.h"
#include "source/PluginProcessor.h"

#include "tests/support/BareDisplay.h"
#include "tests/support/TestProcessing.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Wall time to open the editor as a host does (build it and paint it once at the default scale,
// 720 x 796 window pixels) and to repaint the whole window once per card, and the preset strip's
// check of its modified marker. Run under a display (xvfb-run) like the editor tests.

namespace
{
// The processor is built once: opening an editor does not build a new one. It is released before
// JUCE shuts down (a processor stops its message-thread work under the message manager's lock).
std::unique_ptr<PluginProcessor>& sharedProcessorSlot()
{
    static std::unique_ptr<PluginProcessor> processor;
    return processor;
}

PluginProcessor& sharedProcessor()
{
    auto& processor = sharedProcessorSlot();

    if (processor == nullptr)
        processor = std::make_unique<PluginProcessor>();

    return *processor;
}

void paintOnce (juce::Component& editor, juce::Image& canvas)
{
    juce::Graphics g (canvas);
    editor.paintEntireComponent (g, false);
}

void openEditor (benchmark::State& state, PluginProcessor& processor, bool pictureCacheWarm)
{
    juce::Image canvas (juce::Image::ARGB, 720, 796, true);

    for (auto _ : state)
    {
        if (! pictureCacheWarm)
        {
            state.PauseTiming();
            juce::ImageCache::releaseUnusedImages();
            state.ResumeTiming();
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        paintOnce (*editor, canvas);

        state.PauseTiming();
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        state.ResumeTiming();
    }
}

void EditorOpenFirstTime (benchmark::State& state)   { openEditor (state, sharedProcessor(), false); }
void EditorOpenAgain (benchmark::State& state)       { openEditor (state, sharedProcessor(), true); }

// Opening on each card (0..5) with no picture decoded yet: only the inserted card's pictures are
// decoded for the first paint.
void EditorOpenOnCard (benchmark::State& state)
{
    const auto card = (int) state.range (0);
    sharedProcessor().setDSPSelection (card);
    sharedProcessor().resetToDefaults (card);
    openEditor (state, sharedProcessor(), false);
    sharedProcessor().setDSPSelection (NOTCHES);
    sharedProcessor().resetToDefaults (NOTCHES);
}

// The first opening in a process, the time a host sees from asking for the editor to the end of
// its first paint: the editor built at the default scale and painted once into a window-sized
// image. Arguments: the card, and how long the processor has existed before (ms), as a host lets
// it load and restore its state before anyone opens its window. Cold only as the first benchmark
// that a process runs: run one case per process (--benchmark_filter='first opening/3/500$').
void EditorOpenFirstInProcess (benchmark::State& state)
{
    const auto card = (int) state.range (0);
    PluginProcessor processor;
    processor.setDSPSelection (card);
    processor.resetToDefaults (card);

    const auto end = juce::Time::getMillisecondCounterHiRes() + (double) state.range (1);
    testing_support::pumpMessagesUntil ([end] { return juce::Time::getMillisecondCounterHiRes() >= end; });
    openEditor (state, processor, true);
}

// Argument: the card (0..5), or 6 for the chooser shown over card 1.
void EditorFullRepaint (benchmark::State& state)
{
    auto& processor = sharedProcessor();
    const auto card = (int) state.range (0);
    const bool chooser = card > MICRO_PITCH_SHIFT;

    processor.setDSPSelection (chooser ? NOTCHES : card);
    processor.resetToDefaults (chooser ? NOTCHES : card);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    juce::Image canvas (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

    if (chooser)
    {
        // The frame holds the product editor; its last child is the chooser.
        auto* productEditor = editor->getChildComponent (0)->getChildComponent (0);
        productEditor->getChildComponent (productEditor->getNumChildComponents() - 1)->setVisible (true);
    }

    paintOnce (*editor, canvas);

    for (auto _ : state)
        paintOnce (*editor, canvas);

    processor.editorBeingDeleted (editor.get());
}
// The preset strip with a user preset of nearly 1 MiB loaded (a long comment in it): one control
// moved and the modified marker checked again, as every automation step does.
void PresetMarkerWithALargePresetLoaded (benchmark::State& state)
{
    PluginProcessor processor;
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("nimbra-large", ".preset");
    auto xml = processor.getParameterState().copyState().createXml();
    xml->addChildElement (new juce::XmlElement ("PARAM"));
    const auto text = xml->toString().replace ("<PARAM/>", "<!-- " + juce::String::repeatedString ("notes ", 170000) + "-->");
    file.replaceWithText (text);

    auto& manager = processor.getPresetManager();
    manager.loadPreset (file);

    if (processor.getPresetPath().toString() != file.getFullPathName())
        state.SkipWithError ("the large preset did not load");

    QBPresetPanel panel (manager);
    panel.setSize (709, 70);
    auto* knob = processor.getParameterState().getParameter ("KNOB1");
    float value = 0.25f;

    for (auto _ : state)
    {
        value = value == 0.25f ? 0.75f : 0.25f;
        knob->setValueNotifyingHost (value);
        panel.getPresetLabel().updatePresetLabel();
    }

    state.SetLabel (juce::String (file.getSize() / 1024).toStdString() + " KiB");
    file.deleteFile();
}
} // namespace

BENCHMARK (EditorOpenFirstTime)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (EditorOpenAgain)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (EditorOpenOnCard)->DenseRange (0, 5)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (EditorOpenFirstInProcess)->Name ("editor/first opening")->ArgsProduct ({ benchmark::CreateDenseRange (0, 5, 1), { 0, 500 } })->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (EditorFullRepaint)->DenseRange (0, 6)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (PresetMarkerWithALargePresetLoaded)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    testing_support::prepareBareDisplay(); // the idle figures open a window
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sharedProcessorSlot().reset();
    return 0;
}
