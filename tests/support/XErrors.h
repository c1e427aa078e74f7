#pragma once

#include <dlfcn.h>

// JUCE installs an X error handler only in its own stand-alone applications; a plug-in host
// installs one of its own, and so does this test host. Under a bare Xvfb, with no window manager,
// JUCE sets window properties whose atoms do not exist, and Xlib's default handler would end the
// whole process at the first such error.
namespace testing_support
{
inline void tolerateXErrors()
{
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto set = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}
} // namespace testing_support
