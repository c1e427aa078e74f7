/*
 * Implements the mono look-ahead peak limiter and a two-channel path that runs a pair of them side
 * by side. For each sample, the input is written to the ring, and its magnitude updates a held
 * peak. That peak then passes through a one-pole attack smoother, followed by a release envelope
 * that never falls below the smoother's output. The gain, the ceiling divided by that envelope and
 * capped at 1, scales the sample written lookAhead samples earlier. instanceConstants must run
 * before either compute path, because it sets the poles, hold length and look-ahead they read.
 * computePair keeps both limiters' state in lanes 0 and 1 of SSE registers and stores it back
 * after the block.
 */
#include "limiter.h"

#include <cmath>
#include <emmintrin.h>

int limiterLookAheadSamples (int sampleRate)
{
    // With a clamped rate of 48000, this gives 0.002 × 48000 = 96 samples of delay.
    return (int) (0.002f * engine::clampedRate (sampleRate));
}

void limiterDSP::buildUserInterface (UI* ui)
{
    ui->openVerticalBox ("limiter");
    ui->closeBox();
}

void limiterDSP::metadata (Meta* m)
{
    m->declare ("name", "limiter");
    m->declare ("description", "look-ahead peak limiter, ceiling 0.99");
}

void limiterDSP::instanceConstants (int rate)
{
    sampleRate = rate;
    const float fs = engine::clampedRate (rate);
    lookAhead = limiterLookAheadSamples (rate);
    // The pole is exp(-1000π / fs), about 0.937 at 48 kHz. The hold is 0.1 s (4800 samples at 48
    // kHz), and the release pole is exp(-2π / fs), about 0.99987.
    attackPole = std::exp (-3141.5928f / fs);
    holdSamples = 0.1f * fs;
    releasePole = std::exp (-6.2831855f / fs);
}

void limiterDSP::instanceClear()
{
    ring.clear();
    writeCounter = 0;
    heldPeak = 0.0f;
    holdCounter = 0;
    envelope1 = envelope2 = 0.0f;
}

void limiterDSP::compute (int count, float** inputs, float** outputs)
{
    const float* in = inputs[0];
    float* out = outputs[0];

    for (int i = 0; i < count; ++i)
    {
        const float x = in[i];
        ring.write (writeCounter, x);

        const float magnitude = std::abs (x);

        // A magnitude at or above the held peak, or a counter that has reached the hold length,
        // restarts the hold from this sample's magnitude. Otherwise the old peak is kept and the
        // counter advances.
        if (heldPeak <= magnitude || holdSamples <= (float) holdCounter)
        {
            heldPeak = magnitude;
            holdCounter = 0;
        }
        else
        {
            ++holdCounter;
        }

        envelope1 = (1.0f - attackPole) * heldPeak + attackPole * envelope1;
        const float e1 = std::abs (envelope1);
        // The max lets a rising attack output pass at once, while a falling one decays only as
        // fast as the release pole allows.
        envelope2 = std::max (e1, releasePole * envelope2 + (1.0f - releasePole) * e1);

        // The floor keeps the division finite on silence. For example, an envelope of 1.98 gives
        // 0.99 / 1.98 = 0.5.
        const float gain = std::min (1.0f, ceiling / std::max (1.1920929e-7f, envelope2));
        // The gain follows the newest sample but scales the one lookAhead samples older, so the
        // gain has already come down before a peak reaches the output.
        out[i] = heldToCeiling (gain * ring.read (writeCounter, lookAhead));
        ++writeCounter;
    }
}

