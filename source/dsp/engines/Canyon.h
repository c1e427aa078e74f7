#pragma once

#include "EngineBase.h"
#include "source/dsp/kernels/Lanes8.h"
#include "source/dsp/kernels/StereoFilters.h"
#include "source/dsp/primitives/ControlSmoother.h"
#include "source/dsp/primitives/CrossfadingDelay.h"
#include "source/dsp/primitives/DelayRing.h"
#include "source/dsp/primitives/NumericRules.h"
#include "source/dsp/primitives/OutputLowPass.h"
#include "source/dsp/primitives/Prewarp.h"
#include "source/dsp/primitives/PrimePowerLines.h"
#include "source/dsp/primitives/Rates.h"
#include "source/dsp/primitives/RememberedValue.h"
#include "source/dsp/primitives/SecondOrderSection.h"
#include "source/dsp/primitives/SwitchRamp.h"
#include "source/dsp/primitives/ThirdOrderButterworth.h"

#include <array>
#include <cstdint>

//==============================================================================
// Maximum of the last N magnitudes (the current one included) at a constant cost per sample,
// amortised, whatever N is: a monotonic queue keeps only the values that a later value has not
// yet matched, oldest (and largest) first, and drops those that no window can reach any more.
// The first one still inside the window is its maximum. A window that grows (a longer hold)
// finds its new start by bisection. Values are magnitudes: zero or more, never NaN.
class HoldWindowMaximum
{
public:
    // Window lengths use the bits 0..20 only.
    static constexpr uint32_t windowMask = (2u << 20) - 1u;
    // The result for an empty window: the lowest finite float.
    static constexpr float emptyWindow = -3.4028235e38f;

    // Enters `value` at the write counter and returns the maximum of the last `window` values;
    // values entered before the last clear are not in any window.
    float process (float value, uint32_t writeCounter, uint32_t window) noexcept;

    // Forgets every value, at no cost that grows with what was entered.
    void clear() noexcept { head = tail = cursor = 0; lastWindow = 0; }

private:
    struct Entry
    {
        float value;
        uint32_t counter;   // the write counter it was entered at
    };

    // Every value younger than the longest window can be waiting: up to windowMask of them.
    static constexpr size_t capacity = size_t { 1 } << 21;
    static_assert (capacity > windowMask, "the queue holds every value a window can reach");

    Entry& at (uint64_t position) noexcept { return entries[(size_t) (position & (capacity - 1))]; }
    static uint32_t age (const Entry& e, uint32_t writeCounter) noexcept { return writeCounter - e.counter; }

    std::array<Entry, capacity> entries;
    uint64_t head = 0, tail = 0;   // the queue is [head, tail): counters rise, values fall
    uint64_t cursor = 0;           // the oldest entry inside the last window
    uint32_t lastWindow = 0;
};

// Inline, so that the per-sample loop runs it without a call.
inline float HoldWindowMaximum::process (float value, uint32_t writeCounter, uint32_t window) noexcept
{
    // Forget what no window can reach any more (the longest covers windowMask values).
    while (head != tail && age (at (head), writeCounter) >= windowMask)
        ++head;

    // A value that a newer one matches is never a window's maximum again.
    while (tail != head && at (tail - 1).value <= value)
        --tail;

    at (tail++) = { value, writeCounter };

    window &= windowMask;

    if (window == 0)
        return emptyWindow;

    cursor = std::min (std::max (cursor, head), tail - 1);

    if (window > lastWindow)
    {
        // The window reaches further back than before: bisect for its oldest entry (ages fall
        // from head to tail, and the newest entry, of age 0, is always inside).
        uint64_t low = head, high = tail - 1;

        while (low < high)
        {
            const uint64_t middle = low + (high - low) / 2;

            if (age (at (middle), writeCounter) < window)
                high = middle;
            else
                low = middle + 1;
        }

        cursor = low;
    }
    else
    {
        while (age (at (cursor), writeCounter) >= window)
            ++cursor;
    }

    lastWindow = window;
    return at (cursor).value;
}

