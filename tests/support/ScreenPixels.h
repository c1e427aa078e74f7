#pragma once

// Include after JUCE's headers: Xlib defines names (None, Bool, Status) that JUCE uses too.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testing_support
{
// The deepest first child under a window: a plug-in's own view inside its host's window.
inline ::Window innermostWindow (::Display* display, ::Window window)
{
    for (;;)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0 || count == 0)
            return window;

        const auto next = children[0];
        XFree (children);
        window = next;
    }
}

// The pixel at a point of a window as the X server holds it, read through the connection given
// (0 where the window is not shown or the point lies outside it).
inline unsigned long pixelAt (::Display* display, ::Window window, int x, int y)
{
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable
        || x >= attributes.width || y >= attributes.height)
        return 0;

    auto* image = XGetImage (display, window, x, y, 1, 1, AllPlanes, ZPixmap);

    if (image == nullptr)
        return 0;

    const auto pixel = XGetPixel (image, 0, 0);
    XDestroyImage (image);
    return pixel;
}
} // namespace testing_support
