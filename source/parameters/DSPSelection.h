#pragma once

// The inserted effect card; also the index into every per-card table (entry 0: no card).
// Some names in the code are older than the cards' own: DEATH_FLANGE, the flangeDSP engine and the
// vevarOvezaz module are Vevar Ovezaz; MICRO_PITCH_SHIFT and the shifter module are Zozad Oziro
// Dorod; the NimbraVis visualiser draws Notches.
enum DSP_SEL
{
    NONE = 0,
    NOTCHES = 1,
    SINGULARITY = 2,
    DEATH_FLANGE = 3,
    CANYON = 4,
    MICRO_PITCH_SHIFT = 5
};

constexpr int numCardSelections = 6;

inline int clampCard (int card) noexcept
{
    return card < NONE ? NONE : (card > MICRO_PITCH_SHIFT ? MICRO_PITCH_SHIFT : card);
}
