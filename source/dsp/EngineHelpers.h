#pragma once

// Building blocks shared by every engine: the rate clamp, the control smoother, linear ramps,
// oscillator phases, the bilinear filter sections, the ninth-order output low-pass, delay rings
// with masked unsigned counters, the fifth-order Lagrange read, the delay-line transposer, the
// prime-power line lengths and the crossfading delay read. Each exists exactly once, here.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace engine
{

//==============================================================================
// Rates and small numeric rules

constexpr float kMaxEngineRate = 192000.0f;

// Engines compute their constants from the rate clamped to 1..192000.
inline float clampedRate (int sampleRate)
{
    return std::min (kMaxEngineRate, std::max (1.0f, (float) sampleRate));
}

// Cutoffs that a formula would put at or past Nyquist are held below this share of the rate.
constexpr float kMaxCutoffShareOfRate = 0.45f;

inline float cutoffBelowNyquist (float frequency, float fs)
{
    return std::min (frequency, kMaxCutoffShareOfRate * fs);
}

// Values that would poison a recursion (NaN, infinity) become the fallback.
inline float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

// floor(x + 0.5)
inline float nearest (float x) { return std::floor (x + 0.5f); }

// 10^(dB / 20)
inline float decibelsToGain (float db) { return std::pow (10.0f, 0.05f * db); }

// A value computed from a few floats (controls, the rate), kept until one of them changes: what
// a block derives through powers, logarithms or tangents is then computed once, not per block.
// A key that is not a number never equals itself, so its value is computed every time.
template <typename Value, size_t KeyCount>
struct RememberedValue
{
    template <typename Compute>
    const Value& get (const std::array<float, KeyCount>& key, Compute&& compute)
    {
        if (! valid || key != keys)
        {
            value = compute();
            keys = key;
            valid = true;
        }

        return value;
    }

    std::array<float, KeyCount> keys {};
    Value value {};
    bool valid = false;
};

//==============================================================================
// Control smoothing: y <- p y + (1 - p) target with p = 1 - 44.1 / fs (about 22.7 ms).

inline float smootherPole (float fs) { return 1.0f - 44.1f / fs; }

// One step of y <- p y + (1 - p) target that reaches the target. Where float resolution stalls
// the recursion short of it (by about 2.6e-4 of a value of 2 at 192 kHz, where the steps are
// smallest; by far more under a pole closer to 1) it lands on the target, and once there it
// stays: a settled control is exactly the value that was asked for, at every rate. (A step taken
// from the target itself may round an ulp away from it; without the stay the value would then
// swing between the two for ever and never settle.) The recursion is monotone, so it always ends
// in such a stall rather than a cycle; towards 0, where it would shrink through the subnormal
// numbers first, it lands when it reaches them.
template <typename Value>
inline Value landingStep (Value value, Value target, Value pole) noexcept
{
    if (value == target)
        return value;

    const Value next = pole * value + (1 - pole) * target;
    const bool stalled = next == value || std::abs (next - target) < std::numeric_limits<Value>::min();
    return stalled ? target : next;
}

template <typename Value>
struct BasicControlSmoother
{
    Value value = 0;

    void clear() noexcept { value = 0; }

    Value process (Value target, Value pole) noexcept
    {
        value = landingStep (value, target, pole);
        return value;
    }

    // True when a step towards `target` would leave the value exactly where it is, which happens
    // on the target alone, and always there. The value then stays put for as long as the target
    // does: a block whose smoothers all hold can compute what depends on them once instead of
    // once per sample.
    bool holds (Value target) const noexcept { return value == target; }
};

// Controls are smoothed in single precision, like the signal.
using ControlSmoother = BasicControlSmoother<float>;

// Switches (an engine's bypass, its sections, a dry add) move linearly over 10 ms at every rate:
// 100 / fs per sample.
constexpr float kSwitchRampPerSecond = 100.0f;

inline float switchRampStep (float fs) { return kSwitchRampPerSecond / fs; }

// Moves r towards target by at most step; lands exactly on target when within one step.
inline float rampTowards (float r, float target, float step) noexcept
{
    if (r + step < target)
        return r + step;

    return std::max (r - step, target);
}

// True when the ramp stands still at its target.
inline bool rampHolds (float r, float target, float step) noexcept
{
    return rampTowards (r, target, step) == r;
}

//==============================================================================
// Oscillator phases are kept in double precision, so slow rates neither stall nor drift.

inline double wrapPhase (double phase) noexcept
{
    return phase - std::floor (phase);
}

// phase <- frac(phase + increment)
inline double advancePhase (double phase, double increment) noexcept
{
    const double sum = phase + increment;

    // A phase in 0..1 moved by less than a cycle: floor(sum) is 0 or 1, and sum - 1 is exact,
    // so these give what wrapPhase gives, without the call to floor.
    if (sum > 0.0 && sum < 1.0)
        return sum;

    if (sum >= 1.0 && sum < 2.0)
        return sum - 1.0;

    const double next = wrapPhase (sum);
    return std::isfinite (next) ? next : 0.0;
}

// How many frames, this one (at `phase`) included, come before the phase wraps, stepping by
// `increment` (either way); at most `limit`.
inline int framesBeforeWrap (double phase, double increment, int limit) noexcept
{
    double frames = (double) limit;

    if (increment > 0.0)
        frames = std::ceil ((1.0 - phase) / increment);
    else if (increment < 0.0)
        frames = std::floor (phase / -increment) + 1.0;

    return frames < (double) limit ? std::max (1, (int) frames) : limit;
}

//==============================================================================
// Bilinear (prewarped) filter sections at K = tan(pi f / fs).

inline float prewarp (float frequency, float fs)
{
    return std::tan (3.14159265f * frequency / fs);
}

// First-order low-pass and high-pass: y = (x + x1 - (1 - 1/K) y1) / (1 + 1/K),
// y = ((x - x1)/K - (1 - 1/K) y1) / (1 + 1/K).
struct FirstOrderCoeffs
{
    float invK = 1.0f;
    float feedback = 0.0f;   // 1 - 1/K
    float norm = 0.5f;       // 1 / (1 + 1/K)

    void set (float K) noexcept
    {
        invK = 1.0f / K;
        feedback = 1.0f - invK;
        norm = 1.0f / (1.0f + invK);
    }
};

// The sections work on a float, or on a vector of floats that carries several channels in its
// lanes (StereoFilters.h): each lane then does exactly what the float form does.
template <typename Sample>
struct BasicFirstOrderSection
{
    Sample x1 {}, y1 {};

    void clear() noexcept { x1 = y1 = Sample {}; }

    Sample lowPass (Sample x, const FirstOrderCoeffs& c) noexcept
    {
        const Sample y = (x + x1 - c.feedback * y1) * c.norm;
        x1 = x;
        y1 = y;
        return y;
    }

    Sample highPass (Sample x, const FirstOrderCoeffs& c) noexcept
    {
        const Sample y = ((x - x1) * c.invK - c.feedback * y1) * c.norm;
        x1 = x;
        y1 = y;
        return y;
    }
};

using FirstOrderSection = BasicFirstOrderSection<float>;

// Second-order section with damping c: a0 = 1 + c/K + 1/K^2, a1 = 2 (1 - 1/K^2),
// a2 = 1 - c/K + 1/K^2; w = x - (a1 w1 + a2 w2) / a0.
struct SecondOrderCoeffs
{
    float invA0 = 1.0f, a1 = 0.0f, a2 = 0.0f, invK2 = 1.0f;

    void set (float K, float damping) noexcept
    {
        const float invK = 1.0f / K;
        invK2 = invK * invK;
        const float a0 = 1.0f + damping * invK + invK2;
        invA0 = 1.0f / a0;
        a1 = 2.0f * (1.0f - invK2);
        a2 = 1.0f - damping * invK + invK2;
    }
};

template <typename Sample>
struct BasicSecondOrderSection
{
    Sample w1 {}, w2 {};

    void clear() noexcept { w1 = w2 = Sample {}; }

    Sample lowPass (Sample x, const SecondOrderCoeffs& c) noexcept
    {
        const Sample w = x - (c.a1 * w1 + c.a2 * w2) * c.invA0;
        const Sample y = (w + 2.0f * w1 + w2) * c.invA0;
        shift (w);
        return y;
    }

    Sample highPass (Sample x, const SecondOrderCoeffs& c) noexcept
    {
        const Sample w = x - (c.a1 * w1 + c.a2 * w2) * c.invA0;
        const Sample y = (w - 2.0f * w1 + w2) * c.invA0 * c.invK2;
        shift (w);
        return y;
    }

    Sample allPass (Sample x, const SecondOrderCoeffs& c) noexcept
    {
        const Sample w = x - (c.a1 * w1 + c.a2 * w2) * c.invA0;
        const Sample y = (c.a2 * w + c.a1 * w1) * c.invA0 + w2;
        shift (w);
        return y;
    }

private:
    void shift (Sample w) noexcept
    {
        w2 = w1;
        w1 = w;
    }
};

using SecondOrderSection = BasicSecondOrderSection<float>;

// Damping of the two-pole sections of the Butterworth shapes used by the engines.
constexpr float kButterworth3Damping = 1.0f;         // third order: (s + 1)(s^2 + s + 1)
constexpr float kButterworth2Damping = 1.4142135f;   // second order

// Third-order Butterworth low-pass and high-pass: a first-order section, then a two-pole one.
struct ThirdOrderCoeffs
{
    FirstOrderCoeffs first;
    SecondOrderCoeffs second;

    void set (float K) noexcept
    {
        first.set (K);
        second.set (K, kButterworth3Damping);
    }
};

template <typename Sample>
struct BasicThirdOrderLowPass
{
    BasicFirstOrderSection<Sample> first;
    BasicSecondOrderSection<Sample> second;

    void clear() noexcept { first.clear(); second.clear(); }

    Sample process (Sample x, const ThirdOrderCoeffs& c) noexcept
    {
        return second.lowPass (first.lowPass (x, c.first), c.second);
    }
};

template <typename Sample>
struct BasicThirdOrderHighPass
{
    BasicFirstOrderSection<Sample> first;
    BasicSecondOrderSection<Sample> second;

    void clear() noexcept { first.clear(); second.clear(); }

    Sample process (Sample x, const ThirdOrderCoeffs& c) noexcept
    {
        return second.highPass (first.highPass (x, c.first), c.second);
    }
};

using ThirdOrderLowPass = BasicThirdOrderLowPass<float>;
using ThirdOrderHighPass = BasicThirdOrderHighPass<float>;

//==============================================================================
// The ninth-order Butterworth output low-pass at 22 kHz: a first-order section, then four
// two-pole sections with damping 2 cos 20, 40, 60 and 80 degrees.

constexpr float kOutputLowPassHz = 22000.0f;
constexpr std::array<float, 4> kOutputLowPassDamping { 1.8793852f, 1.5320889f, 1.0f, 0.34729636f };

// Above 44 kHz the cutoff is 22 kHz as designed; at lower rates 22 kHz is at or past Nyquist,
// where the bilinear design has no stable meaning, so the cutoff is held below Nyquist.
inline float outputLowPassCutoff (float fs)
{
    return fs > 2.0f * kOutputLowPassHz ? kOutputLowPassHz : kMaxCutoffShareOfRate * fs;
}

struct OutputLowPassCoeffs
{
    FirstOrderCoeffs first;
    std::array<SecondOrderCoeffs, 4> sections;

    void set (float fs) noexcept
    {
        const float K = prewarp (outputLowPassCutoff (fs), fs);
        first.set (K);

        for (size_t i = 0; i < sections.size(); ++i)
            sections[i].set (K, kOutputLowPassDamping[i]);
    }
};

template <typename Sample>
struct BasicOutputLowPass
{
    BasicFirstOrderSection<Sample> first;
    std::array<BasicSecondOrderSection<Sample>, 4> sections;

    void clear() noexcept
    {
        first.clear();
        for (auto& s : sections)
            s.clear();
    }

    Sample process (Sample x, const OutputLowPassCoeffs& c) noexcept
    {
        Sample y = first.lowPass (x, c.first);

        for (size_t i = 0; i < sections.size(); ++i)
            y = sections[i].lowPass (y, c.sections[i]);

        return y;
    }
};

using OutputLowPass = BasicOutputLowPass<float>;

//==============================================================================
// Delay rings: power-of-two sizes, indexed by an unsigned write counter that wraps freely, so
// no index can become negative however long the engine runs.

template <size_t Size>
struct DelayRing
{
    static_assert ((Size & (Size - 1)) == 0, "ring sizes are powers of two");
    static constexpr uint32_t mask = (uint32_t) Size - 1;

    std::array<float, Size> data {};

    void clear() noexcept { std::fill (data.begin(), data.end(), 0.0f); }

    // Zeroes what the last `count` writes before `writeCounter` stored (the whole ring once count
    // reaches its size). After a clear only those entries can be non-zero, so clearing them is a
    // full clear that costs no more than what was written since.
    void clearRecent (uint32_t writeCounter, uint64_t count) noexcept
    {
        const size_t n = (size_t) std::min<uint64_t> (count, Size);
        const size_t start = (size_t) ((writeCounter - (uint32_t) n) & mask);
        const size_t firstSpan = std::min (n, Size - start);

        std::fill_n (data.begin() + (std::ptrdiff_t) start, firstSpan, 0.0f);
        std::fill_n (data.begin(), n - firstSpan, 0.0f);
    }

    void write (uint32_t writeCounter, float value) noexcept { data[writeCounter & mask] = value; }

    // write (writeCounter + i, in[i]) for i = 0..n-1, n at most the ring's size, in two copies.
    void writeBlock (uint32_t writeCounter, const float* in, size_t n) noexcept
    {
        const size_t start = (size_t) (writeCounter & mask);
        const size_t beforeEnd = std::min (n, Size - start);
        std::copy_n (in, beforeEnd, data.begin() + (std::ptrdiff_t) start);
        std::copy_n (in + beforeEnd, n - beforeEnd, data.begin());
    }

    // out[i] = read (writeCounter + i, delay) for i = 0..n-1, n at most the ring's size.
    void readBlock (uint32_t writeCounter, int delay, float* out, size_t n) const noexcept
    {
        const size_t start = (size_t) ((writeCounter - (uint32_t) delay) & mask);
        const size_t beforeEnd = std::min (n, Size - start);
        std::copy_n (data.begin() + (std::ptrdiff_t) start, beforeEnd, out);
        std::copy_n (data.begin(), n - beforeEnd, out + beforeEnd);
    }

    // The sample written `delay` samples before the current write (0: the current one).
    float read (uint32_t writeCounter, int delay) const noexcept
    {
        return data[(writeCounter - (uint32_t) delay) & mask];
    }

    // Linear interpolation at a fractional delay, each tap clamped to 0..maxTap.
    float readLinear (uint32_t writeCounter, double delay, int maxTap) const noexcept
    {
        if (! (delay >= 0.0))
            delay = 0.0;
        delay = std::min (delay, (double) maxTap);

        const int n = (int) delay;
        const float f = (float) (delay - n);
        const float a = read (writeCounter, std::min (n, maxTap));
        const float b = read (writeCounter, std::min (n + 1, maxTap));
        return (1.0f - f) * a + f * b;
    }

    // readLinear where the caller knows that 0 <= delay and delay + 1 stay within the tap limit:
    // the same result without the clamps.
    float readLinearWithin (uint32_t writeCounter, double delay) const noexcept
    {
        const int n = (int) delay;
        const float f = (float) (delay - n);
        return (1.0f - f) * read (writeCounter, n) + f * read (writeCounter, n + 1);
    }

    // Fifth-order Lagrange interpolation at delay d (see Lagrange5Read).
    float readLagrange5 (uint32_t writeCounter, float d, int maxTap) const noexcept;
};

// Lagrange basis polynomials at t for the nodes 0..5, for a float or for the lanes of a vector.
template <typename Sample>
inline void lagrange5Weights (Sample t, Sample* weights) noexcept
{
    const Sample d0 = t, d1 = t - 1.0f, d2 = t - 2.0f, d3 = t - 3.0f, d4 = t - 4.0f, d5 = t - 5.0f;
    weights[0] = d1 * d2 * d3 * d4 * d5 / -120.0f;
    weights[1] = d0 * d2 * d3 * d4 * d5 / 24.0f;
    weights[2] = d0 * d1 * d3 * d4 * d5 / -12.0f;
    weights[3] = d0 * d1 * d2 * d4 * d5 / 12.0f;
    weights[4] = d0 * d1 * d2 * d3 * d5 / -24.0f;
    weights[5] = d0 * d1 * d2 * d3 * d4 / 120.0f;
}

// A fifth-order Lagrange read at delay d, prepared apart from the ring so that a delay that holds
// for a block costs its taps and weights once. n = trunc(d - 1.999995) and the fraction comes
// from floor(d - 1.999995), so from 2 samples on the read lands exactly at d and below that one
// sample later. Taps are clamped to 0..maxTap.
struct Lagrange5Read
{
    std::array<int, 6> taps {};        // delays behind the write position
    std::array<float, 6> weights {};
    // The delay of tap 0 when no tap needed clamping (-1 otherwise): the six taps are then the
    // six samples that end there.
    int unclampedFirst = -1;

    void set (float d, int maxTap) noexcept
    {
        // Beyond these bounds every tap clamps to the same sample, so the result is unchanged.
        if (! (d == d))
            d = 0.0f;
        d = std::min (std::max (d, -8.0f), (float) maxTap + 8.0f);

        const float shifted = d - 1.999995f;
        const int n = (int) shifted;
        const float t = d - std::floor (shifted);

        for (int k = 0; k < 6; ++k)
            taps[(size_t) k] = std::min (std::max (n + k, 0), maxTap);

        unclampedFirst = n >= 0 && n + 5 <= maxTap ? n : -1;
        lagrange5Weights (t, weights.data());
    }

    template <size_t Size>
    float read (const DelayRing<Size>& ring, uint32_t writeCounter) const noexcept
    {
        float sum = 0.0f;

        if (unclampedFirst >= 0)
        {
            // Tap k sits k samples before tap 0; where they do not wrap round the ring's end
            // they are read straight from memory, oldest first.
            const size_t oldest = (size_t) ((writeCounter - (uint32_t) unclampedFirst - 5u) & DelayRing<Size>::mask);

            if (oldest + 5 < Size)
            {
                const float* p = ring.data.data() + oldest + 5;
                for (size_t k = 0; k < 6; ++k)
                    sum += weights[k] * p[-(std::ptrdiff_t) k];

                return sum;
            }
        }

        for (size_t k = 0; k < 6; ++k)
            sum += weights[k] * ring.read (writeCounter, taps[k]);

        return sum;
    }

    // What read gives at each of `frames` consecutive write positions from firstCounter on, into
    // out. Tap k of consecutive frames is consecutive samples, so the frames are summed tap by
    // tap, in read's order, along plain runs of the ring that the compiler turns into vector
    // code. The ring must hold every frame's samples already.
    template <size_t Size>
    void readFrames (const DelayRing<Size>& ring, uint32_t firstCounter, int frames, float* out) const noexcept
    {
        std::fill_n (out, frames, 0.0f);

        for (size_t k = 0; k < 6; ++k)
        {
            const float weight = weights[k];
            size_t index = (size_t) ((firstCounter - (uint32_t) taps[k]) & DelayRing<Size>::mask);

            for (int done = 0; done < frames; index = 0)
            {
                const int run = (int) std::min ((size_t) (frames - done), Size - index);
                const float* source = ring.data.data() + index;
                float* target = out + done;

                for (int j = 0; j < run; ++j)
                    target[j] += weight * source[j];

                done += run;
            }
        }
    }
};

template <size_t Size>
inline float DelayRing<Size>::readLagrange5 (uint32_t writeCounter, float d, int maxTap) const noexcept
{
    Lagrange5Read lagrange;
    lagrange.set (d, maxTap);
    return lagrange.read (*this, writeCounter);
}

//==============================================================================
// Delay-line transposer: a read position that slides through a 1024-sample window at
// (1 - ratio) samples per sample, crossfaded over 10 samples with a second read one window
// further back. A ratio above 1 raises the pitch.

constexpr double kTransposerWindow = 1024.0;
constexpr double kTransposerCrossfade = 10.0;
constexpr int kTransposerMaxTap = 65537;

// X <- fmod(X + 1 - ratio + 1024, 1024)
inline double advanceTransposer (double phase, double ratio) noexcept
{
    // The step 1 - ratio does not depend on the phase, so each sample waits for one addition
    // to the previous phase, not three. Within one window either side the phase then stays,
    // gains a window or loses one: the remainder of the formula without fmod's division loop.
    const double sum = phase + (1.0 - ratio);

    if (sum >= 0.0 && sum < kTransposerWindow)
        return sum;

    // A sum a hair below 0 gains a window that rounds to 1024, which is 0 again.
    if (sum < 0.0 && sum >= -kTransposerWindow)
        return sum + kTransposerWindow < kTransposerWindow ? sum + kTransposerWindow : 0.0;

    if (sum >= kTransposerWindow && sum < 2.0 * kTransposerWindow)
        return sum - kTransposerWindow;

    double next = std::fmod (sum + kTransposerWindow, kTransposerWindow);

    if (next < 0.0)
        next += kTransposerWindow;

    return std::isfinite (next) ? next : 0.0;
}

// The weight of the near read: min(1, X / 10).
inline float transposerWeight (double phase) noexcept
{
    return (float) std::min (1.0, phase / kTransposerCrossfade);
}

template <size_t Size>
inline float transposerRead (const DelayRing<Size>& ring, uint32_t writeCounter, double position, float weight) noexcept
{
    return weight * ring.readLinear (writeCounter, position, kTransposerMaxTap)
         + (1.0f - weight) * ring.readLinear (writeCounter, position + kTransposerWindow, kTransposerMaxTap);
}

// What transposerRead gives for a read at the transposer's own phase, which advanceTransposer
// keeps within 0..1024: both reads then lie within 0..2048 samples, where no tap clamps, so the
// clamping is left out. The ring must hold more than 2049 samples.
template <size_t Size>
inline float transposerReadAtPhase (const DelayRing<Size>& ring, uint32_t writeCounter, double phase, float weight) noexcept
{
    static_assert (Size > 2 * (size_t) kTransposerWindow + 1, "both reads of a window fit in the ring");

    return weight * ring.readLinearWithin (writeCounter, phase)
         + (1.0f - weight) * ring.readLinearWithin (writeCounter, phase + kTransposerWindow);
}

//==============================================================================
// Eight delay lines whose lengths are powers of the primes 2..19, each the power nearest (in
// the logarithmic sense) to a geometric series from the shortest to the longest path.

constexpr std::array<int, 8> kLinePrimes { 2, 3, 5, 7, 11, 13, 17, 19 };
constexpr float kSpeedOfSound = 343.0f;   // metres per second

// p^nearest(ln(target) / ln p)
inline float primePowerLength (int prime, float targetSamples)
{
    const float target = std::max (1.0f, finiteOr (targetSamples, 1.0f));
    const float p = (float) prime;
    return std::pow (p, nearest (std::log (target) / std::log (p)));
}

// Line k targets Lmin R^(k/7) for k = 0..6 and line 7 Lmax, with R = max / min in metres.
inline std::array<float, 8> primePowerLineLengths (float minMetres, float maxMetres, float fs)
{
    const float samplesPerMetre = fs / kSpeedOfSound;
    const float lmin = minMetres * samplesPerMetre;
    const float lmax = maxMetres * samplesPerMetre;
    const float ratio = maxMetres / minMetres;

    std::array<float, 8> lengths {};

    for (int k = 0; k < 7; ++k)
        lengths[(size_t) k] = primePowerLength (kLinePrimes[(size_t) k], lmin * std::pow (ratio, (float) k / 7.0f));

    lengths[7] = primePowerLength (kLinePrimes[7], lmax);
    return lengths;
}

//==============================================================================
// Click-free integer delay change: crossfades from the tap at d1 to a new target at d0 (and
// back) at `step` per sample.

struct CrossfadingDelay
{
    float increment = 0.0f, position = 0.0f, d0 = 0.0f, d1 = 0.0f;

    void clear() noexcept { increment = position = d0 = d1 = 0.0f; }

    template <size_t Size>
    float read (const DelayRing<Size>& ring, uint32_t writeCounter, float target, float step, float limit) noexcept
    {
        const float v = position;
        float inc = increment;

        if (inc != 0.0f)
        {
            if (! (v > 0.0f && v < 1.0f))
                inc = 0.0f;
        }
        else if (v == 0.0f && target != d1)
            inc = step;
        else if (v == 1.0f && target != d0)
            inc = -step;

        const float next = std::min (1.0f, std::max (0.0f, v + inc));
        const float nextD1 = (v >= 1.0f && target != d0) ? target : d1;
        const float nextD0 = (v <= 0.0f && target != d1) ? target : d0;

        increment = inc;
        position = next;
        d0 = nextD0;
        d1 = nextD1;

        return (1.0f - next) * ring.read (writeCounter, tap (d1, limit))
             + next * ring.read (writeCounter, tap (d0, limit));
    }

    // True when no crossfade runs and none would start for this target: read() then leaves the
    // state as it is, so it stays so for as long as the target does.
    bool restsAt (float target) const noexcept
    {
        return increment == 0.0f && ((position == 0.0f && target == d1) || (position == 1.0f && target == d0));
    }

    // The two taps and the weight that a read at rest uses, to be taken once for a block.
    struct Rest
    {
        int newer = 0, older = 0;   // the taps of d1 and d0
        float weight = 0.0f;        // the position
    };

    Rest rest (float limit) const noexcept { return { tap (d1, limit), tap (d0, limit), position }; }

    // What read() returns while at rest. The position then stands at 0 or 1, so one tap has the
    // weight 0 and adds nothing to the other's sample: only that one is read.
    template <size_t Size>
    static float readAtRest (const DelayRing<Size>& ring, uint32_t writeCounter, const Rest& r) noexcept
    {
        if (r.weight == 0.0f)
            return ring.read (writeCounter, r.newer);

        if (r.weight == 1.0f)
            return ring.read (writeCounter, r.older);

        return (1.0f - r.weight) * ring.read (writeCounter, r.newer) + r.weight * ring.read (writeCounter, r.older);
    }

private:
    static int tap (float d, float limit) noexcept
    {
        if (! (d > 0.0f))
            return 0;
        return (int) std::min (d, limit);
    }
};

} // namespace engine
