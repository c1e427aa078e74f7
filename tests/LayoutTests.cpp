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

std::vector<Include> quotedIncludesUnder (const std::string& folder)
{
    static const std::regex includeLine (R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> includes;

    if (! fs::exists (projectRoot / folder))
        return includes;

    for (const auto& entry : fs::recursive_directory_iterator (projectRoot / folder))
    {
        if (! entry.is_regular_file() || ! isSourceFile (entry.path()))
            continue;

        std::ifstream stream (entry.path());
        std::string line;

        while (std::getline (stream, line))
        {
            std::smatch match;

            if (! std::regex_search (line, match, includeLine))
                continue;

            const auto written = match[1].str();
            const auto besideFile = entry.path().parent_path() / written;
            const auto fromRoot = projectRoot / written;
            std::string target;

            if (fs::exists (besideFile))
                target = rootRelative (besideFile);
            else if (fs::exists (fromRoot))
                target = rootRelative (fromRoot);

            includes.push_back ({ fs::path (rootRelative (entry.path())), written, target });
        }
    }

    return includes;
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

TEST_P (IncludeDirection, NoFileInTheFolderReachesTheForbiddenOne)
{
    const auto [name, folder, forbidden] = GetParam();

    for (const auto& include : quotedIncludesUnder (folder))
        EXPECT_FALSE (startsWith (include.target, forbidden))
            << include.file.generic_string() << " includes \"" << include.written << "\"";
}

INSTANTIATE_TEST_SUITE_P (Tree, IncludeDirection,
                          ::testing::Values (Direction { "ContainerIncludesNothingOfTheProduct", "container/", "source/" },
                                             Direction { "EditorIncludesNoEngine", "source/editor/", "source/dsp/" }),
                          [] (const auto& info) { return std::string (info.param.name); });

// Outside the engine library, whose files include their neighbours by name, every include names
// its file from the project root, so that a search for "source/dsp/" finds every use of an engine.
TEST (IncludeStyle, EveryIncludeOutsideTheEnginesIsWrittenFromTheProjectRoot)
{
    for (const auto* folder : { "source/", "container/", "tests/", "bench/", "resources/" })
    {
        for (const auto& include : quotedIncludesUnder (folder))
        {
            if (startsWith (include.file.generic_string(), "source/dsp/"))
                continue;

            const bool generated = std::find (generatedHeaders.begin(), generatedHeaders.end(), include.written)
                                   != generatedHeaders.end();

            EXPECT_TRUE (generated || include.written == include.target)
                << include.file.generic_string() << " includes \"" << include.written << "\"";
        }
    }
}

TEST (IncludeStyle, TheFoldersThatTheRulesWatchExist)
{
    for (const auto* folder : { "source/dsp", "source/parameters", "container/processor", "tests/support" })
        EXPECT_TRUE (fs::is_directory (projectRoot / folder)) << folder;
}
