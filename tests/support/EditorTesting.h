#pragma once

#include "tests/support/TestProcessing.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Helpers for driving the editor's components headless: synthetic mouse events, the hover hints
// that reach a listener, the editor's children in their fixed z-order, and pixels.
namespace editor_testing
{
// A mouse event on `component` at `position` (local coordinates), as JUCE delivers it.
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                    juce::ModifierKeys modifiers = {}, int clicks = 1,
                                    juce::Point<float> downPosition = {}, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now, clicks, dragged };
}

// Presses at `from`, drags by `offset` and releases, with the left button.
inline void drag (juce::Component& component, juce::Point<float> from, juce::Point<float> offset)
{
    const auto button = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    component.mouseDown (mouseEvent (component, from, button, 1, from));
    component.mouseDrag (mouseEvent (component, from + offset, button, 1, from, true));
    component.mouseUp (mouseEvent (component, from + offset, {}, 1, from, true));
}

inline void doubleClick (juce::Component& component)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto button = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    component.mouseDown (mouseEvent (component, centre, button, 2, centre));
    component.mouseUp (mouseEvent (component, centre, {}, 2, centre));
    component.mouseDoubleClick (mouseEvent (component, centre, {}, 2, centre));
}

inline void enter (juce::Component& component)  { component.mouseEnter (mouseEvent (component, {})); }
inline void leave (juce::Component& component)  { component.mouseExit (mouseEvent (component, {})); }

// An editor opened the way a host opens one: made the processor's active editor, and announced to
// the processor before it is deleted.
class OpenedEditor
{
public:
    explicit OpenedEditor (juce::AudioProcessor& processorToEdit)
        : processor (processorToEdit), editor (processorToEdit.createEditorIfNeeded())
    {
    }

    ~OpenedEditor() { close(); }

    void close()
    {
        if (editor == nullptr)
            return;

        processor.editorBeingDeleted (editor);
        delete editor;
        editor = nullptr;
    }

    juce::AudioProcessorEditor* get() const noexcept { return editor; }
    juce::AudioProcessorEditor* operator->() const noexcept { return editor; }

    template <typename EditorType>
    EditorType& as() const { return dynamic_cast<EditorType&> (*editor); }

private:
    juce::AudioProcessor& processor;
    juce::AudioProcessorEditor* editor = nullptr;

    JUCE_DECLARE_NON_COPYABLE (OpenedEditor)
};

// Collects the action messages that a broadcaster sends it, in order.
struct HintRecorder : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }

    // Runs the message loop until `count` messages have arrived (or the time is up).
    bool waitFor (int count)
    {
        return testing_support::pumpMessagesUntil ([this, count] { return messages.size() >= count; }, 5000);
    }

    // Runs the message loop briefly, for messages that should not come.
    void settle()
    {
        testing_support::pumpMessagesUntil ([] { return false; }, 100);
    }

    juce::StringArray messages;
};

// The product editor's children in the z-order that it builds them.
enum EditorChild
{
    crtChild = 0, wheelChild, knob1Child, knob2Child, knob3Child, knob4Child,
    switch1Child, switch2Child, ejectChild, overlayChild, numEditorChildren
};

// The chooser's children in their z-order.
enum ChooserChild
{
    closeChild = 0, prevChild, nextChild, cardBoxChild, insertChild
};

template <typename Type = juce::Component>
Type& child (juce::Component& parent, int index)
{
    auto* found = dynamic_cast<Type*> (parent.getChildComponent (index));

    if (found == nullptr)
        throw std::runtime_error ("no such child");

    return *found;
}

// Paints the whole component, as a paint by the host would.
inline juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

// The largest difference of one colour channel between two images of the same size.
inline int largestChannelDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()) });
        }

    return largest;
}

inline bool samePixels (const juce::Image& a, juce::Rectangle<int> areaOfA, const juce::Image& b, juce::Point<int> originOfB)
{
    for (int y = 0; y < areaOfA.getHeight(); ++y)
        for (int x = 0; x < areaOfA.getWidth(); ++x)
            if (a.getPixelAt (areaOfA.getX() + x, areaOfA.getY() + y).getARGB()
                != b.getPixelAt (originOfB.x + x, originOfB.y + y).getARGB())
                return false;

    return true;
}

inline bool fullyTransparent (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}
} // namespace editor_testing
