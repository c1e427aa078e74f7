// The test host keeps X errors to itself, as a real host does.
//
// Xlib has one error handler per process. Host and plug-in each carry a JUCE, and each JUCE saves
// the handler it finds when its windowing starts and puts it back when it ends; depending on which
// starts first, the host can be left with Xlib's default handler, which ends the process on any
// error. Windows of other test processes on the same display, or a plug-in window already gone
// when the host's embedding asks about it, then end a test that did nothing wrong. Installing a
// handler that lets errors pass before either JUCE starts means every handler put back is this one
// or JUCE's own, never Xlib's default.

#include <X11/Xlib.h>

namespace
{
const bool hostHandlerInstalled = []
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    return true;
}();
} // namespace
