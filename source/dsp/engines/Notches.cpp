#include "Notches.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;

constexpr float kHighPassHz = 120.0f;
constexpr float kBypassStep = 1.0f / 1024.0f;   // a full bypass change takes 1024 frames

// Centre f = baseHz + sweepHz * o and width B = baseWidth + sweepWidth * o of each all-pass
// section, left sections first, then right ones, in processing order; the spare lanes repeat
// the last section.
struct alignas (16) SectionSweeps
{
    std::array<float, notchesDSP::laneCount> baseHz, sweepHz, baseWidth, sweepWidth;
};

constexpr SectionSweeps kSections {
    { 300.0f, 30.0f, 30.0f, 30.0f, 500.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f },
    { 14000.0f, 8250.0f, 3400.0f, 1000.0f, 16000.0f, 13500.0f, 9000.0f, 5250.0f, 2500.0f, 900.0f, 900.0f, 900.0f },
    { 75.0f, 7.5f, 7.5f, 7.5f, 125.0f, 12.5f, 12.5f, 12.5f, 12.5f, 12.5f, 12.5f, 12.5f },
    { 13700.0f, 8220.0f, 3370.0f, 970.0f, 15500.0f, 13450.0f, 8950.0f, 5200.0f, 2450.0f, 850.0f, 850.0f, 850.0f },
};

constexpr std::array<const char*, notchesDSP::sectionCount> kMeterLabels {
    "LPhase0", "LPhase1", "LPhase2", "LPhase3",
    "RPhase0", "RPhase1", "RPhase2", "RPhase3", "RPhase4", "RPhase5"
};

// The cosine that completes a reflection k to a rotation; (1 - k)(1 + k) keeps it accurate
// where k nears 1, so the rotation stays orthogonal. Operands are ordered so that the vector
// minimum and maximum pick what std::min and std::max pick, a NaN included.
__m128 rotationCosine (__m128 k) noexcept
{
    const __m128 one = _mm_set1_ps (1.0f);
    return _mm_sqrt_ps (_mm_max_ps (_mm_mul_ps (_mm_sub_ps (one, k), _mm_add_ps (one, k)), _mm_setzero_ps()));
}

// The same in scalar form.
float rotationCosine (float k) noexcept
{
    return std::sqrt (std::max (0.0f, (1.0f - k) * (1.0f + k)));
}

} // namespace

// H = (k2 + z^-1 G) / (1 + k2 z^-1 G) with the first-order G = (k1 + z^-1) / (1 + k1 z^-1)
// gives c = k1 (1 + k2) and R^2 = k2, so k2 = R^2 and k1 = c / (1 + k2) = -2 R cos w / (1 + R^2),
// kept to -1..1.
SweptAllPass::Coeffs SweptAllPass::Coeffs::make (float radius, float angle) noexcept
{
    Coeffs k;
    k.k2 = radius * radius;
    k.k1 = std::min (1.0f, std::max (-1.0f, -2.0f * radius * std::cos (angle) / (1.0f + k.k2)));
    k.c1 = rotationCosine (k.k1);
    k.c2 = rotationCosine (k.k2);
    return k;
}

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

void notchesDSP::instanceClear()
{
    lfoStarted = false;
    phase = 0.0;
    smoothedQ.clear();
    smoothedFeedback.clear();
    smoothedMix.clear();
    smoothedGain.clear();
    bypassRamp = 0.0f;
    spanFramesLeft = 0;

    for (auto& section : allPass)
        section.clear();

    cascadeOutput = Wide {};
    highPass.clear();
    lowPass.clear();
}

// 2 pi f / fs of each section, f = base + sweep o, held below Nyquist: centres past it would fold
// back at low rates and turn the sweep around.
void notchesDSP::computeAngles (float sweep, float* angles) const noexcept
{
    const __m128 o = _mm_set1_ps (sweep);
    const __m128 highestCentre = _mm_set1_ps (engine::kMaxCutoffShareOfRate * fs);

    for (size_t i = 0; i < (size_t) laneCount; i += 4)
    {
        const __m128 centre = _mm_min_ps (highestCentre,
                                          _mm_add_ps (_mm_load_ps (&kSections.baseHz[i]), _mm_mul_ps (_mm_load_ps (&kSections.sweepHz[i]), o)));
        _mm_store_ps (&angles[i], _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (kTwoPi), centre), _mm_set1_ps (inverseRate)));
    }
}

