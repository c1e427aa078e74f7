#pragma once

#include "EngineBase.h"
#include "source/dsp/kernels/Lanes.h"
#include "source/dsp/primitives/ControlSmoother.h"
#include "source/dsp/primitives/DelayRing.h"
#include "source/dsp/primitives/Lagrange5.h"
#include "source/dsp/primitives/NumericRules.h"
#include "source/dsp/primitives/Phase.h"
#include "source/dsp/primitives/Prewarp.h"
#include "source/dsp/primitives/Rates.h"
#include "source/dsp/primitives/SecondOrderSection.h"
#include "source/dsp/primitives/SwitchRamp.h"
#include "source/dsp/primitives/Transposer.h"

#include <array>
#include <cstdint>

// Formulas of the Singularity engine, kept as small functions so that they can be checked alone.
namespace singularity
{
// Pole of the amount smoother for an Attack time in ms; 0 (no smoothing) when the time vanishes.
float amountPole (float fs, float attackMs);

// Feedback fraction: the outer control at amount 0, growing by (SingFeedback - inner) with it.
float feedbackFraction (float outerPercent, float singFeedbackPercent, float innerPercent, float amount);

// Side: -1 left, +1 right. The flanger oscillator is sin(2 pi phase + side x stereo x pi / 360)
// and starts at phase 0.5 - side x stereo / 720, that is at 0, whatever the stereo spread.
double flangerStartPhase (float stereoDegrees, float side);
float flangerOscillator (double phase, float stereoDegrees, float side);

// Rotation gain shape: sqrt(max(0, 1 - 2 |fmod(u, 1) - 0.5|)).
float rotationGain (float u);

// The phases of the six oscillators (the two rotation phases are equal: one is kept).
struct OscillatorPhases
{
    double flangerLeft = 0.0, flangerRight = 0.0, fm = 0.0, am = 0.0, rotation = 0.0;
};

// The phases after `frames` steps of the flanger (pulse) and MondoMod (orbit) increments, each
// step as the per-frame one.
OscillatorPhases steppedPhases (OscillatorPhases phases, double pulseIncrement, double orbitIncrement, int frames);

// While the controls hold, the oscillators are computed exactly every few frames and linearly
// in between. Linear interpolation of sin(2 pi p) over n frames of increment i errs by at most
// (2 pi i n)^2 / 8; keeping that within 2^-24, a float's step at 1, gives i n <= 1.1e-4 cycles.
// At the card's fastest PulseSpeed, 0.1 Hz, that is 52 frames at 48 kHz; spans stop at 32.
constexpr double kSpanCycles = 1.1e-4;
constexpr int kMaxOscillatorSpan = 32;

// The span in frames for the given increments (cycles per frame): 1 to kMaxOscillatorSpan.
int oscillatorSpan (double pulseIncrement, double orbitIncrement);

// Largest shift, in samples, that the signal may give the MondoMod transposer read.
constexpr double kMaxTransposerReadOffset = engine::kTransposerWindow;

// The signal-driven shift of the MondoMod read, 0.5 x AMf x k x MF, bounded to
// +-kMaxTransposerReadOffset; a value that is not a number gives no shift.
double transposerReadOffset (float amFactor, float onRamp, float signal);
} // namespace singularity

// The Singularity card: per channel a flanger whose swept delay and feedback grow with the
// singularity amount (MetaFlange), a frequency- and amplitude-modulated transposer whose output
// rotates between the channels (MondoMod), and Haas delays on the left against a detuned pair of
// transposers on the right (MicroPitch), then an output gain, an engine bypass and a dry add.
class singularityDSP : public EngineBase<singularityDSP>
{
public:
    // Dry tap ring: DelayC reaches 100 ms, 19200 samples at 192 kHz.
    static constexpr size_t inputRingSize = 32768;
    // Flanger, MondoMod and MicroPitch rings: every Lagrange tap (clamped to half a second) and
    // every transposer read lies inside.
    static constexpr size_t lineRingSize = 131072;

