/*
 * Checks each engine's fresh render against its stored reference render, and checks the measuring
 * code those checks rest on. For every case in reference::cases, the parameterised test reads the
 * stored float file and the case's FMA figure, renders the case, and measures the difference in dB
 * against the stored render's level. keepsTheSound then judges whether that difference stays under
 * the bar. The plain tests check that case names are unique and cover each card, setting, input
 * and rate, and that every setting names a declared control. The rest check the dB formula, the
 * measure, the bar and the figure-file round trip at their edges.
 */
#include <gtest/gtest.h>

#include "tests/support/NullMeasure.h"
#include "tests/support/ReferenceCases.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

// Every engine still sounds as the stored renders say, at its card's defaults, at its fastest
// modulation, at its harshest settings and at the ends of its ranges: its difference from each
// render is no larger than what an FMA build of the code that wrote them gives on that case, or
// below -80 dB of the render's level.

namespace
{
const null_test::FigureTable& fmaFigures()
{
    // A function-local static, so the figure file is read once on first use and then shared by
    // every parameterised case.
    static const auto table = null_test::readFigures (std::string (NIMBRA_REFERENCE_DIR) + "/fma-null.txt");
    return table;
}

std::string testName (std::string caseName)
{
    // Test parameter names may hold only letters, digits and underscores, so
    // "notches-defaults-noise-48000" becomes "notches_defaults_noise_48000".
    std::replace (caseName.begin(), caseName.end(), '-', '_');
    return caseName;
}
} // namespace

class ReferenceRender : public ::testing::TestWithParam<reference::Case>
{
};

TEST_P (ReferenceRender, DiffersFromTheStoredRenderNoMoreThanAnFmaBuildDoes)
{
    const auto& c = GetParam();
    const auto stored = reference::read (std::string (NIMBRA_REFERENCE_DIR) + "/" + c.name + ".f32");
    // Two samples are expected per stored frame; a missing or short file stops this case here
    // instead of measuring against a truncated reference.
    ASSERT_EQ (stored.size(), 2 * c.storedFrames) << "missing or short reference for " << c.name;

    const auto fma = fmaFigures().find (c.name);
    // A case with no FMA figure has no bar, so it fails here rather than passing by default.
    ASSERT_NE (fma, fmaFigures().end()) << "no FMA figure for " << c.name;

    const auto measured = null_test::measure (stored, reference::render (c));

    // The bar is the FMA figure or -80 dB, whichever is larger: an FMA figure of -120 dB gives a
    // bar of -80 dB.
    EXPECT_TRUE (null_test::keepsTheSound (measured, fma->second.rmsDb))
        << c.name << ": the difference is " << null_test::formatDb (measured.rmsDb) << " dB RMS (peak "
        << null_test::formatDb (measured.peakDb) << " dB), the bar " << null_test::formatDb (null_test::barFor (fma->second.rmsDb))
        << " dB";
}

INSTANTIATE_TEST_SUITE_P (EveryCardAndTheLimiter, ReferenceRender, ::testing::ValuesIn (reference::cases()),
                          [] (const auto& info) { return testName (info.param.name); });

TEST (ReferenceCases, EverySettingReachesAControlOfItsEngine)
{
    for (const auto& c : reference::cases())
    {
        auto engine = c.makeEngine();
        MapUI registry;
        engine->buildUserInterface (&registry);

        // A setting whose name resolved to nothing would leave that control at its default, and
        // the render would not test what the case says.
        for (const auto& [name, value] : c.settings)
            EXPECT_NE (registry.getZone (name), nullptr) << c.name << ": " << name;
    }
}

TEST (ReferenceCases, NullCasesCoverEveryCardInputAndRateUnderDistinctNames)
{
    std::set<std::string> names, prefixes;

    for (const auto& c : reference::cases())
    {
        // insert returns false for a name already in the set, which flags duplicate case names.
        EXPECT_TRUE (names.insert (c.name).second) << "two cases named " << c.name;
        prefixes.insert (c.name.substr (0, c.name.find ('-')));
    }

    // Five cards, two settings, two inputs and three rates give sixty names, each of which must
    // appear exactly once.
    for (const char* card : { "notches", "singularity", "vevarovezaz", "canyon", "zozadozirodorod" })
        for (const char* setting : { "defaults", "harshest" })
            for (const char* input : { "twotone", "noise" })
                for (const char* rate : { "44100", "48000", "192000" })
                {
                    const std::string name = std::string (card) + "-" + setting + "-" + input + "-" + rate;
                    EXPECT_EQ (names.count (name), 1u) << name;
                }

    // The cards whose wheel sweeps, at the wheel's top and at its fastest tempo division.
    for (const char* card : { "notches-fastest", "notches-synced", "singularity-fastest", "vevarovezaz-fastest", "vevarovezaz-synced" })
        EXPECT_EQ (names.count (std::string (card) + "-noise-192000"), 1u) << card;
}

TEST (ReferenceCases, TheFastestTempoDivisionAt120BeatsPerMinuteIsTwelveHertz)
{
    // Checked at each null rate, so the synced speed comes out the same whatever the sample rate.
    for (const int rate : reference::nullRates)
        EXPECT_NEAR (reference::fastestSyncedRate (rate), 12.0f, 1.0e-5f) << rate;
}

//==============================================================================
// The measurement itself.