//==============================================================================
// The gate's soft-knee gain computer: 1 more than 1.5 dB above the threshold, the -120 dB floor
// from 1.5 dB below it, a quadratic knee between. `strength` is 100 x Toggle; with 0 the gain is 1.
float canyonGateGain (float levelDb, float thresholdDb, float strength);

// The detector's one-pole coefficient for a smoothing time in seconds; 0 (no smoothing) for
// times too short to mean anything, so the recursion can never gain.
float canyonDetectorPole (float speedSeconds, float fs);

//==============================================================================
// The filter in each line's feedback: a three-band split at two third-order Butterworth
// crossovers. The low plus mid bands sum to the all-pass at the low crossover; the high band
// carries the same all-pass, so with both gains at 1 the whole filter is an all-pass.
struct CanyonLoopCoeffs
{
    engine::ThirdOrderCoeffs low, high;
    float lowGain = 1.0f, highGain = 1.0f;

    void set (float lowK, float highK, float lowBandGain, float highBandGain) noexcept
    {
        low.set (lowK);
        high.set (highK);
        lowGain = lowBandGain;
        highGain = highBandGain;
    }
};

// Filters a float, or several lines at once in the lanes of a vector.
template <typename Sample>
struct BasicCanyonLoopFilter
{
    engine::BasicThirdOrderHighPass<Sample> aboveHigh;
    engine::BasicSecondOrderSection<Sample> highPhase;
    engine::BasicThirdOrderLowPass<Sample> belowHigh;
    engine::BasicThirdOrderHighPass<Sample> aboveLow;
    engine::BasicThirdOrderLowPass<Sample> belowLow;

    void clear() noexcept
    {
        aboveHigh.clear();
        highPhase.clear();
        belowHigh.clear();
        aboveLow.clear();
        belowLow.clear();
    }

    Sample process (Sample x, const CanyonLoopCoeffs& c) noexcept
    {
        const Sample high = highPhase.allPass (aboveHigh.process (x, c.high), c.low.second);
        const Sample rest = belowHigh.process (x, c.high);
        const Sample mid = aboveLow.process (rest, c.low);
        const Sample low = belowLow.process (rest, c.low);
        return c.highGain * high + mid + c.lowGain * low;
    }
};

using CanyonLoopFilter = BasicCanyonLoopFilter<float>;

//==============================================================================
// The Canyon card: a gated reverb. Input 0, pre-delayed, feeds an eight-line feedback delay
// network whose lines are mixed through a Hadamard matrix and filtered by three-band
// crossovers; a gate on the pre-delayed signal morphs the loop between an open-gate and a
// closed-gate set of decay, crossovers and band gains. Lines 0 and 1 are the wet outputs.
class canyonDSP : public EngineBase<canyonDSP>
{
public:
    static constexpr int lineCount = 8;
    // 500 ms at 192 kHz is 96000 samples; the longest line that Min/Max Delay can ask for at
    // 192 kHz is 13^4 = 28561 samples. Every tap up to the ring's end is reachable.
    static constexpr size_t preDelayRingSize = 131072;
    static constexpr size_t lineRingSize = 32768;
    static constexpr float preDelayTapLimit = (float) (preDelayRingSize - 1);
    static constexpr float lineTapLimit = (float) (lineRingSize - 1);
    // Keeps the loop finite when decay above 1 lets it grow; far above any level the card reaches.
    static constexpr float lineCeiling = 1000.0f;

    void buildUserInterface (UI* ui) override;
    void instanceConstants (int rate) override;
    void instanceResetUserInterface() override;
    void instanceClear() override;
    void metadata (Meta* m) override;
    using dspFaust::compute;
    void compute (int count, float** inputs, float** outputs) override;

