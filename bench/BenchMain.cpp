#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <dlfcn.h>

// JUCE installs an X error handler only in its own applications. Under a bare Xvfb, with no window
// manager, it sets window properties whose atoms do not exist, and Xlib's default handler would end
// the process at the first such error.
static void tolerateXErrors()
{
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto set = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}

// The editor benchmarks need JUCE's message manager, on this thread.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    tolerateXErrors();
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
