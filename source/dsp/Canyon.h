/*
 * Declares the Canyon engine with two inputs and two outputs. init runs instanceInit, which stores
 * the rate, resets the controls and clears, in that order. getSampleRate returns the rate last
 * passed to instanceConstants, and clone returns a new default object, not a copy of this one's
 * state.
 */
#pragma once

#include "dspFaust.h"

// Placeholder: passes its two channels through until the engine is written.
class canyonDSP : public dspFaust
{
public:
    int getNumInputs() override { return 2; }
    int getNumOutputs() override { return 2; }
    void buildUserInterface (UI*) override {}
    int getSampleRate() override { return sampleRate; }
    void init (int rate) override { instanceInit (rate); }
    void instanceInit (int rate) override { instanceConstants (rate); instanceResetUserInterface(); instanceClear(); }
    void instanceConstants (int rate) override { sampleRate = rate; }
    void instanceResetUserInterface() override {}
    void instanceClear() override {}
    dspFaust* clone() override { return new canyonDSP(); }
    void metadata (Meta* m) override { m->declare ("name", "Canyon"); }
    using dspFaust::compute;
    void compute (int count, float** inputs, float** outputs) override;

private:
    int sampleRate = 0;
};
