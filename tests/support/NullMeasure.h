#pragma once

// The null test: how far a render is from a reference render of the same case, as the level of
// their difference relative to the reference's own level. A change to an engine keeps its sound
// where that difference is no larger than what compiling today's code with fused multiply-adds
// gives on the same case (rounding that no listener hears), or below -80 dB, whichever is larger.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace null_test
{
// The floor of the bar: a difference 80 dB below the output is inaudible whatever rounding did.
constexpr double inaudibleDb = -80.0;

// 20 log10(level / outputRms): minus infinity for no difference, plus infinity for a difference
// from silence, and plus infinity for a level that is not a number (a render gone to NaN).
inline double decibelsRelativeTo (double level, double outputRms)
{
    if (std::isnan (level) || std::isnan (outputRms))
        return std::numeric_limits<double>::infinity();

    if (level == 0.0)
        return -std::numeric_limits<double>::infinity();

    if (outputRms == 0.0)
        return std::numeric_limits<double>::infinity();

    return 20.0 * std::log10 (level / outputRms);
}

struct Figures
{
    double rmsDb = -std::numeric_limits<double>::infinity();    // the difference's RMS
    double peakDb = -std::numeric_limits<double>::infinity();   // its largest magnitude
};

// The difference of `rendered` from `reference` (sample for sample, all channels together),
// its RMS and peak relative to the reference's RMS. Renders of different lengths differ by
// everything: both figures are then plus infinity.
inline Figures measure (const std::vector<float>& reference, const std::vector<float>& rendered)
{
    constexpr double everything = std::numeric_limits<double>::infinity();

    if (reference.size() != rendered.size())
        return { everything, everything };

    if (reference.empty())
        return {};

    double outputSquares = 0.0, differenceSquares = 0.0, peak = 0.0;

    for (size_t i = 0; i < reference.size(); ++i)
    {
        const double difference = (double) rendered[i] - (double) reference[i];

        if (std::isnan (difference))
            return { everything, everything };

        outputSquares += (double) reference[i] * reference[i];
        differenceSquares += difference * difference;
        peak = std::max (peak, std::abs (difference));
    }

    const double count = (double) reference.size();
    const double outputRms = std::sqrt (outputSquares / count);
    return { decibelsRelativeTo (std::sqrt (differenceSquares / count), outputRms), decibelsRelativeTo (peak, outputRms) };
}

// The largest difference a case may show: its FMA build's, or the inaudible floor.
inline double barFor (double fmaRmsDb)
{
    return std::max (fmaRmsDb, inaudibleDb);
}

inline bool keepsTheSound (const Figures& measured, double fmaRmsDb)
{
    return measured.rmsDb <= barFor (fmaRmsDb);
}

//==============================================================================
// Figure files: one case per line, "<case> <RMS dB> <peak dB>"; lines starting with '#' are
// comments. A difference of nothing is written "-inf". Figures are written rounded up to the
// hundredth, so that a bar read back is never tighter than what was measured.

using FigureTable = std::map<std::string, Figures>;

inline FigureTable readFigures (const std::string& path)
{
    FigureTable table;
    std::ifstream file (path);
    std::string line;

    while (std::getline (file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;

        std::istringstream fields (line);
        std::string name, rms, peak;

        if (fields >> name >> rms >> peak)
            table[name] = { std::strtod (rms.c_str(), nullptr), std::strtod (peak.c_str(), nullptr) };
    }

    return table;
}

inline std::string formatDb (double db)
{
    if (std::isinf (db))
        return db < 0.0 ? "-inf" : "inf";

    std::ostringstream text;
    text.setf (std::ios::fixed);
    text.precision (2);
    text << db;
    return text.str();
}

inline bool writeFigures (const std::string& path, const std::string& comment, const FigureTable& table)
{
    std::ofstream file (path);
    file << "# " << comment << "\n";

    auto roundedUp = [] (double db) { return std::isinf (db) ? db : std::ceil (db * 100.0) / 100.0; };

    for (const auto& [name, figures] : table)
        file << name << " " << formatDb (roundedUp (figures.rmsDb)) << " " << formatDb (roundedUp (figures.peakDb)) << "\n";

    return (bool) file;
}
} // namespace null_test
