/*
 * Runs a stereo phaser one frame at a time. Each frame advances the LFO and turns its sweep value
 * and the smoothed Q into coefficients for all ten sections at once; each channel then runs its
 * own slice of those shared coefficients. Per channel, the input plus the scaled previous cascade
 * output passes the all-pass chain, and the result is high-passed, mixed with the dry signal,
 * scaled by the gain, low-passed and crossfaded with the raw input by the bypass ramp.
 * instanceConstants has to run before compute, since the rate, the smoother pole and both fixed
 * filters come from it.
 */
#include "Notches.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;

constexpr float kHighPassHz = 120.0f;
constexpr float kBypassStep = 1.0f / 1024.0f;   // a full bypass change takes 1024 frames

// Centre f = baseHz + sweepHz * o and width B = baseWidth + sweepWidth * o of each all-pass
// section, left sections first, then right ones, in processing order.
struct SectionSweep
{
    float baseHz, sweepHz, baseWidth, sweepWidth;
};

// The left channel uses entries 0 to 3 and the right channel entries 4 to 9. At sweep 1 the first
// entry sits at 300 + 14000 = 14300 Hz with a width of 75 + 13700 = 13775 Hz; at sweep 0 it drops
// to 300 Hz, 75 Hz wide.
constexpr std::array<SectionSweep, notchesDSP::sectionCount> kSections { {
    { 300.0f, 14000.0f, 75.0f, 13700.0f },
    { 30.0f, 8250.0f, 7.5f, 8220.0f },
    { 30.0f, 3400.0f, 7.5f, 3370.0f },
    { 30.0f, 1000.0f, 7.5f, 970.0f },
    { 500.0f, 16000.0f, 125.0f, 15500.0f },
    { 50.0f, 13500.0f, 12.5f, 13450.0f },
    { 50.0f, 9000.0f, 12.5f, 8950.0f },
    { 50.0f, 5250.0f, 12.5f, 5200.0f },
    { 50.0f, 2500.0f, 12.5f, 2450.0f },
    { 50.0f, 900.0f, 12.5f, 850.0f },
} };

constexpr std::array<const char*, notchesDSP::sectionCount> kMeterLabels {
    "LPhase0", "LPhase1", "LPhase2", "LPhase3",
    "RPhase0", "RPhase1", "RPhase2", "RPhase3", "RPhase4", "RPhase5"
};

// The cosine that completes a reflection k to a rotation; (1 - k)(1 + k) keeps it accurate
// where k nears 1, so the rotation stays orthogonal.
float rotationCosine (float k) noexcept
{
    // For k in -1..1 the product is never negative; the max keeps rounding from handing sqrt a
    // tiny negative number, which would give NaN.
    return std::sqrt (std::max (0.0f, (1.0f - k) * (1.0f + k)));
}

} // namespace

// H = (k2 + z^-1 G) / (1 + k2 z^-1 G) with the first-order G = (k1 + z^-1) / (1 + k1 z^-1)
// gives c = k1 (1 + k2) and R^2 = k2.
SweptAllPass::Coeffs SweptAllPass::Coeffs::make (float radius, float angle) noexcept
{
    // k1 is clamped to -1..1 so its cosine stays real. Example: R = 0.9 and w = pi/2 give k1 = 0,
    // c1 = 1, k2 = 0.81 and c2 = sqrt(0.19 * 1.81), about 0.586.
    Coeffs k;
    k.k2 = radius * radius;
    k.k1 = std::min (1.0f, std::max (-1.0f, -2.0f * radius * std::cos (angle) / (1.0f + k.k2)));
    k.c1 = rotationCosine (k.k1);
    k.c2 = rotationCosine (k.k2);
    return k;
}

// Phase 0 gives (-1)^2 = 1, phase 0.25 gives 0.25, and phase 0.5 gives 0.
float notchesDSP::sweepValue (double lfoPhaseValue) noexcept
{
    const float centred = (float) (2.0 * lfoPhaseValue - 1.0);
    return centred * centred;
}

void notchesDSP::buildUserInterface (UI* ui)
{
    ui->openVerticalBox ("NimbraNotches");

    ui->declare (&bypass, "0", "");
    ui->addCheckButton ("BYPASS", &bypass);

    ui->declare (nullptr, "1", "");
    ui->openHorizontalBox ("Controls");
    engine::addKnob (ui, "Mix", &mix, "0", 50.0f, 0.0f, 100.0f, 1.0f);
    engine::addKnob (ui, "Feedback", &feedback, "1", 17.0f, -99.0f, 99.0f, 1.0f);
    engine::addKnob (ui, "Speed", &speed, "2", 0.04f, 0.001f, 0.5f, 0.0001f);
    engine::addKnob (ui, "LeftGain", &gainDb, "5", 0.0f, -48.0f, 48.0f, 1.0f);
    engine::addKnob (ui, "Q", &q, "6", 0.70710677f, 0.1f, 40.0f, 0.1f, "log");
    ui->closeBox();

    ui->declare (nullptr, "2", "");
    ui->openVerticalBox ("Meters");
    // The bargraphs show phaseMeters, which updateSections overwrites every frame, so a display
    // sees the last frame of a block.
    for (size_t i = 0; i < phaseMeters.size(); ++i)
        ui->addHorizontalBargraph (kMeterLabels[i], &phaseMeters[i], 0.0f, 2.0f);
    ui->closeBox();

    ui->closeBox();
}

