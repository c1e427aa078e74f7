/*
 * Produces the exact text of preset and favourites files and does the file-system work around them
 * through POSIX calls. The text builders write into memory through the escaping helpers;
 * writeWholeFile then stores that text under a random hidden name beside the target and renames it
 * over the target. Reads are stamped before opening and judged again after. ScopedFileLock makes
 * read-change-write cycles in different processes take turns through a separate lock file. The
 * remaining helpers answer path questions about links, canonical paths, containment and
 * writability.
 */
#include "container/presets/QBPresetFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The check runs before each attribute, so a line may pass 60 bytes by up to one attribute's
// length before the next one wraps.
constexpr int attributeWrapLength = 60;
constexpr int childIndent = 2;
constexpr size_t writeBufferSize = 16384;
const char* const lineEnd = "\r\n";

// Temporaries are hidden and end in ".tmp", so no listing ever takes one for a preset.
const juce::String temporaryPrefix (".qbtmp-");
const juce::String temporarySuffix (".tmp");

const juce::String lockSuffix (".lock");
constexpr int lockRetryMs = 2;

// Each failed attempt to make a folder chain that another process is making means one more level
// exists, so attempts as many as any user folder is deep always finish it.
constexpr int folderAttempts = 16;

void writeCharacter (juce::MemoryOutputStream& out, juce::juce_wchar c)
{
    // Room for one code point, which takes at most four bytes; only the bytes the pointer advanced
    // over are copied out.
    char bytes[8] {};
    juce::CharPointer_UTF8 destination (bytes);
    destination.write (c);
    out.write (bytes, (size_t) (destination.getAddress() - bytes));
}

void writeSpaces (juce::MemoryOutputStream& out, int count)
{
    out.writeRepeatedByte (' ', (size_t) juce::jmax (0, count));
}

// Markup characters become entities, control characters numeric references; the rest stays UTF-8.
void writeXmlEscaped (juce::MemoryOutputStream& out, const juce::String& text, bool escapeLineBreaks)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        switch (c)
        {
            case '&': out << "&amp;"; break;
            case '"': out << "&quot;"; break;
            case '<': out << "&lt;"; break;
            case '>': out << "&gt;"; break;

            // XML readers turn a literal line break inside an attribute into a space, so in
            // attributes it is written as a reference, for example LF as "&#10;"; in text it stays
            // literal.
            case '\n':
            case '\r':
                if (! escapeLineBreaks)
                {
                    out.writeByte ((char) c);
                    break;
                }
                out << "&#" << (int) c << ';';
                break;

            default:
                // The remaining control characters, tab included, become numeric references, for
                // example tab as "&#9;".
                if (c < 32)
                    out << "&#" << (int) c << ';';
                else
                    writeCharacter (out, c);
                break;
        }
    }
}

void writeElement (juce::MemoryOutputStream& out, const juce::XmlElement& element, int indent)
{
    writeSpaces (out, indent);

    if (element.isTextElement())
    {
        writeXmlEscaped (out, element.getText(), false);
        return;
    }

    const auto& tag = element.getTagName();
    out << '<' << tag;

    // Attributes stay on the tag's line until that line holds more than the wrap length; the
    // next one then starts a new line, lined up under the first.
    const int attributeIndent = indent + tag.length() + 1;
    int lineLength = 0;

    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        if (lineLength > attributeWrapLength)
        {
            out << lineEnd;
            writeSpaces (out, attributeIndent);
            lineLength = 0;
        }

        const auto start = out.getPosition();
        out << ' ' << element.getAttributeName (i) << "=\"";
        writeXmlEscaped (out, element.getAttributeValue (i), true);
        out << '"';
        // Counted in bytes of output, with the leading space and any references, so a multi-byte
        // character counts once per byte.
        lineLength += (int) (out.getPosition() - start);
    }

    auto* child = element.getFirstChildElement();

    if (child == nullptr)
    {
        out << "/>";
        return;
    }

    out << '>';
    bool lastWasText = false;

    for (; child != nullptr; child = child->getNextElement())
    {
        // Text is written where it stands. After text, the next element follows on the same line
        // with no indent, so no line break or space is added to the text's characters.
        if (child->isTextElement())
        {
            writeXmlEscaped (out, child->getText(), false);
            lastWasText = true;
            continue;
        }

        if (! lastWasText)
            out << lineEnd;

        writeElement (out, *child, lastWasText ? 0 : indent + childIndent);
        lastWasText = false;
    }

    // The closing tag goes on its own line at the element's indent, unless the content ended in
    // text, in which case it follows that text directly.
    if (! lastWasText)
    {
        out << lineEnd;
        writeSpaces (out, indent);
    }

    out << "</" << tag << '>';
}

void writeJsonString (juce::MemoryOutputStream& out, const juce::String& text)
{
    out << '"';

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        switch (c)
        {
            case '"':  out << "\\\""; break;
            case '\\': out << "\\\\"; break;
            case '\b': out << "\\b"; break;
            case '\f': out << "\\f"; break;
            case '\n': out << "\\n"; break;
            case '\r': out << "\\r"; break;
            case '\t': out << "\\t"; break;

            default:
                if (c < 32)
                    out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
                else
                    writeCharacter (out, c);
                break;
        }
    }

    out << '"';
}

