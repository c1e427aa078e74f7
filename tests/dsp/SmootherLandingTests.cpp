#include <gtest/gtest.h>

#include "tests/support/EngineRender.h"
#include "tests/support/ReferenceCases.h"

#include <memory>
#include <ostream>
#include <string>

// Every engine's smoothed controls come to rest exactly on their targets, at every rate. Two
// engines hear silence while one control comes to the same value, in one from far below and in
// the other from far above; silence leaves nothing in their lines and filters, so once the
// control has settled only where its smoother rests could tell them apart. Then both play the
// same noise and must give the same bits. A smoother that stalls short of its target (as the
// plain float recursion does, by more the higher the rate) stalls on either side of it.

namespace
{
struct LandingCase
{
    const char* name;
    std::function<std::unique_ptr<dspFaust>()> makeEngine;
    reference::Settings fixed;   // the card's own fixed controls and any this case needs
    const char* control;
    float below, above, target;
};

StereoSignal settleThenPlay (const LandingCase& c, int rate, float start)
{
    auto engine = c.makeEngine();
    engine->init (rate);
    MapUI registry;
    engine->buildUserInterface (&registry);

    for (const auto& [name, value] : c.fixed)
        registry.setParamValue (name, value);

    registry.setParamValue (c.control, start);
    renderStereo (*engine, StereoSignal { silence ((size_t) rate / 2), silence ((size_t) rate / 2) });

    // Three seconds: over a hundred time constants of the smoothers (and of a 30 ms Attack).
    registry.setParamValue (c.control, c.target);
    renderStereo (*engine, StereoSignal { silence (3 * (size_t) rate), silence (3 * (size_t) rate) });

    return renderStereo (*engine, StereoSignal { whiteNoise (4096, 21, 0.5f), whiteNoise (4096, 22, 0.5f) });
}

void PrintTo (const LandingCase& c, std::ostream* os) { *os << c.name; }

class SmoothedControls : public ::testing::TestWithParam<LandingCase>
{
};
} // namespace

TEST_P (SmoothedControls, SettleExactlyOnTheirTargetsFromEitherSideAtEveryRate)
{
    const auto& c = GetParam();

    for (int rate : { 44100, 48000, 192000 })
    {
        SCOPED_TRACE (testing::Message() << c.control << " at " << rate << " Hz");
        const auto fromBelow = settleThenPlay (c, rate, c.below);
        const auto fromAbove = settleThenPlay (c, rate, c.above);

        EXPECT_EQ (fromBelow.left, fromAbove.left);
        EXPECT_EQ (fromBelow.right, fromAbove.right);
    }
}

INSTANTIATE_TEST_SUITE_P (EveryEngine, SmoothedControls, ::testing::Values (
    LandingCase { "NotchesMix", reference::maker<notchesDSP>(), {}, "Mix", 0.0f, 100.0f, 37.0f },
    LandingCase { "CanyonMix", reference::maker<canyonDSP>(), {}, "Mix", 0.0f, 100.0f, 37.0f },
    LandingCase { "CanyonDecayOn", reference::maker<canyonDSP>(), {}, "DecayOn", 0.0f, 1.0f, 0.7f },
    LandingCase { "VevarOvezazMix", reference::maker<flangeDSP>(), reference::flangeExtras, "Mix", 0.0f, 100.0f, 37.0f },
    LandingCase { "VevarOvezazGangDepth", reference::maker<flangeDSP>(), reference::flangeExtras, "GangDepth", 0.0f, 100.0f, 37.0f },
    LandingCase { "SingularityMix", reference::maker<singularityDSP>(), reference::singularityExtras, "Mix", -24.0f, 0.0f, -7.0f },
    LandingCase { "SingularityDepth", reference::maker<singularityDSP>(), reference::singularityExtras, "Depth", 0.0f, 100.0f, 37.0f },
    LandingCase { "ZozadOziroDorodMix", reference::maker<shifterDSP>(), {}, "Mix", 0.0f, 100.0f, 37.0f },
    LandingCase { "ZozadOziroDorodHaas", reference::maker<shifterDSP>(), {}, "Haas", 0.0f, 100.0f, 37.0f }),
    [] (const auto& info) { return std::string (info.param.name); });
