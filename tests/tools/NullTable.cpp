// The null table: how far this build's engines sound from renders of another build, case by case
// (tests/support/ReferenceCases.h, tests/support/NullMeasure.h).
//
//   nimbra_null_table write <folder> [filter] [--committed]
//       renders every null case for ten seconds into <folder> (hundreds of MB: keep it outside
//       the repo, for instance in the build folder); --committed writes the short cases whose
//       renders the repo keeps instead, so that a baseline build can renew them;
//   nimbra_null_table compare <folder> [filter] [--committed] [--figures <file>]
//       prints, for every case, the difference of this build's render from the one in <folder>:
//       its RMS and peak in dB relative to that render's RMS, the bar (the FMA build's figure
//       or -80 dB, whichever is larger) and whether the case keeps its sound. --committed takes
//       the short cases whose renders the repo keeps (tests/dsp/references) instead of the
//       ten-second ones; --figures also writes the measured figures into <file>.
//
// The renders of today's sound come from a build of the engines as they were
// (scripts/build-null-baseline.sh). Cases whose name does not contain the filter are skipped.
// The exit status is 1 when a case misses its bar or its render.

#include "tests/support/NullMeasure.h"
#include "tests/support/ReferenceCases.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

namespace
{
std::string fmaFigurePath (bool committed)
{
    return std::string (NIMBRA_REFERENCE_DIR) + (committed ? "/fma-null.txt" : "/fma-null-10s.txt");
}

std::vector<reference::Case> selectedCases (bool committed, const std::string& filter)
{
    std::vector<reference::Case> selected;

    for (const auto& c : committed ? reference::cases() : reference::nullCases())
        if (c.name.find (filter) != std::string::npos)
            selected.push_back (committed ? c : reference::atFullLength (c));

    return selected;
}

int write (const std::string& folder, const std::string& filter, bool committed)
{
    std::error_code error;
    std::filesystem::create_directories (folder, error);

    for (const auto& c : selectedCases (committed, filter))
    {
        const std::string path = folder + "/" + c.name + ".f32";

        if (! reference::write (path, reference::render (c)))
        {
            std::cerr << "cannot write " << path << "\n";
            return 1;
        }

        std::cout << path << "\n";
    }

    return 0;
}

int compare (const std::string& folder, const std::string& filter, bool committed, const std::string& figuresPath)
{
    const auto fma = null_test::readFigures (fmaFigurePath (committed));
    null_test::FigureTable measured;
    int misses = 0;

    std::printf ("%-44s %10s %10s %10s  %s\n", "case", "RMS dB", "peak dB", "bar dB", "verdict");

    const auto cases = selectedCases (committed, filter);

    for (const auto& c : cases)
    {
        const auto stored = reference::read (folder + "/" + c.name + ".f32");

        if (stored.empty())
        {
            std::printf ("%-44s no render in %s\n", c.name.c_str(), folder.c_str());
            ++misses;
            continue;
        }

        const auto figures = null_test::measure (stored, reference::render (c));
        measured[c.name] = figures;

        const auto known = fma.find (c.name);
        const double fmaRmsDb = known != fma.end() ? known->second.rmsDb : -std::numeric_limits<double>::infinity();
        const bool keeps = null_test::keepsTheSound (figures, fmaRmsDb);
        misses += keeps ? 0 : 1;

        std::printf ("%-44s %10s %10s %10s  %s\n", c.name.c_str(), null_test::formatDb (figures.rmsDb).c_str(),
                     null_test::formatDb (figures.peakDb).c_str(), null_test::formatDb (null_test::barFor (fmaRmsDb)).c_str(),
                     keeps ? "keeps" : "DIFFERS");
        std::fflush (stdout);
    }

    std::printf ("%d of %zu cases miss their bar or their render\n", misses, cases.size());

    if (! figuresPath.empty()
        && ! null_test::writeFigures (figuresPath,
                                      "case, RMS and peak of the difference from the renders in " + folder
                                          + ", in dB relative to their RMS",
                                      measured))
    {
        std::cerr << "cannot write " << figuresPath << "\n";
        return 1;
    }

    return misses == 0 ? 0 : 1;
}

int usage (const char* program)
{
    std::cerr << "usage: " << program << " write <folder> [filter] [--committed]\n"
              << "       " << program << " compare <folder> [filter] [--committed] [--figures <file>]\n";
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
        return usage (argv[0]);

    const std::string mode = argv[1];
    const std::string folder = argv[2];
    std::string filter, figuresPath;
    bool committed = false;

    for (int i = 3; i < argc; ++i)
    {
        const std::string argument = argv[i];

        if (argument == "--committed")
            committed = true;
        else if (argument == "--figures" && i + 1 < argc)
            figuresPath = argv[++i];
        else if (argument.rfind ("--", 0) == 0)
            return usage (argv[0]);
        else
            filter = argument;
    }

    if (mode == "write" && figuresPath.empty())
        return write (folder, filter, committed);

    if (mode == "compare")
        return compare (folder, filter, committed, figuresPath);

    return usage (argv[0]);
}