std::filesystem::path toPath (const juce::File& file)
{
    // The path as UTF-8 bytes, which std::filesystem takes directly on POSIX systems.
    return std::filesystem::path (file.getFullPathName().toStdString());
}
} // namespace

namespace QBPresetFiles
{
juce::String presetFileText (const juce::XmlElement& root)
{
    juce::MemoryOutputStream out;
    // Declaration, an empty line, the root at indent 0, then one final CR LF.
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << lineEnd << lineEnd;
    writeElement (out, root, 0);
    out << lineEnd;
    return out.toUTF8();
}

juce::String favouritesFileText (const juce::StringArray& keys)
{
    // An empty list is exactly "[]", with no line ends inside.
    if (keys.isEmpty())
        return "[]";

    juce::MemoryOutputStream out;
    out << '[' << lineEnd;

    for (int i = 0; i < keys.size(); ++i)
    {
        writeSpaces (out, childIndent);
        writeJsonString (out, keys[i]);

        // A comma after every key but the last, since JSON allows no trailing comma.
        if (i < keys.size() - 1)
            out << ',';

        out << lineEnd;
    }

    out << ']';
    return out.toUTF8();
}

bool writeWholeFile (const juce::File& target, const juce::String& text)
{
    const auto folder = target.getParentDirectory();

    // The temporary is made in the target's own folder, so the final rename never crosses file
    // systems; a missing folder fails before anything is created.
    if (! folder.isDirectory())
        return false;

    // The random hex part makes clashes between writers unlikely, and getNonexistentChildFile adds
    // a number if the name is taken anyway; false keeps that number out of brackets.
    const auto temporary = folder.getNonexistentChildFile (temporaryPrefix + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()),
                                                           temporarySuffix, false);
    const auto size = text.getNumBytesAsUTF8();
    bool written = false;