// SweptAllPass::Coeffs::make for four sections at a time, in the same order of operations, so
// the coefficients are the same to the last bit. The exponentials and cosines stay the
// library's: near the low sections' poles (R close to 1, w close to 0) the lattice turns a change
// in their last bit into about 1e-4 of the output, so no faster approximation is used.
void notchesDSP::computeSections (float sweep, float qValue, Stages& into) const noexcept
{
    const float radiusExponentPerHz = -kPi / (qValue * fs);   // R = exp(-pi B / (Q fs))
    const __m128 o = _mm_set1_ps (sweep);
    const __m128 one = _mm_set1_ps (1.0f);

    alignas (16) std::array<float, laneCount> angles, exponents, radii, cosines;
    computeAngles (sweep, angles.data());

    for (size_t i = 0; i < (size_t) laneCount; i += 4)
    {
        const __m128 width = _mm_add_ps (_mm_load_ps (&kSections.baseWidth[i]), _mm_mul_ps (_mm_load_ps (&kSections.sweepWidth[i]), o));
        _mm_store_ps (&exponents[i], _mm_mul_ps (_mm_set1_ps (radiusExponentPerHz), width));
    }

    for (size_t i = 0; i < (size_t) sectionCount; ++i)
    {
        radii[i] = std::exp (exponents[i]);
        cosines[i] = std::cos (angles[i]);
    }

    for (size_t i = (size_t) sectionCount; i < (size_t) laneCount; ++i)
    {
        radii[i] = radii[(size_t) sectionCount - 1];
        cosines[i] = cosines[(size_t) sectionCount - 1];
    }

    // Vectors of four sections: left 0..3, right 0..3, right 4..5 and two spares.
    std::array<Frame, laneCount / 4> k1, c1, k2, c2;

    for (size_t v = 0; v < k1.size(); ++v)
    {
        const __m128 radius = _mm_load_ps (&radii[4 * v]);
        k2[v] = _mm_mul_ps (radius, radius);
        const __m128 reflection = _mm_div_ps (_mm_mul_ps (_mm_mul_ps (_mm_set1_ps (-2.0f), radius), _mm_load_ps (&cosines[4 * v])),
                                              _mm_add_ps (one, k2[v]));
        k1[v] = _mm_min_ps (_mm_max_ps (reflection, _mm_set1_ps (-1.0f)), one);
        c1[v] = rotationCosine (k1[v]);
        c2[v] = rotationCosine (k2[v]);
    }

    // Into cascade stages: left section s in lane 0 beside right section s in lane 1, widened.
    auto arrange = [&into] (const std::array<Frame, laneCount / 4>& v, Wide Stage::* coefficient)
    {
        const __m128 low = _mm_unpacklo_ps (v[0], v[1]);    // L0 R0 L1 R1
        const __m128 high = _mm_unpackhi_ps (v[0], v[1]);   // L2 R2 L3 R3
        into[0].*coefficient = _mm_cvtps_pd (low);
        into[1].*coefficient = _mm_cvtps_pd (_mm_movehl_ps (low, low));
        into[2].*coefficient = _mm_cvtps_pd (high);
        into[3].*coefficient = _mm_cvtps_pd (_mm_movehl_ps (high, high));
        into[4].*coefficient = _mm_cvtps_pd (_mm_shuffle_ps (v[2], v[2], _MM_SHUFFLE (0, 0, 0, 0)));
        into[5].*coefficient = _mm_cvtps_pd (_mm_shuffle_ps (v[2], v[2], _MM_SHUFFLE (1, 1, 1, 1)));
    };

    arrange (k1, &Stage::k1);
    arrange (c1, &Stage::c1);
    arrange (k2, &Stage::k2);
    arrange (c2, &Stage::c2);
}

int notchesDSP::interpolationSpan (float lfoRate, float sampleRate) noexcept
{
    // At 48 kHz 16 frames per hertz of sweep, at most 32. At higher sample rates the sections'
    // poles lie closer to the unit circle, where the same coefficient error is heard more (at
    // high Q and feedback most), so a span covers less of the sweep: its frames shrink in
    // proportion to the rate (8 at most at 192 kHz), and grow at lower rates up to the 32.
    constexpr double framesTimesHertz = 16.0;
    constexpr double referenceRate = 48000.0;
    constexpr int longestSpan = 32;

    if (std::isnan (lfoRate) || ! (sampleRate > 0.0f))
        return 1;

    // A sweep that stands still takes the longest span.
    const double frames = std::min ((double) longestSpan, framesTimesHertz / std::abs ((double) lfoRate))
                        * referenceRate / (double) sampleRate;

    return frames >= (double) longestSpan ? longestSpan : std::max (1, (int) frames);
}

