/*
 * Sets the limiter's rate-dependent constants and runs its recursion through the shared frame
 * loop, for one limiter or for a stereo pair in vector lanes when both hold equal constants.
 */
#include "LimiterFrames.h"
#include "source/dsp/kernels/VectorUnit.h"

#include <cmath>

int limiterLookAheadSamples (int sampleRate)
{
    // Truncated: at 48 kHz, 0.002 x 48000 gives 96 samples.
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
    attackPole = std::exp (-3141.5928f / fs);
    // The peak hold lasts a tenth of a second, 4800 samples at 48 kHz.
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
    // Mono: this limiter serves as both sides, with no right channel.
    computeFrames<false> (*this, *this, count, inputs[0], outputs[0], nullptr, nullptr);
}

void limiterDSP::computePair (limiterDSP& left, limiterDSP& right, int count, float* leftSamples, float* rightSamples)
{
    // Limiters with differing constants cannot share one vector recursion, so each runs alone, in
    // place.
    if (left.lookAhead != right.lookAhead || left.attackPole != right.attackPole
        || left.holdSamples != right.holdSamples || left.releasePole != right.releasePole)
    {
        left.compute (count, &leftSamples, &leftSamples);
        right.compute (count, &rightSamples, &rightSamples);
        return;
    }

    if (engine::vectorUnit() == engine::VectorUnit::avx2)
        computePairFramesAvx2 (left, right, count, leftSamples, rightSamples);
    else
        computeFrames<true> (left, right, count, leftSamples, leftSamples, rightSamples, rightSamples);
}

