#include "container/presets/strip/QBPresetComparison.h"

#include "container/processor/QBProcessor.h"

#include <cmath>

namespace QBPresetComparison
{
namespace
{
const juce::Identifier parameterType ("PARAM");
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");
} // namespace

float thousandths (const juce::var& value)
{
    // std::round rounds halves away from zero; the product is taken in single precision, as the
    // parameters hold their values.
    return std::round ((float) (double) value * 1000.0f);
}

bool differs (const juce::ValueTree& live, const juce::ValueTree& reference)
{
    for (const auto& stored : reference)
    {
        const auto id = stored.getProperty (idProperty).toString();

        if (id.isEmpty())
            continue;

        const auto current = live.getChildWithProperty (idProperty, id);
        const auto liveValue = current.isValid() ? current.getProperty (valueProperty, 0) : juce::var (0);

        // A comparison that fails (a value that is not a number) counts as a difference.
        if (! (thousandths (liveValue) == thousandths (stored.getProperty (valueProperty, 0))))
            return true;
    }

    return false;
}

juce::ValueTree currentValues (const juce::AudioProcessorValueTreeState& state)
{
    juce::ValueTree values (QBProcessor::stateType);

    for (auto* parameter : state.processor.getParameters())
    {
        const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter);

        if (withId == nullptr)
            continue;

        if (const auto* value = state.getRawParameterValue (withId->paramID))
            values.appendChild (juce::ValueTree (parameterType, { { idProperty, withId->paramID }, { valueProperty, (double) value->load() } }), nullptr);
    }

    return values;
}
} // namespace QBPresetComparison