void limiterDSP::computePair (limiterDSP& left, limiterDSP& right, int count, float* leftSamples, float* rightSamples)
{
    // Both lanes share one set of constants, so limiters that differ in any of them run as two
    // mono passes instead.
    if (left.lookAhead != right.lookAhead || left.attackPole != right.attackPole
        || left.holdSamples != right.holdSamples || left.releasePole != right.releasePole)
    {
        left.compute (count, &leftSamples, &leftSamples);
        right.compute (count, &rightSamples, &rightSamples);
        return;
    }

    // Lane 0 is the left limiter's state, lane 1 the right one's. The hold counter runs as a
    // float: it never passes the hold length (at most 19200), so it counts exactly.
    __m128 heldPeak = _mm_setr_ps (left.heldPeak, right.heldPeak, 0.0f, 0.0f);
    __m128 holdCounter = _mm_setr_ps ((float) left.holdCounter, (float) right.holdCounter, 0.0f, 0.0f);
    __m128 envelope1 = _mm_setr_ps (left.envelope1, right.envelope1, 0.0f, 0.0f);
    __m128 envelope2 = _mm_setr_ps (left.envelope2, right.envelope2, 0.0f, 0.0f);

    const __m128 signBit = _mm_set1_ps (-0.0f);
    const __m128 hold = _mm_set1_ps (left.holdSamples);
    const __m128 attack = _mm_set1_ps (left.attackPole), attackComplement = _mm_set1_ps (1.0f - left.attackPole);
    const __m128 release = _mm_set1_ps (left.releasePole), releaseComplement = _mm_set1_ps (1.0f - left.releasePole);
    const __m128 one = _mm_set1_ps (1.0f), ceilingGain = _mm_set1_ps (ceiling), smallest = _mm_set1_ps (1.1920929e-7f);
    const __m128 negativeCeiling = _mm_set1_ps (-ceiling);
    const int lookAhead = left.lookAhead;

    for (int i = 0; i < count; ++i)
    {
        const float xl = leftSamples[i], xr = rightSamples[i];
        left.ring.write (left.writeCounter, xl);
        right.ring.write (right.writeCounter, xr);

        const __m128 magnitude = _mm_andnot_ps (signBit, _mm_setr_ps (xl, xr, 0.0f, 0.0f));

        // A new peak, or the end of the hold, takes the current magnitude and restarts the hold.
        const __m128 restart = _mm_or_ps (_mm_cmple_ps (heldPeak, magnitude), _mm_cmple_ps (hold, holdCounter));
        heldPeak = _mm_or_ps (_mm_and_ps (restart, magnitude), _mm_andnot_ps (restart, heldPeak));
        // Restarting lanes reset their counter to 0, and the other lanes add 1.
        holdCounter = _mm_andnot_ps (restart, _mm_add_ps (holdCounter, one));

        envelope1 = _mm_add_ps (_mm_mul_ps (attackComplement, heldPeak), _mm_mul_ps (attack, envelope1));
        const __m128 e1 = _mm_andnot_ps (signBit, envelope1);
        // Operands in the order that makes the vector max pick what std::max (e1, ...) picks.
        envelope2 = _mm_max_ps (_mm_add_ps (_mm_mul_ps (release, envelope2), _mm_mul_ps (releaseComplement, e1)), e1);

        const __m128 gain = _mm_min_ps (_mm_div_ps (ceilingGain, _mm_max_ps (envelope2, smallest)), one);
        const __m128 delayed = _mm_setr_ps (left.ring.read (left.writeCounter, lookAhead),
                                            right.ring.read (right.writeCounter, lookAhead), 0.0f, 0.0f);
        // The scaled sample is clamped to the range from -ceiling to +ceiling.
        const __m128 out = _mm_min_ps (ceilingGain, _mm_max_ps (negativeCeiling, _mm_mul_ps (gain, delayed)));

        leftSamples[i] = _mm_cvtss_f32 (out);
        // The shuffle moves lane 1 into lane 0, which is the only lane _mm_cvtss_f32 reads.
        rightSamples[i] = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, _MM_SHUFFLE (1, 1, 1, 1)));
        ++left.writeCounter;
        ++right.writeCounter;
    }

    alignas (16) float lanes[4];
    auto store = [&lanes] (__m128 v, float& l, float& r)
    {
        _mm_store_ps (lanes, v);
        l = lanes[0];
        r = lanes[1];
    };

    store (heldPeak, left.heldPeak, right.heldPeak);
    store (envelope1, left.envelope1, right.envelope1);
    store (envelope2, left.envelope2, right.envelope2);
    _mm_store_ps (lanes, holdCounter);
    left.holdCounter = (int) lanes[0];
    right.holdCounter = (int) lanes[1];
}
