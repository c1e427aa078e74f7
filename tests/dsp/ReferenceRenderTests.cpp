#include <gtest/gtest.h>

#include "tests/support/ReferenceCases.h"

#include <algorithm>
#include <cmath>

// Every engine still sounds as the stored renders say, at its card's defaults and at the ends of
// its ranges, to within float rounding (−80 dB of full scale).

class ReferenceRender : public ::testing::TestWithParam<reference::Case>
{
};

TEST_P (ReferenceRender, MatchesTheStoredRenderWithinRounding)
{
    const auto& c = GetParam();
    const auto stored = reference::read (std::string (NIMBRA_REFERENCE_DIR) + "/" + c.name + ".f32");
    ASSERT_EQ (stored.size(), 2 * reference::frames) << "missing or short reference for " << c.name;

    const auto rendered = reference::render (c);

    float largest = 0.0f;
    size_t where = 0;

    for (size_t i = 0; i < rendered.size(); ++i)
    {
        const float difference = std::abs (rendered[i] - stored[i]);

        if (! (difference <= largest))
        {
            largest = difference;
            where = i;
        }
    }

    EXPECT_LT (largest, reference::tolerance) << c.name << ": frame " << where / 2 << ", channel " << where % 2
                                               << " is " << rendered[where] << " instead of " << stored[where];
}

INSTANTIATE_TEST_SUITE_P (EveryCardAndTheLimiter, ReferenceRender, ::testing::ValuesIn (reference::cases()),
                          [] (const auto& info)
                          {
                              std::string name = info.param.name;
                              std::replace (name.begin(), name.end(), '-', '_');
                              return name;
                          });

TEST (ReferenceCases, EverySettingReachesAControlOfItsEngine)
{
    for (const auto& c : reference::cases())
    {
        auto engine = c.makeEngine();
        MapUI registry;
        engine->buildUserInterface (&registry);

        for (const auto& [name, value] : c.settings)
            EXPECT_NE (registry.getZone (name), nullptr) << c.name << ": " << name;
    }
}
