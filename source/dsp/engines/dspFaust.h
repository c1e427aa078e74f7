#pragma once

// The common interface of every signal engine: five effect cards and the output limiter.
// Control declaration (UI) and descriptive metadata (Meta) come from the Faust architecture
// headers; the engine base itself is ours so that it cannot clash with JUCE's names.

#include <faust/gui/UI.h>
#include <faust/gui/meta.h>

class dspFaust
{
public:
    virtual ~dspFaust() = default;

    virtual int getNumInputs() = 0;
    virtual int getNumOutputs() = 0;

    // Declares every control of the engine to the given interface, in the engine's fixed order.
    virtual void buildUserInterface (UI* ui) = 0;

    // The rate last passed to instanceConstants, unclamped.
    virtual int getSampleRate() = 0;

    // Full initialisation: class-wide tables first, then instanceInit.
    virtual void init (int sampleRate) = 0;
    // instanceConstants, instanceResetUserInterface, instanceClear.
    virtual void instanceInit (int sampleRate) = 0;
    // Stores the rate and recomputes rate-dependent constants; controls and signal state stay.
    virtual void instanceConstants (int sampleRate) = 0;
    // Every control back to its declared initial value.
    virtual void instanceResetUserInterface() = 0;
    // All signal state to zero.
    virtual void instanceClear() = 0;

    // A new engine of the same class, unprepared.
    virtual dspFaust* clone() = 0;
    virtual void metadata (Meta* m) = 0;

    // Processes count frames of non-interleaved channels; controls are read once per call.
    virtual void compute (int count, float** inputs, float** outputs) = 0;

    // The time-stamped form ignores its date.
    virtual void compute (double /*date*/, int count, float** inputs, float** outputs)
    {
        compute (count, inputs, outputs);
    }
};
