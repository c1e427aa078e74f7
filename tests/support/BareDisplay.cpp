/*
 * Interns the window manager's atoms on an X connection that stays open for the process, so they
 * exist even without a window manager.
 */
#include "tests/support/BareDisplay.h"

#include <initializer_list>

#include <X11/Xlib.h>

namespace testing_support
{
void prepareBareDisplay()
{
    // Static, so repeated calls reuse one connection that is never closed.
    static Display* const display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    // Passing False as onlyIfExists makes the server create each atom that is missing.
    for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (display, name, False);

    XFlush (display);
}
} // namespace testing_support
