#include <benchmark/benchmark.h>

#include "source/PluginProcessor.h"

#include "tests/support/BareDisplay.h"
#include "tests/support/TestProcessing.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Wall time to open the editor as a host does (build it and paint it once at the default scale,
// 720 x 796 window pixels) and to repaint the whole window once per card. Run under a display
// (xvfb-run) like the editor tests.

namespace
{
// The processor is built once: opening an editor does not build a new one.
PluginProcessor& sharedProcessor()
{
    static PluginProcessor processor;
    return processor;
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
} // namespace

BENCHMARK (EditorOpenFirstTime)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (EditorOpenAgain)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (EditorOpenOnCard)->DenseRange (0, 5)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (EditorOpenFirstInProcess)->Name ("editor/first opening")->ArgsProduct ({ benchmark::CreateDenseRange (0, 5, 1), { 0, 500 } })->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (EditorFullRepaint)->DenseRange (0, 6)->Unit (benchmark::kMillisecond)->UseRealTime();

int main (int argc, char** argv)
{
    testing_support::prepareBareDisplay(); // the idle figures open a window
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