    void buildUserInterface (UI* ui) override;
    void instanceConstants (int rate) override;
    void instanceResetUserInterface() override;
    void instanceClear() override;
    void metadata (Meta* m) override;
    using dspFaust::compute;
    void compute (int count, float** inputs, float** outputs) override;

protected:
    // The free-running write counter of every ring; tests start it anywhere, since no ring may
    // care where it wraps.
    uint32_t writeCounter = 0;

private:
    // Every control with its initial value.
    struct Controls
    {
        float bypass = 0.0f, wet = 0.0f, mix = 0.0f;
        float metaFlange = 0.0f, pulseSpeed = 0.04f, depth = 100.0f, lowPass = 0.0f, highPass = 0.0f;
        float lowPassCutoff = 5000.0f, highPassCutoff = 500.0f;
        float mondoMod = 0.0f, orbitSpeed = 0.02f;
        float microPitch = 0.0f, detune = 7.0f;
        float singularity = 100.0f, attack = 300.0f;
        float pulseMix = 50.0f, stereo = 180.0f;
        float outerFlangerFeedback = 17.0f, singFeedback = 87.0f, flangeDelayS = 1.3f;
        float innerFlangerFeedback = 17.0f, singularDelayS = 50.0f;
        float triChorus = 0.0f, delayC = 1.3f;
        float mondoPhaseAM = -90.0f, mondoPhaseFM = 90.0f, fmRange = 0.0075f, amDepth = 0.0f;
        float fmDepth = 50.0f, rotation = 330.0f, orbitMix = 50.0f;
        float haas = 100.0f, shiftMix = 0.0f, lDelay = 15.0f, rDelay = 12.0f;
    };

    // Controls smoothed per sample, each in the unit the signal path uses.
    enum Smoothed
    {
        lowPassHz, highPassHz, stereoDegrees, pulseHz, orbitHz, depthShare, pulseMixShare,
        fmDepthShare, amDepthShare, orbitMixShare, shiftMixShare, haasShare, leftDelaySeconds,
        rightDelaySeconds, detuneSemitones, outputGain, smoothedCount
    };

    // Linear 10 ms ramps; the section ones count how far the section is switched off, `dry` is
    // the share of the input added to the output (1 - Wet).
    struct Ramps
    {
        float bypass = 0.0f, metaFlangeOff = 0.0f, lowPassOff = 0.0f, highPassOff = 0.0f;
        float mondoModOff = 0.0f, microPitchOff = 0.0f, dry = 0.0f;
    };

    // One sample's shared settings of the MetaFlange filter pair.
    struct FilterFrame
    {
        engine::SecondOrderCoeffs lowPass, highPass;
        float lowPassOn = 1.0f, highPassOn = 1.0f;
    };

    // The low-pass stage, then the high-pass stage, each faded in and out by its on-ramp r:
    // out = (1 - r) v + r Filter(r v). The four filter pairs of the section (the short loop's
    // and the flanger's, left and right) share their settings and run in the lanes of one
    // vector, each lane computing what a float pair computes.
    struct SwitchableFilterPairs
    {
        // Lane order.
        enum Chain { shortLoopLeft, shortLoopRight, flangerLeft, flangerRight };

        engine::BasicSecondOrderSection<engine::Lanes> lowPass, highPass;

        void clear() noexcept { lowPass.clear(); highPass.clear(); }
        engine::Lanes process (engine::Lanes v, const FilterFrame& frame) noexcept;
    };

    // Everything read or derived from the controls once per block.
    struct BlockSettings
    {
        Controls controls;
        std::array<float, smoothedCount> targets {};
        float amountTarget = 0.0f, amountSmoothing = 0.0f;
        float fmScale = 0.0f, rotationScale = 0.0f, fmOffset = 0.0f, amOffset = 0.0f;
        float dry = 1.0f, triChorusScale = 1.0f;
        engine::Lagrange5Read dryTap;   // the dry tap's delay holds for the block
    };

    struct Stereo
    {
        float left, right;
    };

    // What a sample derives from the ramps and smoothed controls through costly functions (the
    // filter tangents, the Haas reads, the detune ratios): once per sample while they move, once
    // per block while they all hold.
    struct Derived
    {
        FilterFrame filters;
        engine::Lagrange5Read haasLeft, haasRight;   // both read the left ring
        double upRatio = 1.0, downRatio = 1.0;
    };