void notchesDSP::stepSpan() noexcept
{
    if (--spanFramesLeft == 0)
    {
        stages = spanEnd;
        return;
    }

    for (size_t s = 0; s < stages.size(); ++s)
    {
        stages[s].k1 += spanSteps[s].k1;
        stages[s].c1 += spanSteps[s].c1;
        stages[s].k2 += spanSteps[s].k2;
        stages[s].c2 += spanSteps[s].c2;
    }
}

void notchesDSP::compute (int count, float** inputs, float** outputs)
{
    const float bypassTarget = bypass;
    const float mixTarget = 0.01f * mix;
    const float feedbackTarget = 0.01f * feedback;
    const double phaseIncrement = (double) speed / (double) fs;
    const float gainTarget = engine::decibelsToGain (gainDb);
    const float qTarget = q;
    const int span = interpolationSpan (speed, fs);

    // A span planned for another rate would end away from the sweep: the next frame starts anew.
    if (phaseIncrement != spanIncrement)
        spanFramesLeft = 0;

    spanIncrement = phaseIncrement;

    const float* in[2] { inputs[0], inputs[1] };
    float* out[2] { outputs[0], outputs[1] };

    for (int i = 0; i < count; ++i)
    {
        const float qValue = smoothedQ.process (qTarget, pole);
        const bool sweepStarted = lfoStarted;

        if (lfoStarted)
            phase = engine::advancePhase (phase, phaseIncrement);
        else
            phase = 0.0;   // the first frame after a clear starts the sweep at its top
        lfoStarted = true;

        // While Q glides and on the first frame after a clear, every frame is computed in full.
        // Otherwise a new span starts once the last has ended; it ends before the sweep turns at
        // the end of its period (where the phase wraps), which a straight line between its ends
        // would cut off.
        const bool computedInFull = ! sweepStarted || ! smoothedQ.holds (qTarget);
        const int length = computedInFull || spanFramesLeft > 0 ? 1 : engine::framesBeforeWrap (phase, phaseIncrement, span);

        if (! computedInFull && spanFramesLeft > 0)
        {
            stepSpan();
        }
        else if (length == 1)
        {
            computeSections (sweepValue (phase), qValue, stages);
            spanFramesLeft = 0;
        }
        else
        {
            // A span of `length` frames, this one its first: its end is computed in full and the
            // stages move there in equal steps.
            const double endPhase = engine::wrapPhase (phase + (double) (length - 1) * phaseIncrement);
            computeSections (sweepValue (endPhase), qValue, spanEnd);

            const double share = 1.0 / (double) length;

            for (size_t s = 0; s < stages.size(); ++s)
            {
                spanSteps[s].k1 = (spanEnd[s].k1 - stages[s].k1) * share;
                spanSteps[s].c1 = (spanEnd[s].c1 - stages[s].c1) * share;
                spanSteps[s].k2 = (spanEnd[s].k2 - stages[s].k2) * share;
                spanSteps[s].c2 = (spanEnd[s].c2 - stages[s].c2) * share;
            }

            spanFramesLeft = length;
            stepSpan();
        }

        const float fb = smoothedFeedback.process (feedbackTarget, pole);
        bypassRamp = engine::rampTowards (bypassRamp, bypassTarget, kBypassStep);
        const float r = bypassRamp;
        const float m = smoothedMix.process (mixTarget, pole);
        const float g = smoothedGain.process (gainTarget, pole);

        const Frame x = engine::stereo::frame (in[0][i], in[1][i]);
        const Frame dry = x * (1.0f - r);

        Wide y = (double) fb * cascadeOutput + _mm_cvtps_pd (dry);
        for (size_t s = 0; s < (size_t) leftSectionCount; ++s)
            y = allPass[s].process (y, stages[s].k1, stages[s].c1, stages[s].k2, stages[s].c2);

        // The right channel's further sections; the left lane keeps its four.
        Wide right = y;
        for (size_t s = (size_t) leftSectionCount; s < (size_t) rightSectionCount; ++s)
            right = allPass[s].process (right, stages[s].k1, stages[s].c1, stages[s].k2, stages[s].c2);
        y = _mm_move_sd (right, y);
        cascadeOutput = y;

        const Frame wet = _mm_cvtpd_ps (highPass.highPass (y, highPassCoeffs));
        const Frame z = (dry * (1.0f - m) + wet * m) * g;
        const Frame lp = lowPass.process (z, lowPassCoeffs);
        const Frame result = r * x + (1.0f - r) * lp;

        out[0][i] = result[0];
        out[1][i] = result[1];
    }

    // The read-outs show the sweep where the block ended.
    if (count > 0)
    {
        alignas (16) std::array<float, laneCount> angles;
        computeAngles (sweepValue (phase), angles.data());
        std::copy_n (angles.begin(), phaseMeters.size(), phaseMeters.begin());
    }
}
