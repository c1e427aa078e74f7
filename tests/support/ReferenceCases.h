#pragma once

// Fixed renders of every engine at its card's defaults and at the ends of the card's ranges, and
// the null cases: each card at its defaults, its fastest modulation and its harshest settings,
// over a two-tone and over noise, at 44.1, 48 and 192 kHz. The reference tool stores them
// (tests/dsp/references) and the reference test renders them again, so that work on an engine's
// speed can show that its sound stayed the same; the null-table tool renders the null cases for
// ten seconds each (tests/tools/NullTable.cpp).

#include "source/dsp/engines/Canyon.h"
#include "source/dsp/engines/Flange.h"
#include "source/dsp/engines/MapUI.h"
#include "source/dsp/engines/Notches.h"
#include "source/dsp/engines/Shifter.h"
#include "source/dsp/engines/Singularity.h"
#include "source/dsp/engines/limiter.h"
#include "source/parameters/TempoDivisions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace reference
{
constexpr int rate = 48000;
constexpr int blockSize = 512;
constexpr size_t frames = 4096;

using Settings = std::vector<std::pair<const char*, float>>;

// What a case plays into its engine.
enum class Input
{
    mixture,   // noise, a 220 Hz sine and a loud burst halfway through the stored frames
    twoTone,   // 250 Hz and 4 kHz
    noise      // white
};

struct Case
{
    std::string name;                           // also the file name, with ".f32"
    std::function<std::unique_ptr<dspFaust>()> makeEngine;
    Settings settings;                          // by path or label, after init
    float inputGain = 1.0f;
    size_t settleFrames = 0;                    // rendered before the stored frames, then dropped
    int sampleRate = rate;
    Input input = Input::mixture;
    size_t storedFrames = frames;
};

// Test reports name a case instead of dumping its bytes.
inline void PrintTo (const Case& c, std::ostream* os) { *os << c.name; }

// The controls that every card's module sets on each preparation.
inline const Settings singularityExtras { { "MetaFlange", 1.0f }, { "MondoMod", 1.0f }, { "MicroPitch", 1.0f } };
inline const Settings flangeExtras { { "Min Delay", 8.6f }, { "Max Delay", 13.5f }, { "SinLFO", 46.3f },
                                     { "RandomLFO", 75.7f }, { "SmoothClicks", 0.1f },
                                     { "Rate0", 0.7f }, { "Rate1", 0.6f }, { "Rate2", 0.8f }, { "Rate3", 0.6f },
                                     { "Rate4", 1.3f }, { "Rate5", 0.8f }, { "Rate6", 0.7f }, { "Rate7", 0.7f } };

inline Settings joined (Settings a, const Settings& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

template <typename Engine>
std::function<std::unique_ptr<dspFaust>()> maker()
{
    return [] { return std::make_unique<Engine>(); };
}

// The Notches controls by path, as the parameter mapping reaches them.
constexpr const char* notchesSpeed = "/NimbraNotches/Controls/Speed";
constexpr const char* notchesFeedback = "/NimbraNotches/Controls/Feedback";
constexpr const char* notchesQ = "/NimbraNotches/Controls/Q";
constexpr const char* notchesGain = "/NimbraNotches/Controls/LeftGain";
constexpr const char* notchesMix = "/NimbraNotches/Controls/Mix";

// Canyon's size wheel at 100 % and flow knob at 50 % as the mapping converts them.
inline float canyonDecayAtFullSize() { return 100.0f * 0.01f * 0.39999998f + 0.5f; }
inline float canyonMinDelayAtHalfFlow() { return 0.1f + 33.9f * std::exp (std::log (0.5f) / 0.45f); }

// Each card's defaults in engine units, with the controls its module sets on preparation.
inline Settings notchesDefaults()
{
    return { { notchesSpeed, 0.03f }, { notchesFeedback, 17.0f }, { notchesQ, 0.5f }, { notchesGain, 0.0f }, { notchesMix, 50.0f } };
}

inline Settings singularityDefaults()
{
    return joined (singularityExtras, { { "PulseSpeed", 0.004f }, { "Depth", 100.0f }, { "Singularity", 100.0f }, { "Detune", 0.0f }, { "Mix", 0.0f }, { "Wet", 0.0f } });
}

inline Settings flangeDefaults()
{
    return joined (flangeExtras, { { "GangRate", 1.0f }, { "GangDepth", 20.0f }, { "Decay", 0.5f }, { "OutputLevel", -3.0f }, { "Mix", 60.0f } });
}

inline Settings canyonDefaults()
{
    return { { "DecayOn", canyonDecayAtFullSize() }, { "DecayOff", canyonDecayAtFullSize() + 0.05f }, { "PreDelay", 30.0f },
             { "Min Delay", canyonMinDelayAtHalfFlow() }, { "OutputLevel", 0.0f }, { "Mix", 40.0f }, { "Toggle", 1.0f } };
}

inline Settings shifterDefaults()
{
    return { { "Mix", 100.0f }, { "LShift", 9.0f }, { "RShift", -9.0f }, { "Haas", 100.0f }, { "LDelay", 10.8f }, { "RDelay", 9.0f }, { "XTalkHaas", 0.0f }, { "XTalkShift", 0.0f } };
}

// Frames rendered before the stored ones in the settled cases: two seconds, after which every
// smoother has come to rest, as it does while a card plays with its controls left alone.
constexpr size_t settleFrames = 2 * rate;

// Each card at its defaults and with every control at the low and the high end of the card's
// range (switches off and on), in engine units as the parameter mapping delivers them.
inline std::vector<Case> legacyCases()
{
    const char* speed = notchesSpeed;
    const char* feedback = notchesFeedback;
    const char* q = notchesQ;
    const char* gain = notchesGain;
    const char* mix = notchesMix;
    const float decayAtFullSize = canyonDecayAtFullSize();

    std::vector<Case> list {
        { "notches-defaults", maker<notchesDSP>(), notchesDefaults() },
        { "notches-lowest", maker<notchesDSP>(), { { speed, 0.001f }, { feedback, -99.0f }, { q, 0.5f }, { gain, -24.0f }, { mix, 0.0f } } },
        { "notches-highest", maker<notchesDSP>(), { { notchesSpeed, 0.5f }, { feedback, 99.0f }, { q, 2.0f }, { gain, 24.0f }, { mix, 100.0f } } },

        { "singularity-defaults", maker<singularityDSP>(), singularityDefaults() },
        { "singularity-lowest", maker<singularityDSP>(), joined (singularityExtras, { { "PulseSpeed", 0.0f }, { "Depth", 0.0f }, { "Singularity", 0.0f }, { "Detune", 0.0f }, { "Mix", -24.0f }, { "Wet", 0.0f } }) },
        { "singularity-highest", maker<singularityDSP>(), joined (singularityExtras, { { "PulseSpeed", 0.1f }, { "Depth", 100.0f }, { "Singularity", 100.0f }, { "Detune", 50.0f }, { "Mix", 6.0f }, { "Wet", 1.0f } }) },

        { "vevarovezaz-defaults", maker<flangeDSP>(), flangeDefaults() },
        { "vevarovezaz-lowest", maker<flangeDSP>(), joined (flangeExtras, { { "GangRate", 0.01f }, { "GangDepth", 0.0f }, { "Decay", 0.1f }, { "OutputLevel", -70.0f }, { "Mix", 0.0f } }) },
        { "vevarovezaz-highest", maker<flangeDSP>(), joined (flangeExtras, { { "GangRate", 10.0f }, { "GangDepth", 100.0f }, { "Decay", 1.0f }, { "OutputLevel", 12.0f }, { "Mix", 100.0f } }) },

        { "canyon-defaults", maker<canyonDSP>(), canyonDefaults() },
        { "canyon-lowest", maker<canyonDSP>(), { { "DecayOn", 0.5f }, { "DecayOff", 0.55f }, { "PreDelay", 0.0f }, { "Min Delay", 0.1f }, { "OutputLevel", -70.0f }, { "Mix", 0.0f }, { "Toggle", 0.0f } } },
        { "canyon-highest", maker<canyonDSP>(), { { "DecayOn", decayAtFullSize }, { "DecayOff", decayAtFullSize + 0.05f }, { "PreDelay", 500.0f }, { "Min Delay", 34.0f }, { "OutputLevel", 12.0f }, { "Mix", 100.0f }, { "Toggle", 1.0f } } },

        { "zozadozirodorod-defaults", maker<shifterDSP>(), shifterDefaults() },
        { "zozadozirodorod-lowest", maker<shifterDSP>(), { { "Mix", 0.0f }, { "LShift", 0.0f }, { "RShift", 0.0f }, { "Haas", 0.0f }, { "LDelay", 0.5f }, { "RDelay", 0.5f }, { "XTalkHaas", 0.0f }, { "XTalkShift", 0.0f } } },
        { "zozadozirodorod-highest", maker<shifterDSP>(), { { "Mix", 100.0f }, { "LShift", 50.0f }, { "RShift", -50.0f }, { "Haas", 100.0f }, { "LDelay", 100.0f }, { "RDelay", 100.0f }, { "XTalkHaas", 100.0f }, { "XTalkShift", 100.0f } } },

        // The limiter has no controls: one render under its ceiling, one far over it. Its two
        // channels are two engines, as in the limiter module.
        { "limiter-quiet", maker<limiterDSP>(), {}, 0.5f },
        { "limiter-hot", maker<limiterDSP>(), {}, 4.0f },
    };

    // The card defaults again, settled: "<name>-settled".
    for (const char* name : { "singularity-defaults", "vevarovezaz-defaults", "canyon-defaults", "zozadozirodorod-defaults" })
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == name)
            {
                Case c = list[i];
                c.name += "-settled";
                c.settleFrames = settleFrames;
                list.push_back (c);
                break;
            }

    return list;
}

//==============================================================================
// The null cases: what a listener would hear of a change to an engine.

constexpr std::array<int, 3> nullRates { 44100, 48000, 192000 };

// The committed renders of the null cases: a short stretch once the controls have mostly glided
// to their settings (a twentieth of a second), so that the renders stay small.
constexpr size_t nullStoredFrames = 2048;
inline size_t nullSettleFrames (int sampleRate) { return (size_t) sampleRate / 20; }

// The full null table renders ten seconds of each case from the start.
constexpr int fullTableSeconds = 10;

inline Case atFullLength (Case c)
{
    c.settleFrames = 0;
    c.storedFrames = (size_t) (fullTableSeconds * c.sampleRate);
    return c;
}

// The fastest sweep that the wheel's sync mode gives: the shortest division at the tempo a
// host without a tempo gets, as the parameter mapping computes it at this rate.
inline float fastestSyncedRate (int sampleRate)
{
    const float shortest = *std::min_element (tempoDivisionBeats.begin(), tempoDivisionBeats.end());
    return mapping::tempoSyncedRate (shortest, (double) sampleRate, mapping::defaultTempo);
}

// Each card at its defaults, at the fastest modulation it allows (the wheel's top, and its
// fastest tempo-synced division where the wheel syncs) and at its harshest settings (highest Q,
// feedback or decay, everything wet), in engine units as the parameter mapping delivers them;
// the limiter far over its ceiling. Every one over a two-tone and over noise, at each rate.
inline std::vector<Case> nullCases()
{
    struct Setting
    {
        const char* name;
        std::function<std::unique_ptr<dspFaust>()> makeEngine;
        Settings settings;
        float inputGain = 1.0f;
    };

    std::vector<Case> list;

    for (const int sampleRate : nullRates)
    {
        const float synced = fastestSyncedRate (sampleRate);
        const Settings notches = notchesDefaults();
        const Settings notchesHarshest { { notchesQ, 2.0f }, { notchesFeedback, 99.0f }, { notchesMix, 100.0f } };
        const Settings singularity = singularityDefaults();
        const Settings flange = flangeDefaults();
        const Settings canyon = canyonDefaults();
        const Settings shifter = shifterDefaults();

        const std::vector<Setting> settings {
            { "notches-defaults", maker<notchesDSP>(), notches },
            { "notches-fastest", maker<notchesDSP>(), joined (notches, { { notchesSpeed, 0.5f } }) },
            { "notches-synced", maker<notchesDSP>(), joined (notches, { { notchesSpeed, synced } }) },
            { "notches-harshest", maker<notchesDSP>(), joined (notches, notchesHarshest) },
            { "notches-harshest-synced", maker<notchesDSP>(), joined (joined (notches, notchesHarshest), { { notchesSpeed, synced } }) },

            { "singularity-defaults", maker<singularityDSP>(), singularity },
            { "singularity-fastest", maker<singularityDSP>(), joined (singularity, { { "PulseSpeed", 0.1f } }) },
            { "singularity-harshest", maker<singularityDSP>(), joined (singularity, { { "Detune", 50.0f }, { "Mix", 6.0f }, { "Wet", 1.0f } }) },

            { "vevarovezaz-defaults", maker<flangeDSP>(), flange },
            { "vevarovezaz-fastest", maker<flangeDSP>(), joined (flange, { { "GangRate", 10.0f } }) },
            { "vevarovezaz-synced", maker<flangeDSP>(), joined (flange, { { "GangRate", synced } }) },
            { "vevarovezaz-harshest", maker<flangeDSP>(), joined (flange, { { "GangDepth", 100.0f }, { "Decay", 1.0f }, { "Mix", 100.0f } }) },

            { "canyon-defaults", maker<canyonDSP>(), canyon },
            { "canyon-harshest", maker<canyonDSP>(), joined (canyon, { { "PreDelay", 500.0f }, { "Min Delay", 34.0f }, { "Mix", 100.0f } }) },

            { "zozadozirodorod-defaults", maker<shifterDSP>(), shifter },
            { "zozadozirodorod-harshest", maker<shifterDSP>(), joined (shifter, { { "LShift", 50.0f }, { "RShift", -50.0f }, { "LDelay", 100.0f }, { "RDelay", 100.0f }, { "XTalkHaas", 100.0f }, { "XTalkShift", 100.0f } }) },

            { "limiter-hot", maker<limiterDSP>(), {}, 4.0f },
        };

        for (const auto& s : settings)
            for (const auto& [inputName, signal] : { std::pair { "twotone", Input::twoTone }, std::pair { "noise", Input::noise } })
            {
                Case c { s.name + std::string ("-") + inputName + "-" + std::to_string (sampleRate), s.makeEngine, s.settings, s.inputGain };
                c.sampleRate = sampleRate;
                c.input = signal;
                c.settleFrames = nullSettleFrames (sampleRate);
                c.storedFrames = nullStoredFrames;
                list.push_back (std::move (c));
            }
    }

    return list;
}

// Every case whose render is stored in tests/dsp/references.
inline std::vector<Case> cases()
{
    auto list = legacyCases();
    const auto null = nullCases();
    list.insert (list.end(), null.begin(), null.end());
    return list;
}

// A fixed input that needs no library's random generator: a 32-bit LCG per channel, uniform in
// -0.5..0.5. The mixture puts a 220 Hz sine on top and a loud burst in the middle of the stored
// frames, so that limiters, envelopes and feedback paths all move; the two-tone is 250 Hz and
// 4 kHz at 0.4 each, in sine phase on the left and cosine phase on the right.
inline std::pair<std::vector<float>, std::vector<float>> input (const Case& c)
{
    const size_t length = c.settleFrames + c.storedFrames;
    std::vector<float> left (length), right (length);
    uint32_t l = 12345u, r = 67890u;
    const double twoPi = 2.0 * 3.141592653589793;
    const size_t burstStart = c.settleFrames + c.storedFrames / 2;

    for (size_t i = 0; i < length; ++i)
    {
        const double t = (double) i / c.sampleRate;

        if (c.input == Input::twoTone)
        {
            left[i] = c.inputGain * (float) (0.4 * std::sin (twoPi * 250.0 * t) + 0.4 * std::sin (twoPi * 4000.0 * t));
            right[i] = c.inputGain * (float) (0.4 * std::cos (twoPi * 250.0 * t) + 0.4 * std::cos (twoPi * 4000.0 * t));
            continue;
        }

        l = l * 1664525u + 1013904223u;
        r = r * 1664525u + 1013904223u;
        const float noiseLeft = (float) (l >> 8) / 16777216.0f - 0.5f;
        const float noiseRight = (float) (r >> 8) / 16777216.0f - 0.5f;

        if (c.input == Input::noise)
        {
            left[i] = c.inputGain * noiseLeft;
            right[i] = c.inputGain * noiseRight;
            continue;
        }

        const float tone = 0.3f * (float) std::sin (twoPi * 220.0 * t);
        const float burst = (i >= burstStart && i < burstStart + 256) ? 2.0f : 1.0f;
        left[i] = c.inputGain * burst * (noiseLeft + tone);
        right[i] = c.inputGain * burst * (noiseRight - tone);
    }

    return { left, right };
}

// The case rendered in blocks of 512: interleaved left, right, of the frames after the settling.
inline std::vector<float> render (const Case& c)
{
    auto [left, right] = input (c);
    const size_t length = left.size();
    std::vector<float> outLeft (length), outRight (length);

    std::vector<std::unique_ptr<dspFaust>> engines;
    engines.push_back (c.makeEngine());

    // A mono engine (the limiter) runs once per channel, as the limiter module does.
    if (engines[0]->getNumInputs() == 1)
        engines.push_back (c.makeEngine());

    for (auto& engine : engines)
    {
        MapUI registry;
        engine->buildUserInterface (&registry);
        engine->init (c.sampleRate);

        for (const auto& [name, value] : c.settings)
            registry.setParamValue (name, value);
    }

    for (size_t start = 0; start < length; start += blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, length - start);

        if (engines.size() == 1)
        {
            float* in[] { left.data() + start, right.data() + start };
            float* out[] { outLeft.data() + start, outRight.data() + start };
            engines[0]->compute (n, in, out);
        }
        else
        {
            float* inL[] { left.data() + start };
            float* inR[] { right.data() + start };
            float* outL[] { outLeft.data() + start };
            float* outR[] { outRight.data() + start };
            engines[0]->compute (n, inL, outL);
            engines[1]->compute (n, inR, outR);
        }
    }

    std::vector<float> interleaved (2 * c.storedFrames);
    for (size_t i = 0; i < c.storedFrames; ++i)
    {
        interleaved[2 * i] = outLeft[c.settleFrames + i];
        interleaved[2 * i + 1] = outRight[c.settleFrames + i];
    }

    return interleaved;
}

// Files hold the interleaved floats as they are in memory (little-endian on every platform
// that builds the plug-in).
inline bool write (const std::string& path, const std::vector<float>& samples)
{
    std::ofstream file (path, std::ios::binary);
    file.write (reinterpret_cast<const char*> (samples.data()), (std::streamsize) (samples.size() * sizeof (float)));
    return (bool) file;
}

inline std::vector<float> read (const std::string& path)
{
    std::ifstream file (path, std::ios::binary | std::ios::ate);
    if (! file)
        return {};

    const auto bytes = (size_t) file.tellg();
    std::vector<float> samples (bytes / sizeof (float));
    file.seekg (0);
    file.read (reinterpret_cast<char*> (samples.data()), (std::streamsize) (samples.size() * sizeof (float)));
    return samples;
}
} // namespace reference
