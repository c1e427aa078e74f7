#pragma once

// The click measure of the transition tests. A sustained two-tone goes through the plug-in while
// the host, the user or the automation changes one thing every half second. The output is
// high-passed above the tones, so that what is left is mostly what a click or a zipper adds, and
// its largest sample-to-sample step is compared with the signal's own: the largest step of the
// same render with either state held still.

#include "tests/support/TestProcessing.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace transitions
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Two equal tones whose sum is -21 dBFS RMS: the RMS of two equal sines is their amplitude.
constexpr double lowToneHz = 220.0;
constexpr double highToneHz = 277.0;
inline const float toneAmplitude = std::pow (10.0f, -21.0f / 20.0f);

// Changes begin after a second (every card has faded in and settled) and come every half second.
constexpr double firstChange = 1.0;
constexpr double changePeriod = 0.5;
constexpr int changes = 20;
constexpr double renderSeconds = firstChange + changePeriod * changes;

// Above the tones: the tones pass attenuated, a click's broad spectrum mostly passes.
constexpr double measureHighPassHz = 1000.0;

// What the host does to the plug-in between two blocks.
struct Stage
{
    juce::AudioProcessor& plugin;
    bool hostBypassed = false;
};

// One row of a transition table: the event, the card it is tried on, and how to put the plug-in
// at a point between the row's two states (0: the first, 1: the second).
struct Transition
{
    const char* event;
    int card;
    std::function<void (Stage&, float)> apply;
    double rampSeconds = 0.0;   // 0: the change is a step
};

struct Figures
{
    float largestStepDb;   // while the changes come
    float ownStepDb;       // with either state held still
};

inline float twoTone (int channel, int index)
{
    // The right channel's tones are shifted in phase, as in a real stereo recording.
    const double t = (double) index / sampleRate;
    const double phase = channel == 0 ? 0.0 : 0.7;
    return toneAmplitude * (float) (std::sin (2.0 * M_PI * lowToneHz * t + phase)
                                    + std::sin (2.0 * M_PI * highToneHz * t + 2.0 * phase));
}

// 0 before the first change, then alternately 1 and 0, moving linearly over the ramp time as
// a host's automation does.
inline float positionAt (double t, double rampSeconds)
{
    if (t < firstChange)
        return 0.0f;

    const int k = (int) std::floor ((t - firstChange) / changePeriod);
    const double since = t - firstChange - k * changePeriod;
    const float target = (k % 2 == 0) ? 1.0f : 0.0f;

    if (rampSeconds <= 0.0 || since >= rampSeconds)
        return target;

    const float from = 1.0f - target;
    return from + (target - from) * (float) (since / rampSeconds);
}

// Renders the two-tone through the plug-in, applying the row's changes between blocks; or, with
// a held state (0 or 1), with that state from the start.
inline std::vector<std::vector<float>> renderTransitions (juce::AudioProcessor& plugin, const Transition& row,
                                                          int heldState = -1)
{
    Stage stage { plugin };
    float lastPosition = -1.0f;

    return testing_support::render (plugin, twoTone, (int) (renderSeconds * sampleRate), blockSize, [&] (int start)
    {
        const float position = heldState >= 0 ? (float) heldState : positionAt (start / sampleRate, row.rampSeconds);

        if (position != lastPosition)
            row.apply (stage, position);

        lastPosition = position;
        return stage.hostBypassed;
    });
}

// Second-order Butterworth high-pass (bilinear transform), in double precision.
inline std::vector<float> highPassed (const std::vector<float>& x, double cutoffHz)
{
    const double k = std::tan (M_PI * cutoffHz / sampleRate);
    const double norm = 1.0 / (1.0 + std::sqrt (2.0) * k + k * k);
    const double a1 = 2.0 * (k * k - 1.0) * norm;
    const double a2 = (1.0 - std::sqrt (2.0) * k + k * k) * norm;

    std::vector<float> y (x.size());
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    for (size_t i = 0; i < x.size(); ++i)
    {
        const double out = norm * (x[i] - 2.0 * x1 + x2) - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = out;
        y[i] = (float) out;
    }

    return y;
}

inline float largestStep (const std::vector<float>& x, size_t from, size_t to)
{
    float step = 0.0f;

    for (size_t i = std::max<size_t> (from, 1); i < std::min (to, x.size()); ++i)
        step = std::max (step, std::abs (x[i] - x[i - 1]));

    return step;
}

inline float decibels (float value) { return 20.0f * std::log10 (std::max (value, 1.0e-12f)); }

// The largest step of both channels, from the first change on.
inline float largestStepDb (const std::vector<std::vector<float>>& out)
{
    float step = 0.0f;

    for (const auto& channel : out)
        step = std::max (step, largestStep (highPassed (channel, measureHighPassHz),
                                            (size_t) (firstChange * sampleRate), channel.size()));

    return decibels (step);
}

// Renders the row three times on fresh plug-ins: with the changes, and with each state held.
inline Figures measureTransitions (const std::function<std::unique_ptr<juce::AudioProcessor>()>& makePlugin,
                                   const Transition& row)
{
    auto measure = [&] (int heldState)
    {
        auto plugin = makePlugin();

        if (plugin == nullptr)
        {
            ADD_FAILURE() << "no plug-in to measure";
            return 0.0f;
        }

        return largestStepDb (renderTransitions (*plugin, row, heldState));
    };

    return { measure (-1), std::max (measure (0), measure (1)) };
}

} // namespace transitions