    // Read-outs of the last computed sample and block.
    float getGateGain() const noexcept { return gateGain; }
    const std::array<float, lineCount>& getLineTargets() const noexcept { return lineTargets; }

private:
    // What the loop keeps per line in vector lanes. Made only of eight-lane values, it has the
    // same bytes whichever eight-lane type carries it (Lanes8.h), so the AVX2 kernel takes it
    // over for a block by copying.
    template <typename L>
    struct LoopVectors
    {
        BasicCanyonLoopFilter<L> loopFilter;
        L lineOutputs {};   // the values read on the last sample
    };

    // Everything that compute derives from the controls and the reads' rests once per block.
    struct BlockSettings;

    // The frames of a block with the eight lines in the lanes of L (CanyonFrames.h): two SSE2
    // vectors here, one AVX vector in computeFramesAvx2 (CanyonAvx2.cpp, compiled for AVX2).
    template <typename L>
    void computeFrames (int count, float** inputs, float** outputs, const BlockSettings& b, LoopVectors<L>& v) noexcept;
    void computeFramesAvx2 (int count, float** inputs, float** outputs, const BlockSettings& b) noexcept;

    // controls
    float bypass = 0.0f, preDelayMs = 0.0f, decayOn = 0.0f, decayOff = 0.0f, outputLevelDb = 0.0f, mixPercent = 0.0f;
    float minDelayMetres = 0.0f, maxDelayMetres = 0.0f;
    float toggle = 0.0f, thresholdDb = 0.0f, speedMs = 0.0f, holdSeconds = 0.0f;

    struct BandControls
    {
        float lowCutoff = 0.0f, lowGainDb = 0.0f, highCutoff = 0.0f, highGainDb = 0.0f;
    };
    BandControls onParams, offParams;

    // constants
    float fs = 1.0f;
    float smoothingPole = 0.0f;
    float preDelayStep = 0.0f, lineStep = 0.0f, bypassStep = 0.0f;
    engine::OutputLowPassCoeffs outputLowPassCoeffs;

    // per-block values
    std::array<float, lineCount> lineTargets {};
    // What compute derives through powers and logarithms, kept while its controls and the rate
    // stay as they are.
    engine::RememberedValue<std::array<float, lineCount>, 3> lineLengths;
    engine::RememberedValue<float, 1> wetLevelGain;

    // smoothed controls
    struct BandSmoothers
    {
        engine::ControlSmoother lowCutoff, lowGainDb, highCutoff, highGainDb;
    };
    // The wet level follows OutputLevel per sample, so that gain automation does not step.
    engine::ControlSmoother thresholdSmoother, speedSmoother, preDelaySmoother, decayOnSmoother, decayOffSmoother,
                            mixSmoother, wetLevelSmoother;
    BandSmoothers onSmoothers, offSmoothers;

    // signal state
    uint32_t writeCounter = 0;
    uint32_t writtenSinceClear = 0;
    engine::DelayRing<preDelayRingSize> preDelayRing;
    engine::CrossfadingDelay preDelayRead;
    std::array<engine::DelayRing<lineRingSize>, lineCount> lines;
    std::array<engine::CrossfadingDelay, lineCount> lineReads;
    LoopVectors<engine::LanePair> loopVectors;
    CanyonLoopCoeffs loopCoeffs;
    std::array<float, 4> loopBands {};   // low and high cutoff (Hz), low and high gain (dB) of loopCoeffs
    HoldWindowMaximum holdWindow;
    float envelope = 0.0f;
    // The detector pole and the gate gain for the inputs they were last computed from: a settled
    // smoother or envelope gives the same inputs, and so the same results, sample after sample.
    float poleSpeed = -1.0f, detectorPole = 0.0f;
    float gateEnvelope = -1.0f, gateThreshold = 0.0f, gateStrength = 0.0f;
    float gateGain = 1.0f;
    // 0 plays, 1 bypasses; moves in 10 ms, so that the switch does not click.
    float bypassRamp = 0.0f;
    // Both channels in the lanes of one vector.
    engine::stereo::OutputLowPass outputLowPass;
};
