#pragma once

// A window's back buffer made ahead of the window, by the Linux windowing of the project's JUCE
// (cmake/juce/GuardedWindowing.cmake). A new buffer is shared memory that the system hands over
// page by page at first touch, which on a virtual machine made up a good part of the editor's
// first opening.
namespace juce
{
// Makes a buffer for an opaque window of this size (in physical pixels), unless one is kept that
// would serve it or there is no display, and touches its pages a slice per message; it is kept
// until the first window asks for one (message thread).
void nimbraMakeWindowBufferAhead (int width, int height);

// Lets go of a buffer made ahead that no window has asked for (message thread).
void nimbraLetGoOfWindowBufferAhead();
} // namespace juce
