#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

// The include direction of the tree, read from the sources themselves: the container knows nothing
// of the product, and the editor knows nothing of the engines. An include is resolved as the
// compiler does (beside the including file first, then from the project root), so a relative path
// cannot slip past the rule.

namespace
{
namespace fs = std::filesystem;

const fs::path projectRoot { NIMBRA_SOURCE_DIR };

// Catalogue headers that the build writes; they are not in the tree.
const std::vector<std::string> generatedHeaders { "BinaryData.h", "ContainerBinaryData.h" };

struct Include
{
    fs::path file;       // the including file, relative to the project root
    std::string written; // as written between the quotes
    std::string target;  // the file it reaches, relative to the project root; empty when generated
};

bool isSourceFile (const fs::path& path)
{
    const auto extension = path.extension().string();
    return extension == ".h" || extension == ".cpp";
}

std::string rootRelative (const fs::path& path)
{
    return fs::relative (fs::weakly_canonical (path), fs::weakly_canonical (projectRoot)).generic_string();
}

// The quoted includes of one file, each resolved to the file it reaches.
std::vector<Include> quotedIncludesOf (const fs::path& file)
{
    static const std::regex includeLine (R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> includes;
    std::ifstream stream (file);
    std::string line;

    while (std::getline (stream, line))
    {
        std::smatch match;

        if (! std::regex_search (line, match, includeLine))
            continue;

        const auto written = match[1].str();
        const auto besideFile = file.parent_path() / written;
        const auto fromRoot = projectRoot / written;
        std::string target;

        if (fs::exists (besideFile))
            target = rootRelative (besideFile);
        else if (fs::exists (fromRoot))
            target = rootRelative (fromRoot);

        includes.push_back ({ fs::path (rootRelative (file)), written, target });
    }

    return includes;
}

std::vector<Include> quotedIncludesUnder (const std::string& folder)
{
    std::vector<Include> includes;

    if (! fs::exists (projectRoot / folder))
        return includes;

    for (const auto& entry : fs::recursive_directory_iterator (projectRoot / folder))
    {
        if (! entry.is_regular_file() || ! isSourceFile (entry.path()))
            continue;

        const auto ofFile = quotedIncludesOf (entry.path());
        includes.insert (includes.end(), ofFile.begin(), ofFile.end());
    }

    return includes;
}

// Every project file that `file` reaches through its includes and theirs, each with the chain
// of files that leads to it.
std::vector<std::pair<std::string, std::string>> reachedFrom (const fs::path& file)
{
    std::vector<std::pair<std::string, std::string>> reached;
    std::vector<std::pair<std::string, std::string>> toVisit { { rootRelative (file), rootRelative (file) } };

    while (! toVisit.empty())
    {
        const auto [current, chain] = toVisit.back();
        toVisit.pop_back();

        for (const auto& include : quotedIncludesOf (projectRoot / current))
        {
            const auto seen = std::any_of (reached.begin(), reached.end(),
                                           [&] (const auto& r) { return r.first == include.target; });

            if (include.target.empty() || seen)
                continue;

            const auto next = std::make_pair (include.target, chain + " -> " + include.target);
            reached.push_back (next);
            toVisit.push_back (next);
        }
    }

    return reached;
}

bool startsWith (const std::string& text, const std::string& prefix)
{
    return text.compare (0, prefix.size(), prefix) == 0;
}

struct Direction
{
    const char* name;
    const char* folder;
    const char* forbidden;
};

void PrintTo (const Direction& direction, std::ostream* stream) { *stream << direction.name; }

class IncludeDirection : public ::testing::TestWithParam<Direction> {};
} // namespace

// Through any chain of includes, not only directly: a header shared with the engines' users
// must not hand the engines on.
TEST_P (IncludeDirection, NoFileInTheFolderReachesTheForbiddenOne)
{
    const auto [name, folder, forbidden] = GetParam();

    for (const auto& entry : fs::recursive_directory_iterator (projectRoot / folder))
        if (entry.is_regular_file() && isSourceFile (entry.path()))
            for (const auto& [target, chain] : reachedFrom (entry.path()))
                EXPECT_FALSE (startsWith (target, forbidden)) << chain;
}

INSTANTIATE_TEST_SUITE_P (Tree, IncludeDirection,
                          ::testing::Values (Direction { "ContainerIncludesNothingOfTheProduct", "container/", "source/" },
                                             Direction { "EditorIncludesNoEngine", "source/editor/", "source/dsp/" },
                                             Direction { "EnginesIncludeNoModule", "source/dsp/engines/", "source/dsp/modules/" },
                                             Direction { "KernelsIncludeNoModule", "source/dsp/kernels/", "source/dsp/modules/" },
                                             Direction { "PrimitivesIncludeNoEngine", "source/dsp/primitives/", "source/dsp/engines/" },
                                             Direction { "PrimitivesIncludeNoKernel", "source/dsp/primitives/", "source/dsp/kernels/" },
                                             Direction { "PrimitivesIncludeNoModule", "source/dsp/primitives/", "source/dsp/modules/" }),
                          [] (const auto& info) { return std::string (info.param.name); });

// Every include names its file from the project root, so that a search for "source/dsp/engines/"
// finds every use of an engine; only the engine library's files include a neighbour in their own
// folder by name.
TEST (IncludeStyle, EveryIncludeIsWrittenFromTheProjectRootOrIsANeighbourInTheEngines)
{
    for (const auto* folder : { "source/", "container/", "tests/", "bench/", "resources/" })
    {
        for (const auto& include : quotedIncludesUnder (folder))
        {
            const bool generated = std::find (generatedHeaders.begin(), generatedHeaders.end(), include.written)
                                   != generatedHeaders.end();
            const bool neighbourInTheEngines = startsWith (include.file.generic_string(), "source/dsp/")
                                               && include.written.find ('/') == std::string::npos
                                               && include.target == (include.file.parent_path() / include.written).generic_string();

            EXPECT_TRUE (generated || neighbourInTheEngines || include.written == include.target)
                << include.file.generic_string() << " includes \"" << include.written << "\"";
        }
    }
}

// The engine library builds without JUCE, and a header of it that only JUCE-side code includes
// must stay so too: nothing the engines, kernels or primitives reach includes a JUCE module.
TEST (IncludeStyle, NothingTheEngineLibraryReachesIncludesJuce)
{
    static const std::regex juceInclude (R"re(^\s*#\s*include\s*<(juce_[^>]*)>)re");

    for (const auto* folder : { "source/dsp/engines", "source/dsp/kernels", "source/dsp/primitives" })
    {
        for (const auto& entry : fs::recursive_directory_iterator (projectRoot / folder))
        {
            if (! entry.is_regular_file() || ! isSourceFile (entry.path()))
                continue;

            auto reached = reachedFrom (entry.path());
            reached.emplace_back (rootRelative (entry.path()), rootRelative (entry.path()));

            for (const auto& [target, chain] : reached)
            {
                std::ifstream stream (projectRoot / target);
                std::string line;

                while (std::getline (stream, line))
                {
                    std::smatch match;
                    EXPECT_FALSE (std::regex_search (line, match, juceInclude)) << chain << " includes <" << match[1] << ">";
                }
            }
        }
    }
}

TEST (IncludeStyle, TheFoldersThatTheRulesWatchExist)
{
    for (const auto* folder : { "source/dsp", "source/dsp/engines", "source/dsp/kernels", "source/dsp/modules",
                                "source/dsp/primitives", "source/parameters", "container/processor", "tests/support" })
        EXPECT_TRUE (fs::is_directory (projectRoot / folder)) << folder;
}
