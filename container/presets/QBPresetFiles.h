#pragma once

#include <juce_core/juce_core.h>

#include "container/presets/QBDocumentShape.h"

#include <optional>

// The on-disk side of the preset store: the exact text of preset and favourites files, whole-file
// writes through a temporary file, bounded reads and the path checks that guard writes.
namespace QBPresetFiles
{
// Larger preset and favourites files are never read into memory.
constexpr juce::int64 maximumFileSize = (juce::int64) QBDocumentShape::maximumDocumentSize;

// The user preset file text: declaration, empty line, the root with its attributes wrapped after
// 60 bytes, each child indented by 2, CR LF line ends, UTF-8 with only markup escaped.
juce::String presetFileText (const juce::XmlElement& root);

// The favourites file text: a multi-line JSON array of strings with CR LF line ends, "[]" when
// empty, no line end after the closing bracket.
juce::String favouritesFileText (const juce::StringArray& keys);

// Writes the text to a hidden temporary file beside the target, checks the write, then renames it
// over the target, which keeps its permission bits. On failure the target is left as it was and
// false is returned. A link at the target's path is replaced, not followed.
bool writeWholeFile (const juce::File& target, const juce::String& text);

// Whether a file name is one of writeWholeFile's temporaries.
bool isTemporaryFileName (const juce::String& fileName);

// Reads a regular file (symbolic links followed) of at most maximumFileSize bytes: the file that
// was opened, to its end, whatever another process renames over the path meanwhile.
// False for anything else: missing, a folder, a device or pipe, too large, unreadable.
bool readWholeFile (const juce::File& file, juce::MemoryBlock& data);

// An advisory lock on a file beside the target (its name and ".lock"), held for as long as this
// lives, so that processes that read, change and write the target take turns. The lock file is
// created when missing and left in place; a link at its path is not followed. Waits at most the
// given time for another holder; isHeld() tells whether the lock was taken.
class ScopedFileLock
{
public:
    ScopedFileLock (const juce::File& target, int timeoutMs);
    ~ScopedFileLock();

    bool isHeld() const noexcept { return descriptor >= 0; }

    static juce::File lockFileFor (const juce::File& target);

private:
    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (ScopedFileLock)
};

// What tells whether a file changed without reading it: its device, inode, size and modification
// time to the nanosecond. A file written anew through a temporary file gets another inode.
struct FileStamp
{
    juce::uint64 device = 0, inode = 0;
    juce::int64 size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0;

    bool operator== (const FileStamp& other) const noexcept;
    bool operator!= (const FileStamp& other) const noexcept { return ! operator== (other); }
};

// The stamp of a regular file (symbolic links followed); nothing for anything else.
std::optional<FileStamp> regularFileStamp (const juce::File& file);

// Whether the path names a regular file (symbolic links followed) of at most maximumFileSize bytes
// that this process may read: never a folder, a pipe or a device, which a read could block on.
bool isReadableRegularFile (const juce::File& file);

// Whether it is known that no preset file is at the path: nothing at all is there (not even a
// link) and the folder that would hold it can be read, or what is there is a folder. Whatever
// cannot be told (that folder missing or unreadable, as on a drive not mounted now, a link whose
// target cannot be reached) is not known.
bool isKnownAbsent (const juce::File& file, const juce::File& folder);

// Whether the path itself is a regular file (a symbolic link is not).
bool isRegularFileNotLink (const juce::File& file);

// Whether anything is at the path, a link that leads nowhere included.
bool existsOrIsLink (const juce::File& file);

// Whether the file may be written: the process has write access and the file is not marked
// read-only (no write permission bit at all, which even an administrator's process respects).
bool isWritable (const juce::File& file);

// The path with every symbolic link and "." or ".." resolved; empty when it cannot be resolved.
juce::String canonicalPath (const juce::File& file);

// Whether the resolved file lies inside the resolved folder, at any depth.
bool isInsideFolder (const juce::File& file, const juce::File& folder);

// Makes the folder and its parents; true when it is a folder afterwards. Another process making
// the same folders at the same moment (two hosts starting on a fresh account, or a host running
// each plug-in in a process of its own) is no failure.
bool makeFolder (const juce::File& folder);
} // namespace QBPresetFiles
