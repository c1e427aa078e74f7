/*
 * Maps the wheel between free values and tempo-division steps. While stepped, snapValue sends a
 * drag to wheel_steps::dragged, which counts from the offset that startedDragging records, and
 * sends any other move to nudged, which goes one division from the heard one. shownProportion then
 * draws the heard step.
 */
#include "source/editor/panel/WheelController.h"

#include "BinaryData.h"
#include "source/editor/Pictures.h"
#include "source/parameters/TempoDivisions.h"

#include <cmath>

namespace wheel_steps
{
namespace
{
constexpr int lastStep = numTempoDivisions - 1;

int clampedStep (int step) noexcept
{
    return std::min (lastStep, std::max (0, step));
}
} // namespace

double valueOf (int step) noexcept
{
    // Steps out of range are clamped, so valueOf (-1) is 0 and any step past lastStep gives 1.
    return (double) clampedStep (step) / (double) lastStep;
}

int heardStep (double value) noexcept
{
    return divisionIndexFor ((float) value);
}

double dragged (double attemptedValue, double offsetAtStart) noexcept
{
    const auto steps = (attemptedValue - offsetAtStart) * (double) lastStep;
    // Removing the start offset counts whole steps from the step heard at the start. A non-finite
    // count falls back to step 0.
    return std::isfinite (steps) ? valueOf ((int) std::lround (steps)) : valueOf (0);
}

double nudged (double currentValue, double attemptedValue) noexcept
{
    const int heard = heardStep (currentValue);

    // Only the direction of the attempted move counts, not its size; at either end the clamp in
    // valueOf holds the value there.
    if (attemptedValue > currentValue)
        return valueOf (heard + 1);

    if (attemptedValue < currentValue)
        return valueOf (heard - 1);

    return currentValue;
}
} // namespace wheel_steps

WheelController::WheelController (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID,
                                  juce::ActionListener& hintListener)
    : FilmstripSlider (pictures::load (BinaryData::wheelGrid_png, BinaryData::wheelGrid_pngSize), state, parameterID,
                       hintListener)
{
}

void WheelController::setSelectsDivisions (bool shouldSelectDivisions)
{
    if (stepped == shouldSelectDivisions)
        return;

    stepped = shouldSelectDivisions;
    // Repainted because shownProportion now draws either the heard step or the free value.
    repaint();
}

double WheelController::snapValue (double attemptedValue, DragMode dragMode)
{
    if (! stepped)
        return attemptedValue;

    // Outside a drag the move goes one division from the one heard; during a drag it counts whole
    // steps from where the drag began.
    return dragMode == notDragging ? wheel_steps::nudged (getValue(), attemptedValue)
                                   : wheel_steps::dragged (attemptedValue, dragOffset);
}

float WheelController::shownProportion (float sliderProportion) const
{
    return stepped ? (float) wheel_steps::valueOf (wheel_steps::heardStep (sliderProportion)) : sliderProportion;
}

void WheelController::startedDragging()
{
    const auto value = getValue();
    // How far the start value lies past its heard step's value; dragged subtracts it before
    // rounding.
    dragOffset = value - wheel_steps::valueOf (wheel_steps::heardStep (value));
}