void notchesDSP::metadata (Meta* m)
{
    m->declare ("name", "Notches");
    m->declare ("description", "stereo phaser: 4 + 6 swept all-pass sections with feedback");
}

void notchesDSP::instanceConstants (int rate)
{
    sampleRate = rate;
    fs = engine::clampedRate (rate);
    pole = engine::smootherPole (fs);
    inverseRate = 1.0f / fs;
    highPassCoeffs.set (engine::prewarp (kHighPassHz, fs), engine::kButterworth2Damping);
    lowPassCoeffs.set (fs);
}

void notchesDSP::instanceResetUserInterface()
{
    bypass = 0.0f;
    mix = 50.0f;
    feedback = 17.0f;
    speed = 0.04f;
    gainDb = 0.0f;
    q = 0.70710677f;
}

void notchesDSP::Channel::clear() noexcept
{
    for (auto& section : allPass)
        section.clear();

    cascadeOutput = 0.0f;
    highPass.clear();
    lowPass.clear();
}

void notchesDSP::instanceClear()
{
    // With lfoStarted false, the next compute pins the phase to 0 on its first frame. A bypassRamp
    // of 0 starts fully processed and then moves towards the bypass control by 1/1024 per frame.
    lfoStarted = false;
    phase = 0.0;
    smoothedQ.clear();
    smoothedFeedback.clear();
    smoothedMix.clear();
    smoothedGain.clear();
    bypassRamp = 0.0f;

    for (auto& channel : channels)
        channel.clear();
}

void notchesDSP::updateSections (float sweep, float qValue) noexcept
{
    // Example: Q = 0.707 at 48 kHz with a width of 75 Hz gives an exponent of -pi * 75 / 33941,
    // about -0.00694, so R is about 0.9931. A higher Q pushes R towards 1 and narrows each notch.
    const float radiusExponentPerHz = -kPi / (qValue * fs);   // R = exp(-pi B / (Q fs))

    for (size_t i = 0; i < kSections.size(); ++i)
    {
        const auto& s = kSections[i];
        // Centres past Nyquist would fold back at low rates and turn the sweep around.
        const float centre = engine::cutoffBelowNyquist (s.baseHz + s.sweepHz * sweep, fs);
        const float width = s.baseWidth + s.sweepWidth * sweep;
        const float angle = kTwoPi * centre * inverseRate;
        const float radius = std::exp (radiusExponentPerHz * width);

        sectionCoeffs[i] = SweptAllPass::Coeffs::make (radius, angle);
        // The meter holds the angle in radians per sample, not the centre in hertz.
        phaseMeters[i] = angle;
    }
}

void notchesDSP::compute (int count, float** inputs, float** outputs)
{
    const float bypassTarget = bypass;
    const float mixTarget = 0.01f * mix;
    const float feedbackTarget = 0.01f * feedback;
    // The increment is in cycles per sample: 0.04 Hz at 48 kHz gives about 8.3e-7, one sweep
    // period every 25 s.
    const double phaseIncrement = (double) speed / (double) fs;
    const float gainTarget = engine::decibelsToGain (gainDb);
    const float qTarget = q;

    const float* in[2] { inputs[0], inputs[1] };
    float* out[2] { outputs[0], outputs[1] };

    for (int i = 0; i < count; ++i)
    {
        const float qValue = smoothedQ.process (qTarget, pole);

        if (lfoStarted)
            phase = engine::advancePhase (phase, phaseIncrement);
        else
            phase = 0.0;   // the first frame after a clear starts the sweep at its top
        lfoStarted = true;

        updateSections (sweepValue (phase), qValue);

        const float fb = smoothedFeedback.process (feedbackTarget, pole);
        bypassRamp = engine::rampTowards (bypassRamp, bypassTarget, kBypassStep);
        const float r = bypassRamp;
        const float m = smoothedMix.process (mixTarget, pole);
        const float g = smoothedGain.process (gainTarget, pole);

        const float x[2] { in[0][i], in[1][i] };

        for (size_t c = 0; c < channels.size(); ++c)
        {
            auto& ch = channels[c];
            const float dry = x[c] * (1.0f - r);
            // The left Channel holds six sections like the right one, but only its first four run,
            // against coefficients 0..3; the right channel runs six against 4..9.
            const size_t first = c == 0 ? 0 : (size_t) leftSectionCount;
            const size_t sections = c == 0 ? (size_t) leftSectionCount : (size_t) rightSectionCount;

            // Feedback takes the previous frame's cascade output, before the high-pass, so the
            // loop carries a one-sample delay, and fb lies in -0.99..0.99.
            float y = fb * ch.cascadeOutput + dry;
            for (size_t s = 0; s < sections; ++s)
                y = ch.allPass[s].process (y, sectionCoeffs[first + s]);
            ch.cascadeOutput = y;

            const float wet = ch.highPass.highPass (y, highPassCoeffs);
            // The gain scales dry and wet together; the default mix of 50 gives m = 0.5 and
            // weights them equally.
            const float z = (dry * (1.0f - m) + wet * m) * g;
            const float lp = ch.lowPass.process (z, lowPassCoeffs);

            // At r = 1 the output is exactly the raw input; at r = 0 it is the filtered path
            // alone. dry was already faded by 1 - r before it fed the cascade.
            out[c][i] = r * x[c] + (1.0f - r) * lp;
        }
    }
}