    {
        // The stream lives in its own block, so the file is closed before its size is checked and
        // the rename is done.
        juce::FileOutputStream out (temporary, writeBufferSize);

        if (out.openedOk())
        {
            written = out.write (text.toRawUTF8(), size);
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }

    // The replaced file keeps its permission bits: a file the user made private stays private.
    struct stat existing {};
    // When no target exists yet, stat fails and the temporary keeps the mode it was created with.
    // The mask 0777 copies only the permission bits.
    if (written && stat (target.getFullPathName().toRawUTF8(), &existing) == 0)
        written = chmod (temporary.getFullPathName().toRawUTF8(), existing.st_mode & 0777) == 0;

    // A short write leaves the stream's status clean, so the size on disk is checked as well.
    if (written && temporary.getSize() == (juce::int64) size && temporary.replaceFileIn (target))
        return true;

    // Any failure removes the temporary, and the target is not touched.
    temporary.deleteFile();
    return false;
}

bool isTemporaryFileName (const juce::String& fileName)
{
    return fileName.startsWith (temporaryPrefix) && fileName.endsWith (temporarySuffix);
}

bool readWholeFile (const juce::File& file, juce::MemoryBlock& data)
{
    // Only a regular file is opened at all (opening some devices does something), and what was
    // opened is judged again: the path may name something else by now. Opening does not wait,
    // so a pipe put there meanwhile cannot hold the caller.
    if (! regularFileStamp (file).has_value())
        return false;

    const int descriptor = open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (descriptor < 0)
        return false;

    struct stat info {};
    // fstat judges the opened object itself. A file over the limit is refused here without being
    // read, because ok is false and the loop never runs.
    bool ok = fstat (descriptor, &info) == 0 && S_ISREG (info.st_mode) && info.st_size <= maximumFileSize;
    // Emptied only once a file is open; the early returns above leave the caller's data as it was.
    data.reset();

    // To the end of the open file, not to the size that the path has now.
    char buffer[16384];

    while (ok)
    {
        const auto count = read (descriptor, buffer, sizeof (buffer));

        if (count == 0)
            break;

        // An interrupted read is retried; any other error ends the loop with false.
        if (count < 0)
        {
            ok = errno == EINTR;
            continue;
        }

        // Checked on every chunk, since the file may have grown after fstat. A file of exactly 1
        // MiB is read; one byte more makes the whole read fail.
        ok = (juce::int64) data.getSize() + count <= maximumFileSize;

        if (ok)
            data.append (buffer, (size_t) count);
    }

    close (descriptor);
    return ok;
}

ScopedFileLock::ScopedFileLock (const juce::File& target, int timeoutMs)
{
    // O_NOFOLLOW makes open fail when the lock path is a link, and the lock is then not held. The
    // 0644 mode applies only when the file is created.
    const int file = open (lockFileFor (target).getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);

    if (file < 0)
        return;

    // A timeout of zero or less still gives one attempt: the counter already reaches the end after
    // the first refusal.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    for (;;)
    {
        if (flock (file, LOCK_EX | LOCK_NB) == 0)
        {
            descriptor = file;
            return;
        }

        // EWOULDBLOCK means another process holds the lock and EINTR an interrupted call; both are
        // retried every 2 ms until the deadline. Any other error gives up at once.
        if ((errno != EWOULDBLOCK && errno != EINTR) || juce::Time::getMillisecondCounter() >= end)
            break;

        juce::Thread::sleep (lockRetryMs);
    }

    // descriptor stays -1, so isHeld() is false and the destructor closes nothing.
    close (file);
}

ScopedFileLock::~ScopedFileLock()
{
    // Closing the file releases the lock.
    if (descriptor >= 0)
        close (descriptor);
}

juce::File ScopedFileLock::lockFileFor (const juce::File& target)
{
    // For example "FavouritePresets.qb" gets "FavouritePresets.qb.lock" in the same folder.
    return target.getSiblingFile (target.getFileName() + lockSuffix);
}

bool FileStamp::operator== (const FileStamp& other) const noexcept
{
    // All five fields must match. A file renamed over the path gets a new inode, even when its
    // size and time coincide with the old one.
    return device == other.device && inode == other.inode && size == other.size
        && modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
}

std::optional<FileStamp> regularFileStamp (const juce::File& file)
{
    struct stat info {};

    // stat follows links, so a link to a regular file gets that file's stamp; a missing path,
    // folder, pipe or device gets none.
    if (stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return std::nullopt;

    return FileStamp { (juce::uint64) info.st_dev, (juce::uint64) info.st_ino, (juce::int64) info.st_size,
                       (juce::int64) info.st_mtim.tv_sec, (juce::int64) info.st_mtim.tv_nsec };
}

bool isReadableRegularFile (const juce::File& file)
{
    const auto stamp = regularFileStamp (file);
    // Size and type come from one stat. access then checks read permission for this process
    // separately.
    return stamp.has_value() && stamp->size <= maximumFileSize && access (file.getFullPathName().toRawUTF8(), R_OK) == 0;
}

bool isKnownAbsent (const juce::File& file, const juce::File& folder)
{
    const auto path = file.getFullPathName().toRawUTF8();
    struct stat info {};

    // lstat looks at the path itself. When anything is there, it is known absent only if stat,
    // following links, finds a folder. A file, or a link whose target fails, is not known absent.
    if (lstat (path, &info) == 0)
        return stat (path, &info) == 0 && S_ISDIR (info.st_mode);

    // ENOENT or ENOTDIR mean nothing is at the path; any other error, such as a denied search,
    // leaves it unknown.
    if (errno != ENOENT && errno != ENOTDIR)
        return false;

    const auto folderPath = folder.getFullPathName().toRawUTF8();
    // The absence counts only when the folder exists and can be listed and searched, so a folder
    // that cannot be seen into tells nothing.
    return stat (folderPath, &info) == 0 && S_ISDIR (info.st_mode) && access (folderPath, R_OK | X_OK) == 0;
}

bool isRegularFileNotLink (const juce::File& file)
{
    std::error_code error;
    // symlink_status does not follow the last link, so a link to a regular file is not a regular
    // file here.
    const auto status = std::filesystem::symlink_status (toPath (file), error);
    return ! error && std::filesystem::is_regular_file (status);
}

bool existsOrIsLink (const juce::File& file)
{
    std::error_code error;
    // An error while looking yields a status that exists() reports as nothing there.
    return std::filesystem::exists (std::filesystem::symlink_status (toPath (file), error));
}

bool isWritable (const juce::File& file)
{
    struct stat info {};
    const auto path = file.getFullPathName().toRawUTF8();

    // A file with no write bit at all is refused, even when access() would grant writing.
    return stat (path, &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && access (path, W_OK) == 0;
}

juce::String canonicalPath (const juce::File& file)
{
    std::error_code error;
    // canonical requires every part of the path to exist, so a missing file or folder yields an
    // empty string.
    const auto path = std::filesystem::canonical (toPath (file), error);
    if (error)
        return {};

    const auto text = path.string();
    return juce::String::fromUTF8 (text.c_str(), (int) text.size());
}

bool isInsideFolder (const juce::File& file, const juce::File& folder)
{
    const auto filePath = canonicalPath (file);
    const auto folderPath = canonicalPath (folder);

    if (filePath.isEmpty() || folderPath.isEmpty())
        return false;

    // The separator is appended so that "/x/User2/a" does not pass for folder "/x/User", and the
    // folder does not count as inside itself.
    return filePath.startsWith (folderPath + juce::File::getSeparatorString());
}

bool makeFolder (const juce::File& folder)
{
    // JUCE makes each missing level with mkdir and fails when a level appeared in between.
    for (int attempt = 0; attempt < folderAttempts; ++attempt)
        if (folder.isDirectory() || folder.createDirectory().wasOk())
            return true;

    // After the last attempt, another process may still have finished the chain, so only whether
    // the folder is there decides.
    return folder.isDirectory();
}
} // namespace QBPresetFiles