    struct Channel
    {
        engine::DelayRing<inputRingSize> input;
        engine::DelayRing<lineRingSize> flanger, mondoMod, microPitch;
        float shortLoopSum = 0.0f;     // Z, one sample ago
        float shortLoopOut = 0.0f;     // Y, one sample ago
        float flangerOut = 0.0f;       // F, one sample ago

        void clearState (uint32_t writeCounter, uint64_t written) noexcept;
    };

    BlockSettings readControls() const noexcept;
    void advanceRampsAndSmoothers (const BlockSettings& block) noexcept;
    float nextAmount (const BlockSettings& block) const noexcept;
    bool rampsAndSmoothersHold (const BlockSettings& block) const noexcept;
    Derived derive() const noexcept;

    // One frame's oscillators: the flanger pair, the AM sine, the FM sine as the transposer
    // ratio it gives and the rotation sine as the gains it gives each side (before their
    // smoothing). Across a span the gains are interpolated like the sines: they move by a few
    // 1e-4 over it, and their smoothing over 10000 frames evens out what a line misses.
    struct OscillatorFrame
    {
        float flangerLeft = 0.0f, flangerRight = 0.0f, am = 0.0f, rotationLeft = 0.0f, rotationRight = 0.0f;
        double fmRatio = 1.0;
    };

    // Exact values at a span's first frame and a step per frame towards the exact values at the
    // frame after its last.
    struct OscillatorSpan
    {
        OscillatorFrame first, step;
        // The exact frame after the span's end: the next span of the block starts there.
        OscillatorFrame next;
        bool hasNext = false;
        int length = 0, position = 0;

        OscillatorFrame at (int frame) const noexcept;
    };

    void advancePhases (const BlockSettings& block) noexcept;
    OscillatorFrame oscillatorsAt (const singularity::OscillatorPhases& phases, const BlockSettings& block) const noexcept;
    // A span from this frame on, at most `frames` long; the phases move on to its last frame.
    void startOscillatorSpan (int frames, const BlockSettings& block) noexcept;

    template <bool ControlsHold>
    void computeFrames (int count, float** inputs, float** outputs, const BlockSettings& block, const Derived& holding) noexcept;
    float smoothed (Smoothed which) const noexcept { return smoothers[(size_t) which].value; }

    // The three sections, one sample each, in signal order.
    // The MetaFlange's share of the input, written into the input rings for the dry taps.
    Stereo metaFlangeInput (Stereo input) noexcept;
    Stereo metaFlangeSection (Stereo input, Stereo sectionInput, Stereo dryTaps, const BlockSettings& block,
                              const Derived& derived, const OscillatorFrame& oscillators) noexcept;
    Stereo mondoModSection (Stereo flanged, const OscillatorFrame& oscillators) noexcept;
    // The MicroPitch's share of its input, written into its rings for the Haas reads.
    void microPitchInput (Stereo modulated) noexcept;
    // `haas` holds the left ring's two Haas reads (the LDelay one, the RDelay one).
    Stereo microPitchSection (Stereo modulated, Stereo haas, const Derived& derived) noexcept;

    void updateFilterFrame (FilterFrame& frame) const noexcept;


    // constants
    float fs = 48000.0f, rampStep = 0.0f, smoothingPole = 0.0f, samplesPerMs = 48.0f;
    int inputMaxTap = 0, lineMaxTap = 0;

    Controls controls;

    // state
    std::array<Channel, 2> channels;
    SwitchableFilterPairs metaFlangeFilters;
    uint64_t writtenSinceClear = 0;
    Ramps ramps;
    std::array<engine::ControlSmoother, smoothedCount> smoothers;
    float amount = 0.0f;
    bool started = false;   // false until the first sample after a clear sets the start phases
    // The last block that held: its controls, what it read from them and what it derived.
    struct HeldBlock
    {
        Controls controls;
        BlockSettings settings;
        Derived derived;
        bool valid = false;
    };

    HeldBlock heldBlock;
    singularity::OscillatorPhases phases;
    OscillatorSpan span;
    double mondoTransposer = 0.0, upTransposer = 0.0, downTransposer = 0.0;
    float rotationGainL = 0.0f, rotationGainR = 0.0f;
};
