#pragma once

#include "dspFaust.h"

// What every engine answers the same way: its channel counts, the rate last given to
// instanceConstants (which each engine stores in `sampleRate`), the order of a full
// initialisation, and cloning.
template <typename Derived, int NumInputs = 2, int NumOutputs = 2>
class EngineBase : public dspFaust
{
public:
    int getNumInputs() override  { return NumInputs; }
    int getNumOutputs() override { return NumOutputs; }
    int getSampleRate() override { return sampleRate; }

    void init (int rate) override { instanceInit (rate); }

    void instanceInit (int rate) override
    {
        instanceConstants (rate);
        instanceResetUserInterface();
        instanceClear();
    }

    dspFaust* clone() override { return new Derived(); }

protected:
    int sampleRate = 0;
};
