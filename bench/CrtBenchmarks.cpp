#include <benchmark/benchmark.h>

#include "source/PluginEditor.h"
#include "source/PluginProcessor.h"
#include "source/editor/crt/CRTComponent.h"
#include "source/editor/visualisers/CanyonVis.h"
#include "source/editor/visualisers/FlangeVis.h"
#include "source/editor/visualisers/FrameClock.h"
#include "source/editor/visualisers/MicroShiftVis.h"
#include "source/editor/visualisers/NimbraVis.h"
#include "source/editor/visualisers/SingularityVis.h"
#include "tests/support/DirtyAreas.h"

#include <chrono>
#include <functional>
#include <thread>

#include <sys/resource.h>

// The CRT screen's painting figures, as CPU time per frame: one frame of each card picture alone, one full paint
// of the CRT screen, and the repaint that an animated picture asks for every 40 ms, drawn through
// the whole editor as a window would (editor background, screen, picture, scanlines), back to back
// and a frame's time apart, as an open editor's frames come. Each at the editor's default scale
// (0.4) and at 1.0. Then the editor open on each card for a few seconds under a real window (run
// under Xvfb), as the share of one core that the process used.

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr double defaultScale = 0.4;

double scaleOf (const benchmark::State& state) { return state.range (0) == 0 ? defaultScale : 1.0; }

void labelScale (benchmark::State& state) { state.SetLabel ("scale " + std::to_string (scaleOf (state)).substr (0, 3)); }

// Paints a component and its children into an image at the scale, as the window's renderer does.
void paintFrames (benchmark::State& state, juce::Component& component, juce::Rectangle<int> area)
{
    const auto scale = (float) scaleOf (state);
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) area.getWidth() * scale),
                       juce::roundToInt ((float) area.getHeight() * scale), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::translation (area.getPosition().toFloat() * -1.0f).scaled (scale));
        g.reduceClipRegion (area);
        component.paintEntireComponent (g, true);
    }

    labelScale (state);
}

template <typename Picture>
void visualiserFrame (benchmark::State& state)
{
    PluginProcessor processor;
    Picture picture (processor);
    picture.setBounds (0, 0, 1331, 754);
    picture.setVisible (true);
    paintFrames (state, picture, picture.getLocalBounds());
}

void crtFullPaint (benchmark::State& state)
{
    PluginProcessor processor;
    processor.setDSPSelection (NOTCHES);
    CRTComponent screen (processor);
    screen.setBounds (0, 0, 1470, 1125);
    screen.updateHelpTexts();
    paintFrames (state, screen, screen.getLocalBounds());
}

// The area an animated picture repaints, drawn through the whole editor.
void editorPictureRepaint (benchmark::State& state)
{
    PluginProcessor processor;
    processor.setDSPSelection (NOTCHES);
    PluginEditor editor (processor);
    editor.createComponentSnapshot ({ 0, 0, 1, 1 }); // the first paint follows the card
    const juce::Rectangle<int> pictureInEditor (170 + 67, 117 + 61, 1331, 754);
    paintFrames (state, editor, pictureInEditor);
}

// The editor, in its window frame, of a processor with the card inserted with its defaults.
std::unique_ptr<juce::AudioProcessorEditor> editorOnCard (PluginProcessor& processor, int card)
{
    processor.setDSPSelection (card);
    processor.resetToDefaults (card);
    return std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor());
}

// One frame of an animated card in the editor, as the window draws it: the picture moves on by a
// frame, and the areas that it asks to repaint are cleared and painted again, through the whole
// window (frame, panel, screen, picture, scanlines). Frames that look like the last one ask for
// nothing. Arguments: the card, and the window's width (720, the default scale 0.4, or 1200, the
// largest, 0.667). Back to back, a frame finds what it touches in the CPU's caches; an open
// editor's frames come a frame's time apart, asleep between, and there the same frame cost two to
// three times as much on a shared virtual machine (about as much as with the caches flushed before
// each frame): `asleepMs` sleeps that long before each frame, outside the timing.
void editorAnimatedFrame (benchmark::State& state, int asleepMs)
{
    const auto card = (int) state.range (0);
    const auto width = (int) state.range (1);
    PluginProcessor processor;
    const auto window = editorOnCard (processor, card);
    window->setSize (width, width * 1990 / 1800);
    window->createComponentSnapshot (window->getLocalBounds()); // the first paint follows the card

    AnimatedVisualiser* animation = nullptr;
    std::function<void (juce::Component&)> find = [&] (juce::Component& parent)
    {
        for (auto* c : parent.getChildren())
        {
            if (auto* a = dynamic_cast<AnimatedVisualiser*> (c); a != nullptr && a->isVisible())
                animation = a;

            find (*c);
        }
    };
    find (*window);

    if (animation == nullptr)
    {
        state.SkipWithError ("no animated picture on this card");
        return;
    }

    auto* collector = new testing_support::DirtyAreaCollector (*animation);
    animation->setCachedComponentImage (collector);
    auto canvas = window->createComponentSnapshot (window->getLocalBounds());

    for (auto _ : state)
    {
        if (asleepMs > 0)
        {
            state.PauseTiming();
            std::this_thread::sleep_for (std::chrono::milliseconds (asleepMs));
            state.ResumeTiming();
        }

        animation->tick();
        testing_support::repaintDirtyAreas (*collector, *window, canvas);
    }

    animation->setCachedComponentImage (nullptr);
    state.SetLabel ("card " + std::to_string (card) + ", scale " + juce::String (width / 1800.0, 3).toStdString());
}

