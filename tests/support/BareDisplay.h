#pragma once

namespace testing_support
{
// JUCE takes the window manager's atoms (WM_STATE, _NET_WM_STATE, ...) only where they already
// exist, and on an X server without a window manager, such as the tests' Xvfb, they do not: the
// first window on the desktop then fails with an X error. Creating them on a connection that stays
// open for the process (so the server keeps them) lets windows open there as under a desktop.
// Call before JUCE opens its own display; does nothing without a display.
void prepareBareDisplay();
} // namespace testing_support
