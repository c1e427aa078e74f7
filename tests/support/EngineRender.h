/*
 * Makes simple test signals, renders them through a dspFaust engine in blocks, and measures the
 * results. The two render functions fill an output buffer sized to the input, handing the engine
 * pointers into both buffers at each block's offset. The measurements (peak, RMS, largest
 * difference, frequency from zero crossings) compare those outputs, and outputLowPassed gives a
 * reference through a fresh output low-pass.
 */
#pragma once

// Rendering signals through engines in blocks, test signals and simple measurements.

#include "source/dsp/engines/dspFaust.h"
#include "source/dsp/primitives/OutputLowPass.h"
#include "tests/support/Signals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

inline Signal silence (size_t frames) { return Signal (frames, 0.0f); }

inline Signal constantSignal (size_t frames, float value) { return Signal (frames, value); }

inline Signal sine (size_t frames, double frequency, double rate, float amplitude = 1.0f)
{
    Signal s (frames);
    for (size_t i = 0; i < frames; ++i)
        s[i] = amplitude * (float) std::sin (2.0 * M_PI * frequency * (double) i / rate);
    return s;
}

// Runs the engine over the whole input in blocks of at most blockSize frames.
inline StereoSignal renderStereo (dspFaust& engine, const StereoSignal& input, int blockSize = 512)
{
    // Both output channels are allocated to the input's length up front, so each block writes in
    // place through pointers offset by start.
    StereoSignal output { Signal (input.size()), Signal (input.size()) };

    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        // The last block takes what is left: 1100 frames with blockSize 512 run as blocks of 512,
        // 512 and 76.
        const int n = (int) std::min ((size_t) blockSize, input.size() - start);
        // compute takes non-const channel pointers, so the const input is cast to match.
        float* in[] { const_cast<float*> (input.left.data() + start), const_cast<float*> (input.right.data() + start) };
        float* out[] { output.left.data() + start, output.right.data() + start };
        engine.compute (n, in, out);
    }

    return output;
}

inline Signal renderMono (dspFaust& engine, const Signal& input, int blockSize = 512)
{
    Signal output (input.size());

    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, input.size() - start);
        float* in[] { const_cast<float*> (input.data() + start) };
        float* out[] { output.data() + start };
        engine.compute (n, in, out);
    }

    return output;
}

inline Signal slice (const Signal& s, size_t from, size_t to)
{
    // to is clamped to the length, so slice (s, 100, 1000) on 500 samples gives samples 100 to
    // 499.
    return Signal (s.begin() + (std::ptrdiff_t) from, s.begin() + (std::ptrdiff_t) std::min (to, s.size()));
}

inline Signal delayed (const Signal& s, size_t frames)
{
    Signal d (s.size(), 0.0f);
    // The first frames samples stay zero; a delay of at least the length gives all zeros.
    for (size_t i = frames; i < s.size(); ++i)
        d[i] = s[i - frames];
    return d;
}

inline float peakOf (const Signal& s)
{
    float p = 0.0f;
    for (float v : s)
        p = std::max (p, std::abs (v));
    return p;
}

inline float rmsOf (const Signal& s)
{
    double sum = 0.0;
    for (float v : s)
        sum += (double) v * v;
    // An empty signal gives 0 instead of dividing by zero.
    return s.empty() ? 0.0f : (float) std::sqrt (sum / (double) s.size());
}

inline float maxDifference (const Signal& a, const Signal& b)
{
    float d = 0.0f;
    // Only the overlap of the two lengths is compared.
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        d = std::max (d, std::abs (a[i] - b[i]));
    return d;
}

// Frequency from the rising zero crossings, interpolated between samples.
inline double zeroCrossingFrequency (const Signal& s, double rate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (size_t i = 1; i < s.size(); ++i)
    {
        if (s[i - 1] < 0.0f && s[i] >= 0.0f)
        {
            // Linear interpolation of where the signal crosses zero: s[i-1] = -0.25 and s[i] =
            // 0.75 give t = (i-1) + 0.25.
            const double t = (double) (i - 1) + (double) s[i - 1] / (double) (s[i - 1] - s[i]);
            // The first crossing only starts the span; each later one adds a full period, so the
            // result is periods over the samples from first to last.
            if (first < 0.0)
                first = t;
            else
                ++crossings;
            last = t;
        }
    }

    // Fewer than two rising crossings give 0.
    return crossings > 0 ? rate * crossings / (last - first) : 0.0;
}

// The signal, scaled by gain, through a fresh copy of the engines' 22 kHz output low-pass.
inline Signal outputLowPassed (const Signal& s, float fs, float gain = 1.0f)
{
    engine::OutputLowPassCoeffs coeffs;
    coeffs.set (fs);
    engine::OutputLowPass filter;
    Signal out (s.size());
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = filter.process (gain * s[i], coeffs);
    return out;
}