TEST (NullMeasure, DecibelsRelativeToTheOutputFollowTheirFormulaAndEdges)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();

    struct Row
    {
        double level, outputRms, expected;
    };

    // Zero over anything gives -inf. A nonzero level over silence, or a NaN on either side, gives
    // +inf, the worst figure. For example, 1e-4 over 0.5 gives -20·log10(5000), about -74 dB.
    for (const auto& row : { Row { 1.0, 1.0, 0.0 },
                             Row { 0.1, 1.0, -20.0 },
                             Row { 1.0e-4, 0.5, -20.0 * std::log10 (5000.0) },
                             Row { 2.0, 1.0, 20.0 * std::log10 (2.0) },
                             Row { 0.0, 1.0, -inf },     // no difference at all
                             Row { 0.0, 0.0, -inf },     // silence rendered as silence
                             Row { 1.0e-9, 0.0, inf },   // anything out of silence
                             Row { nan, 1.0, inf },
                             Row { 1.0, nan, inf } })
    {
        const double db = null_test::decibelsRelativeTo (row.level, row.outputRms);

        // EXPECT_NEAR on infinities would subtract inf from inf, which is NaN and fails, so the
        // infinite rows are compared exactly.
        if (std::isinf (row.expected))
            EXPECT_EQ (db, row.expected) << row.level << " over " << row.outputRms;
        else
            EXPECT_NEAR (db, row.expected, 1.0e-9) << row.level << " over " << row.outputRms;
    }
}

TEST (NullMeasure, MeasuresTheDifferenceAgainstTheReferencesLevel)
{
    const std::vector<float> reference { 0.5f, -0.5f, 0.5f, -0.5f };   // RMS 0.5

    struct Row
    {
        const char* what;
        std::vector<float> rendered;
        double rmsDb, peakDb;
    };

    constexpr double inf = std::numeric_limits<double>::infinity();

    // Both figures are taken against the reference RMS of 0.5. One sample off by 0.05 gives a
    // difference RMS of sqrt(0.0025/4) = 0.025, so about -26 dB, and a peak of 0.05/0.5, so -20
    // dB. An inverted render differs by 1.0 everywhere, giving +6.02 dB.
    for (const auto& row : {
             Row { "the same render", reference, -inf, -inf },
             Row { "at half the level", { 0.25f, -0.25f, 0.25f, -0.25f }, -6.0206, -6.0206 },
             Row { "one sample off by 0.05", { 0.5f, -0.5f, 0.55f, -0.5f }, 20.0 * std::log10 (0.025 / 0.5), -20.0 },
             Row { "inverted", { -0.5f, 0.5f, -0.5f, 0.5f }, 6.0206, 6.0206 },
             Row { "one sample gone to NaN", { 0.5f, std::numeric_limits<float>::quiet_NaN(), 0.5f, -0.5f }, inf, inf },
             Row { "one sample short", { 0.5f, -0.5f, 0.5f }, inf, inf } })
    {
        const auto figures = null_test::measure (reference, row.rendered);

        if (std::isinf (row.rmsDb))
        {
            EXPECT_EQ (figures.rmsDb, row.rmsDb) << row.what;
            EXPECT_EQ (figures.peakDb, row.peakDb) << row.what;
        }
        else
        {
            EXPECT_NEAR (figures.rmsDb, row.rmsDb, 1.0e-3) << row.what;
            EXPECT_NEAR (figures.peakDb, row.peakDb, 1.0e-3) << row.what;
        }
    }
}

TEST (NullMeasure, TheBarIsTheFmaBuildsFigureOrMinus80DecibelsWhicheverIsLarger)
{
    constexpr double inf = std::numeric_limits<double>::infinity();

    struct Row
    {
        double fmaRmsDb, measuredRmsDb;
        bool keeps;
    };

    // The sound is kept when the measured RMS is at or below max(FMA figure, -80 dB). Against an
    // FMA figure of -64, a measured -66.7 keeps and -63.9 does not.
    for (const auto& row : { Row { -64.0, -66.7, true },
                             Row { -64.0, -63.9, false },
                             Row { -120.0, -80.0, true },   // below the floor counts as inaudible
                             Row { -120.0, -79.9, false },
                             Row { -inf, -95.0, true },     // an FMA build that changed nothing
                             Row { -inf, -inf, true },
                             Row { -10.0, inf, false } })   // a render gone to NaN fails any bar
    {
        // The peak is passed as 0 dB, above every bar here, yet some rows still keep, so only the
        // RMS figure decides.
        EXPECT_EQ (null_test::keepsTheSound ({ row.measuredRmsDb, 0.0 }, row.fmaRmsDb), row.keeps)
            << row.measuredRmsDb << " against an FMA build at " << row.fmaRmsDb;
    }
}

TEST (NullMeasure, FigureFilesKeepEveryCaseAndRoundBarsUpNeverDown)
{
    const std::string path = ::testing::TempDir() + "/null-figures.txt";
    constexpr double inf = std::numeric_limits<double>::infinity();

    // -64.004 and -99.999 come back as -64.0 and -99.99, rounded toward +inf, so rounding loosens
    // a stored bar rather than tightening it. -inf survives the round trip.
    ASSERT_TRUE (null_test::writeFigures (path, "test figures",
                                          { { "a-case", { -64.004, -40.5 } }, { "unchanged", { -inf, -inf } }, { "b", { -99.999, -80.0 } } }));

    const auto table = null_test::readFigures (path);
    ASSERT_EQ (table.size(), 3u);
    EXPECT_DOUBLE_EQ (table.at ("a-case").rmsDb, -64.0);
    EXPECT_DOUBLE_EQ (table.at ("a-case").peakDb, -40.5);
    EXPECT_EQ (table.at ("unchanged").rmsDb, -inf);
    EXPECT_DOUBLE_EQ (table.at ("b").rmsDb, -99.99);
    std::remove (path.c_str());
}
