#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support
{
// What a user would notice of a path: its kind, mode bits, link target and bytes. Links are not
// followed, and only regular files are read (opening a pipe would block).
struct PathSnapshot
{
    mode_t mode = 0;   // type and permission bits, as lstat gives them
    std::string linkTarget;
    std::string bytes;

    bool operator== (const PathSnapshot& other) const
    {
        return mode == other.mode && linkTarget == other.linkTarget && bytes == other.bytes;
    }
};

inline PathSnapshot snapshotOf (const std::filesystem::path& path)
{
    PathSnapshot snapshot;
    struct stat info {};

    if (lstat (path.c_str(), &info) != 0)
        return snapshot;

    snapshot.mode = info.st_mode;

    if (S_ISLNK (info.st_mode))
    {
        snapshot.linkTarget = std::filesystem::read_symlink (path).string();
    }
    else if (S_ISREG (info.st_mode))
    {
        std::ifstream in (path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        snapshot.bytes = content.str();
    }

    return snapshot;
}

// Every path below a folder (links not followed), keyed by its path relative to the folder.
inline std::map<std::string, PathSnapshot> snapshotTree (const juce::File& folder)
{
    std::map<std::string, PathSnapshot> tree;
    const std::filesystem::path root (folder.getFullPathName().toStdString());
    std::error_code error;

    for (auto it = std::filesystem::recursive_directory_iterator (root, error);
         ! error && it != std::filesystem::recursive_directory_iterator(); it.increment (error))
        tree[std::filesystem::relative (it->path(), root).string()] = snapshotOf (it->path());

    return tree;
}

// Names the paths whose snapshots differ, for a readable failure message.
inline std::string differences (const std::map<std::string, PathSnapshot>& before,
                                const std::map<std::string, PathSnapshot>& after)
{
    std::string changed;

    for (const auto& [path, snapshot] : before)
    {
        const auto found = after.find (path);

        if (found == after.end())
            changed += " removed:" + path;
        else if (! (found->second == snapshot))
            changed += " changed:" + path;
    }

    for (const auto& [path, snapshot] : after)
        if (before.find (path) == before.end())
            changed += " added:" + path;

    return changed;
}
} // namespace testing_support
