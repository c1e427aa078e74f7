#pragma once

#include "source/editor/panel/FilmstripSlider.h"

// The wheel's steps while it selects tempo divisions: step k (0..13) is the value k / 13, where
// division k begins. A value between two steps (set by the host, a preset or a restored state)
// selects the division that it lies in, and that is the division heard.
namespace wheel_steps
{
double valueOf (int step) noexcept;

// The step of the division that `value` selects.
int heardStep (double value) noexcept;

// Where a drag lands: counted in whole steps from the step of the division heard when the drag
// began, so that a drag starting between two steps moves by a step per 625 / 13 pixels and keeps
// its division until it has gone half a step. `offsetAtStart` is the start value less its step.
double dragged (double attemptedValue, double offsetAtStart) noexcept;

// Where a move that is no drag (a turn of the mouse wheel) lands: one division up or down from
// the one heard, in the direction of the move.
double nudged (double currentValue, double attemptedValue) noexcept;
} // namespace wheel_steps

// The panel wheel: a cell of the 10 x 10 wheel filmstrip, bound to its parameter ("WHEEL").
// While it selects tempo divisions only the user's own moves land on steps; a value set from
// elsewhere stays as it is, and the picture shows the step of the division heard.
class WheelController : public FilmstripSlider
{
public:
    WheelController (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID, juce::ActionListener& hintListener);

    void setSelectsDivisions (bool shouldSelectDivisions);
    bool selectsDivisions() const noexcept { return stepped; }

    double snapValue (double attemptedValue, DragMode) override;

protected:
    float shownProportion (float sliderProportion) const override;
    void startedDragging() override;

private:
    bool stepped = false;
    double dragOffset = 0.0;
};
