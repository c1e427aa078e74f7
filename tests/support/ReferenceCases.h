#pragma once

// Fixed renders of every engine at its card's defaults and at the ends of the card's ranges.
// The reference tool stores them (tests/dsp/references) and the reference test renders them
// again, so that work on an engine's speed can show that its sound stayed the same.

#include "source/dsp/Canyon.h"
#include "source/dsp/Flange.h"
#include "source/dsp/MapUI.h"
#include "source/dsp/Notches.h"
#include "source/dsp/Shifter.h"
#include "source/dsp/Singularity.h"
#include "source/dsp/limiter.h"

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

// The largest difference from the stored render that still counts as the same sound: −80 dB.
constexpr float tolerance = 1.0e-4f;

using Settings = std::vector<std::pair<const char*, float>>;

struct Case
{
    std::string name;                           // also the file name, with ".f32"
    std::function<std::unique_ptr<dspFaust>()> makeEngine;
    Settings settings;                          // by path or label, after init
    float inputGain = 1.0f;
    size_t settleFrames = 0;                    // rendered before the stored frames, then dropped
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

// Frames rendered before the stored ones in the settled cases: two seconds, after which every
// smoother has come to rest, as it does while a card plays with its controls left alone.
constexpr size_t settleFrames = 2 * rate;

// Each card at its defaults and with every control at the low and the high end of the card's
// range (switches off and on), in engine units as the parameter mapping delivers them.
inline std::vector<Case> cases()
{
    const char* speed = "/NimbraNotches/Controls/Speed";
    const char* feedback = "/NimbraNotches/Controls/Feedback";
    const char* q = "/NimbraNotches/Controls/Q";
    const char* gain = "/NimbraNotches/Controls/LeftGain";
    const char* mix = "/NimbraNotches/Controls/Mix";

    // Canyon's size wheel and flow knob as the mapping converts them.
    const float decayAtFullSize = 100.0f * 0.01f * 0.39999998f + 0.5f;
    const float minDelayAtHalfFlow = 0.1f + 33.9f * std::exp (std::log (0.5f) / 0.45f);

    std::vector<Case> list {
        { "notches-defaults", maker<notchesDSP>(), { { speed, 0.03f }, { feedback, 17.0f }, { q, 0.5f }, { gain, 0.0f }, { mix, 50.0f } } },
        { "notches-lowest", maker<notchesDSP>(), { { speed, 0.001f }, { feedback, -99.0f }, { q, 0.5f }, { gain, -24.0f }, { mix, 0.0f } } },
        { "notches-highest", maker<notchesDSP>(), { { speed, 0.5f }, { feedback, 99.0f }, { q, 2.0f }, { gain, 24.0f }, { mix, 100.0f } } },

        { "singularity-defaults", maker<singularityDSP>(), joined (singularityExtras, { { "PulseSpeed", 0.004f }, { "Depth", 100.0f }, { "Singularity", 100.0f }, { "Detune", 0.0f }, { "Mix", 0.0f }, { "Wet", 0.0f } }) },
        { "singularity-lowest", maker<singularityDSP>(), joined (singularityExtras, { { "PulseSpeed", 0.0f }, { "Depth", 0.0f }, { "Singularity", 0.0f }, { "Detune", 0.0f }, { "Mix", -24.0f }, { "Wet", 0.0f } }) },
        { "singularity-highest", maker<singularityDSP>(), joined (singularityExtras, { { "PulseSpeed", 0.1f }, { "Depth", 100.0f }, { "Singularity", 100.0f }, { "Detune", 50.0f }, { "Mix", 6.0f }, { "Wet", 1.0f } }) },

        { "vevarovezaz-defaults", maker<flangeDSP>(), joined (flangeExtras, { { "GangRate", 1.0f }, { "GangDepth", 20.0f }, { "Decay", 0.5f }, { "OutputLevel", -3.0f }, { "Mix", 60.0f } }) },
        { "vevarovezaz-lowest", maker<flangeDSP>(), joined (flangeExtras, { { "GangRate", 0.01f }, { "GangDepth", 0.0f }, { "Decay", 0.1f }, { "OutputLevel", -70.0f }, { "Mix", 0.0f } }) },
        { "vevarovezaz-highest", maker<flangeDSP>(), joined (flangeExtras, { { "GangRate", 10.0f }, { "GangDepth", 100.0f }, { "Decay", 1.0f }, { "OutputLevel", 12.0f }, { "Mix", 100.0f } }) },

        { "canyon-defaults", maker<canyonDSP>(), { { "DecayOn", decayAtFullSize }, { "DecayOff", decayAtFullSize + 0.05f }, { "PreDelay", 30.0f }, { "Min Delay", minDelayAtHalfFlow }, { "OutputLevel", 0.0f }, { "Mix", 40.0f }, { "Toggle", 1.0f } } },
        { "canyon-lowest", maker<canyonDSP>(), { { "DecayOn", 0.5f }, { "DecayOff", 0.55f }, { "PreDelay", 0.0f }, { "Min Delay", 0.1f }, { "OutputLevel", -70.0f }, { "Mix", 0.0f }, { "Toggle", 0.0f } } },
        { "canyon-highest", maker<canyonDSP>(), { { "DecayOn", decayAtFullSize }, { "DecayOff", decayAtFullSize + 0.05f }, { "PreDelay", 500.0f }, { "Min Delay", 34.0f }, { "OutputLevel", 12.0f }, { "Mix", 100.0f }, { "Toggle", 1.0f } } },

        { "zozadozirodorod-defaults", maker<shifterDSP>(), { { "Mix", 100.0f }, { "LShift", 9.0f }, { "RShift", -9.0f }, { "Haas", 100.0f }, { "LDelay", 10.8f }, { "RDelay", 9.0f }, { "XTalkHaas", 0.0f }, { "XTalkShift", 0.0f } } },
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

// A fixed input that needs no library's random generator: a 32-bit LCG per channel, uniform in
// -0.5..0.5, with a 220 Hz sine on top and a loud burst in the middle of the stored frames, so
// that limiters, envelopes and feedback paths all move.
inline std::pair<std::vector<float>, std::vector<float>> input (float gain, size_t settle = 0)
{
    const size_t length = settle + frames;
    std::vector<float> left (length), right (length);
    uint32_t l = 12345u, r = 67890u;

    for (size_t i = 0; i < length; ++i)
    {
        l = l * 1664525u + 1013904223u;
        r = r * 1664525u + 1013904223u;
        const float tone = 0.3f * (float) std::sin (2.0 * 3.141592653589793 * 220.0 * (double) i / rate);
        const float burst = (i >= settle + frames / 2 && i < settle + frames / 2 + 256) ? 2.0f : 1.0f;
        left[i] = gain * burst * ((float) (l >> 8) / 16777216.0f - 0.5f + tone);
        right[i] = gain * burst * ((float) (r >> 8) / 16777216.0f - 0.5f - tone);
    }

    return { left, right };
}

// The case rendered in blocks of 512: interleaved left, right, of the frames after the settling.
inline std::vector<float> render (const Case& c)
{
    auto [left, right] = input (c.inputGain, c.settleFrames);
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
        engine->init (rate);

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

    std::vector<float> interleaved (2 * frames);
    for (size_t i = 0; i < frames; ++i)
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
