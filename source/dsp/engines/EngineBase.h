#pragma once

#include "dspFaust.h"

namespace engine
{
// Declares a knob (a horizontal slider) with its hints in the order the engines use: the
// ordering key, then "scale" and "style" "knob", then "unit", where given.
inline void addKnob (UI* ui, const char* label, float* zone, const char* order,
                     float init, float min, float max, float step,
                     const char* scale = nullptr, const char* unit = nullptr)
{
    ui->declare (zone, order, "");
    if (scale != nullptr)
        ui->declare (zone, "scale", scale);
    ui->declare (zone, "style", "knob");
    if (unit != nullptr)
        ui->declare (zone, "unit", unit);
    ui->addHorizontalSlider (label, zone, init, min, max, step);
}
} // namespace engine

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
