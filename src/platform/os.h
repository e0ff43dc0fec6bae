#pragma once
// The operating system's side of the file layer. Every system call of the core stands in
// one implementation file of this header per system (os_posix.cpp, os_windows.cpp). Each
// function throws EInOutError with a Windows-numbered code.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/errors.h"

namespace platform::os {

// What tells one version of a file on disk from another: which file it is (device and
// file number; on Windows the volume serial number and the file index), its size and the
// time of its last write. A rewrite by any program changes it.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0; // in the system's own units, only ever compared
    bool operator==(const FileStamp&) const = default;
};

struct ReadHandle;
struct WriteHandle;

struct HandleDeleter {
    void operator()(ReadHandle* h) const noexcept;
    void operator()(WriteHandle* h) const noexcept; // abandons an unfinished replacement
};
using ReadHandlePtr = std::unique_ptr<ReadHandle, HandleDeleter>;
using WriteHandlePtr = std::unique_ptr<WriteHandle, HandleDeleter>;

// Opens an existing file for reading, shared with other readers only. Anything that is not
// a regular file (a folder, a pipe, a device) is refused with 5 at once, without waiting.
ReadHandlePtr openForReading(const std::string& path);
// Reads up to size bytes; 0 at the end of the file.
std::size_t read(ReadHandle& h, char* data, std::size_t size);
// The opened file's stamp; its size is the size in bytes when it was opened.
FileStamp stamp(const ReadHandle& h) noexcept;
// Closes the file, reporting a failure of the close itself.
void closeReading(ReadHandlePtr h);

// Prepares a replacement of target. A symbolic link is followed: the file it points to is
// replaced, in that file's folder, and the link stays. An existing target must be a
// regular file that may be written (5 otherwise) and that no other program holds (32); it
// is held meanwhile. When expected is given and the file on disk is no longer that version
// (another program replaced or changed it), throws VersionChanged and touches nothing. Then a
// temporary file is created beside the target, with the target's permission bits and,
// where the system allows, its owner.
WriteHandlePtr beginReplace(const std::string& target,
                            const std::optional<FileStamp>& expected = std::nullopt);
// Prepares a file of its own at target, written as a replacement is: a temporary file
// beside it, put in place by commitReplace(). Whatever stands at target is only replaced,
// never followed, held or written into (a link stays where it pointed). The new file takes
// the permission bits, owner and attributes of the file at like, where it can see them.
// Temporary files of target that an earlier attempt left behind go first.
WriteHandlePtr beginReplaceName(const std::string& target, const std::string& like);
void writeAll(WriteHandle& h, const char* data, std::size_t size);
// Makes the temporary file durable and puts it in place of the target; returns the stamp
// of the file now in place. On failure the temporary file is removed and the target is
// left as it was, except for ReplacedNotDurable.
FileStamp commitReplace(WriteHandlePtr h);

// The new file is in place of the target, but the last step, which makes its new name
// survive a power cut, failed: the file on disk is the new one, with this stamp.
class ReplacedNotDurable : public EInOutError {
public:
    ReplacedNotDurable(int code, const FileStamp& placed) : EInOutError(code), placed(placed) {}
    FileStamp placed;
};

// True when a write to the file now could leave it with the same time of last write as in
// stamp: that time is within the coarsest granularity that file systems keep it in (two
// seconds, on FAT) of now, or later than now. Until then a same-size write need not change
// the stamp.
bool timeMayRepeat(const FileStamp& stamp) noexcept;

// Creates an empty file at path (following a symbolic link that points nowhere yet) only
// when nothing exists there; returns its stamp, or nothing when a file is already there.
std::optional<FileStamp> createNew(const std::string& path);

// The stamp of the file at path as it is now (following links); nothing when there is
// none or it cannot be seen.
std::optional<FileStamp> currentStamp(const std::string& path) noexcept;

// What stands at path itself, a link not followed: nothing, a folder, a regular file that
// may not be written (no write permission bit, not writable for this user, or the
// read-only attribute), or anything else (a file that may be written, a link, a pipe).
enum class Entry { None, Folder, ReadOnlyFile, Other };
Entry entryAt(const std::string& path) noexcept;

// True when something other than a folder exists at path (following links). Reports
// nothing on failure: what cannot be seen does not exist.
bool existsAsFile(const std::string& path) noexcept;
std::string executablePath();

// The list separator of the user's regional settings (UTF-8), where the system keeps one
// (Windows); nothing where it does not.
std::optional<std::string> listSeparatorSetting();

// The folder part of a path and the name part, split at the system's separators
// ('/' here, '\' and '/' on Windows); a path without a folder has the folder ".".
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);
// folder + the system's separator + name.
std::string joinPath(const std::string& folder, const std::string& name);

} // namespace platform::os
