#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include "tests/support/BareDisplay.h"

// The editor benchmarks need JUCE's message manager, on this thread.
int main (int argc, char** argv)
{
    testing_support::prepareBareDisplay(); // the editor's idle figure opens a window
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