// The process's CPU time (user and system), in seconds.
double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1e-6
         + (double) usage.ru_stime.tv_sec + (double) usage.ru_stime.tv_usec * 1e-6;
}

// Runs the message loop of this thread for a while. The loop waits for messages; a slow timer
// makes sure that one comes when nothing else happens.
void runMessagesFor (double seconds)
{
    struct Waker : juce::Timer
    {
        Waker() { startTimer (100); }
        void timerCallback() override {}
    } waker;

    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

// The share of one core that the process uses over three seconds of its message loop.
void measureIdle (benchmark::State& state)
{
    for (auto _ : state)
    {
        constexpr double seconds = 3.0;
        const auto cpuBefore = processCpuSeconds();
        const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
        runMessagesFor (seconds);
        const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0;
        const auto cpu = processCpuSeconds() - cpuBefore;
        state.SetIterationTime (wall);
        state.counters["core_percent"] = 100.0 * cpu / wall;
    }
}

// For comparison: a processor and its message loop, no editor.
void processorIdle (benchmark::State& state)
{
    PluginProcessor processor;
    runMessagesFor (1.0);
    measureIdle (state);
}

// The editor open in a window, timers running. Arguments: the card, and the window's width: 720,
// the default (scale 0.4), or 1200, the largest that the window allows (scale 0.667).
void editorIdle (benchmark::State& state)
{
    const auto card = (int) state.range (0);
    const auto width = (int) state.range (1);
    PluginProcessor processor;
    const auto editor = editorOnCard (processor, card);
    editor->setSize (width, width * 1990 / 1800);
    editor->setVisible (true);
    editor->addToDesktop (0);

    // Let the window appear and the first paints settle.
    runMessagesFor (1.0);
    measureIdle (state);

    editor->removeFromDesktop();
    state.SetLabel ("card " + std::to_string (card) + ", scale " + juce::String (width / 1800.0, 3).toStdString());
}
} // namespace

BENCHMARK_TEMPLATE (visualiserFrame, NimbraVis)->Name ("picture/Notches")->DenseRange (0, 1)->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (visualiserFrame, SingularityVis)->Name ("picture/Singularity")->DenseRange (0, 1)->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (visualiserFrame, FlangeVis)->Name ("picture/VevarOvezaz")->DenseRange (0, 1)->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (visualiserFrame, CanyonVis)->Name ("picture/Canyon")->DenseRange (0, 1)->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (visualiserFrame, MicroShiftVis)->Name ("picture/ZozadOziroDorod")->DenseRange (0, 1)->Unit (benchmark::kMillisecond);
BENCHMARK (crtFullPaint)->Name ("crt/full paint")->DenseRange (0, 1)->Unit (benchmark::kMillisecond);
BENCHMARK (editorPictureRepaint)->Name ("editor/animated picture repaint")->DenseRange (0, 1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (editorAnimatedFrame, backToBack, 0)->Name ("editor/animated frame")->ArgsProduct ({ benchmark::CreateDenseRange (1, 3, 1), { 720, 1200 } })->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (editorAnimatedFrame, afterAFrameAsleep, FrameClock::framePace.busyMs)->Name ("editor/animated frame, a frame apart")->ArgsProduct ({ benchmark::CreateDenseRange (1, 3, 1), { 720, 1200 } })->Iterations (100)->Unit (benchmark::kMillisecond);
BENCHMARK (processorIdle)->Name ("processor/idle, no editor")->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (editorIdle)->Name ("editor/idle")->ArgsProduct ({ benchmark::CreateDenseRange (0, 5, 1), { 720, 1200 } })->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
