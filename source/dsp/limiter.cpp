#include "limiter.h"

#include <cmath>

int limiterLookAheadSamples (int sampleRate)
{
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
        envelope2 = std::max (e1, releasePole * envelope2 + (1.0f - releasePole) * e1);

        const float gain = std::min (1.0f, ceiling / std::max (1.1920929e-7f, envelope2));
        out[i] = gain * ring.read (writeCounter, lookAhead);
        ++writeCounter;
    }
}
