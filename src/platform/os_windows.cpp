// The file layer's system calls for Windows. Paths arrive in UTF-8 and every call is the
// wide-character one, so that Cyrillic file and folder names work whatever the system's
// ANSI code page is. Failures leave as EInOutError with the code GetLastError() gave:
// these are the very numbers the messages are built on.

#include "platform/os.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "platform/tempname.h"

namespace platform::os {

struct ReadHandle {
    HANDLE file = INVALID_HANDLE_VALUE;
    FileStamp stamp;
};

struct WriteHandle {
    std::wstring target; // the file to replace, links followed
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE; // the temporary file
    HANDLE held = INVALID_HANDLE_VALUE; // the existing target, held while it is replaced
    std::optional<FileStamp> heldStamp; // the version of the target that was held
};

namespace {

[[noreturn]] void failWith(DWORD code) {
    // A failed call that left no code still failed: "the device does not recognize the
    // command" rather than a success that would read as no error at all.
    throw EInOutError(code != ERROR_SUCCESS ? static_cast<int>(code) : ERROR_GEN_FAILURE);
}

[[noreturn]] void failWithLastError() {
    failWith(::GetLastError());
}

std::wstring widen(const std::string& utf8) {
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int n =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (n <= 0)
        failWithLastError(); // 1113: not UTF-8
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), n);
    return wide;
}

std::string narrow(const std::wstring& wide) {
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        failWithLastError();
    std::string utf8(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

void closeQuietly(HANDLE& h) noexcept {
    if (h != INVALID_HANDLE_VALUE)
        ::CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// The length of the part of a path that names a drive or a share and its root folder,
// which no split may cut: "C:" (the current folder of drive C), "C:\", "\", and
// "\\server\share\" (also "\\?\C:\", which reads as a share of server "?").
std::size_t rootLength(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':')
        return path.size() >= 3 && isSeparator(path[2]) ? 3 : 2;
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        std::size_t i = 2;
        for (int part = 0; part < 2 && i < path.size(); ++part) {
            while (i < path.size() && !isSeparator(path[i]))
                ++i;
            if (i < path.size())
                ++i;
        }
        return i;
    }
    return !path.empty() && isSeparator(path[0]) ? 1 : 0;
}

std::size_t lastSeparator(const std::string& path) {
    return path.find_last_of("\\/");
}

FileStamp stampOf(const BY_HANDLE_FILE_INFORMATION& info) {
    FileStamp s;
    s.device = info.dwVolumeSerialNumber;
    s.file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    s.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    s.modified =
        static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                  info.ftLastWriteTime.dwLowDateTime);
    return s;
}

// Opens whatever is at path (a folder too, links followed) only to look at it: shared with
// everyone, so that it never stands in another program's way.
HANDLE openToLookAt(const std::wstring& path) {
    return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool informationOf(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE h = openToLookAt(path);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = ::GetFileInformationByHandle(h, &info) != 0;
    ::CloseHandle(h);
    return ok;
}

// The path of an open file once every link on the way is followed, so that a replacement
// goes to the file a link points to, in that file's folder, and the link stays. Where the
// system cannot tell (some network shares), the path as given.
std::wstring finalPathOf(HANDLE h, const std::wstring& given) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0)
            return given;
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(n + 1);
    }
}

// A replacement cut short by a crash or a kill leaves its temporary file behind. Whoever
// holds the file being replaced is the only one replacing it, so every such file found
// then is abandoned and goes; anything that fails here is left as it is.
void removeAbandonedTemporaries(const std::string& folder, const std::string& base) {
    const std::wstring pattern = widen(joinPath(folder, "." + base + ".*.tmp"));
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = narrow(found.cFileName);
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && isTemporaryName(name, base))
            ::DeleteFileW(widen(joinPath(folder, name)).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

// Another program that has the file open for a moment (an indexing or backup tool, an
// antivirus scan, a spreadsheet or an editor reading it) stands in the way of opening it
// for the replacement, and of the replacement itself, which Windows refuses while anyone
// has the file open. Such programs let go soon: the step is tried again after growing
// waits, about a second in all, as the most careful Windows programs do. False, without
// waiting, once the waits are used up.
bool waitBeforeTryingAgain(std::size_t& attempt) {
    static constexpr DWORD kWaits[] = {10, 20, 40, 80, 160, 240, 240, 240};
    if (attempt >= std::size(kWaits))
        return false;
    ::Sleep(kWaits[attempt++]);
    return true;
}

bool isSharingConflict(DWORD code) {
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

// After a replacement that stays refused: whether another program's open handle is what
// refuses it. A file that may be deleted here but not replaced is open in another program
// that lets others delete it; one that cannot even be opened for deleting, for sharing's
// sake, is open in one that does not. Only a plain "access denied" is no one's handle.
bool heldByAnotherProgram(const std::wstring& path) {
    HANDLE probe = ::CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return isSharingConflict(::GetLastError());
    ::CloseHandle(probe);
    return true;
}

// What a file's attributes say beyond its permissions, carried over to its replacement.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The temporary file beside the target, made only by this call and shared with no one:
// the file is the replacement's own until it is in place.
void createTemporary(WriteHandle& h, DWORD attributes) {
    const std::string targetPath = narrow(h.target);
    const std::string folder = folderOf(targetPath);
    const std::string base = nameOf(targetPath);
    for (int attempt = 0;; ++attempt) {
        h.temp = widen(joinPath(folder, temporaryNameFor(base)));
        h.file = ::CreateFileW(h.temp.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, nullptr,
                               CREATE_NEW, attributes, nullptr);
        if (h.file != INVALID_HANDLE_VALUE)
            return;
        const DWORD err = ::GetLastError();
        if ((err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) || attempt > 100)
            failWith(err);
    }
}

// The attributes that a new file takes from the one it stands for.
DWORD keptAttributes(DWORD attributes) {
    attributes &= kKeptAttributes;
    return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

} // namespace

std::string folderOf(const std::string& path) {
    const std::size_t root = rootLength(path);
    const std::size_t slash = lastSeparator(path);
    if (slash == std::string::npos || slash < root)
        return root > 0 ? path.substr(0, root) : std::string(".");
    return path.substr(0, std::max(slash, root));
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = lastSeparator(path);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(std::max(start, rootLength(path)));
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    if (isSeparator(folder.back()) || (folder.size() == 2 && folder[1] == ':'))
        return folder + name;
    return folder + "\\" + name;
}

void HandleDeleter::operator()(ReadHandle* h) const noexcept {
    closeQuietly(h->file);
    delete h;
}

void HandleDeleter::operator()(WriteHandle* h) const noexcept {
    if (h->file != INVALID_HANDLE_VALUE) {
        closeQuietly(h->file);
        ::DeleteFileW(h->temp.c_str());
    }
    closeQuietly(h->held);
    delete h;
}

ReadHandlePtr openForReading(const std::string& path) {
    const std::wstring wide = widen(path);
    ReadHandlePtr h(new ReadHandle);
    // Others may read the file meanwhile, but not write it: a program writing it (another
    // copy of this one among them) makes this fail with 32, and none can start to. One
    // that holds it only for a moment (a scan, another copy's save) is waited for, as the
    // replacement waits: the check of the file's bytes before a save reads it too.
    for (std::size_t attempt = 0;;) {
        h->file = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (h->file != INVALID_HANDLE_VALUE)
            break;
        const DWORD err = ::GetLastError();
        // A folder gives 5 here: it opens only with backup semantics.
        if (!isSharingConflict(err) || !waitBeforeTryingAgain(attempt))
            failWith(err);
    }
    // A pipe, a console or a device is no catalog.
    if (::GetFileType(h->file) != FILE_TYPE_DISK)
        throw EInOutError(ERROR_ACCESS_DENIED);
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(h->file, &info))
        failWithLastError();
    h->stamp = stampOf(info);
    return h;
}

std::size_t read(ReadHandle& h, char* data, std::size_t size) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(h.file, data, chunk, &got, nullptr))
        failWithLastError();
    return got;
}

FileStamp stamp(const ReadHandle& h) noexcept {
    return h.stamp;
}

void closeReading(ReadHandlePtr h) {
    HANDLE file = h->file;
    h->file = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(file))
        failWithLastError();
}

WriteHandlePtr beginReplace(const std::string& target, const std::optional<FileStamp>& expected) {
    WriteHandlePtr h(new WriteHandle);
    const std::wstring given = widen(target);
    h->target = given;

    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    // The existing file is held with write access and shared for reading only: whoever has
    // it open for reading or writing without sharing makes this fail with 32, and no one
    // can open it for reading or writing until the replacement is done. A read-only file
    // fails here with 5.
    DWORD openError = ERROR_SUCCESS;
    for (std::size_t attempt = 0;;) {
        h->held = ::CreateFileW(given.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h->held != INVALID_HANDLE_VALUE)
            break;
        openError = ::GetLastError();
        if (!isSharingConflict(openError) || !waitBeforeTryingAgain(attempt))
            break;
    }
    if (h->held != INVALID_HANDLE_VALUE) {
        if (::GetFileType(h->held) != FILE_TYPE_DISK)
            throw EInOutError(ERROR_ACCESS_DENIED);
        BY_HANDLE_FILE_INFORMATION info;
        if (!::GetFileInformationByHandle(h->held, &info))
            failWithLastError();
        // Windows refuses to open a read-only file for writing, but a file system that
        // emulates the attribute may not, for an administrator; it is checked itself.
        if (info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
            throw EInOutError(ERROR_ACCESS_DENIED);
        h->heldStamp = stampOf(info);
        if (expected && *h->heldStamp != *expected)
            throw VersionChanged();
        attributes = keptAttributes(info.dwFileAttributes);
        h->target = finalPathOf(h->held, given);
    } else if (openError != ERROR_FILE_NOT_FOUND) {
        // 3 for a missing folder, 5 for a folder of that name or a read-only file, 32 for
        // a file another program holds (still, after the waits).
        failWith(openError);
    }
    // A file that has gone since it was read leaves nothing on disk to lose: the catalog in
    // memory is written as a new file.

    if (h->held != INVALID_HANDLE_VALUE) {
        const std::string targetPath = narrow(h->target);
        removeAbandonedTemporaries(folderOf(targetPath), nameOf(targetPath));
    }
    createTemporary(*h, attributes);
    return h;
}

WriteHandlePtr beginReplaceName(const std::string& target, const std::string& like) {
    WriteHandlePtr h(new WriteHandle);
    h->target = widen(target);
    const DWORD model = ::GetFileAttributesW(widen(like).c_str());
    removeAbandonedTemporaries(folderOf(target), nameOf(target));
    createTemporary(*h, model == INVALID_FILE_ATTRIBUTES ? FILE_ATTRIBUTE_NORMAL
                                                         : keptAttributes(model));
    return h;
}

void writeAll(WriteHandle& h, const char* data, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(h.file, data, chunk, &written, nullptr))
            failWithLastError(); // 112 on a full disk
        if (written == 0)
            failWith(ERROR_DISK_FULL);
        data += written;
        size -= written;
    }
}

FileStamp commitReplace(WriteHandlePtr h) {
    // Any throw below drops h, whose deleter removes the temporary file.
    if (!::FlushFileBuffers(h->file))
        failWithLastError();
    HANDLE file = h->file;
    h->file = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(file)) {
        const DWORD err = ::GetLastError();
        ::DeleteFileW(h->temp.c_str());
        failWith(err);
    }
    // The stamp is taken once the file is closed: closing a written file may still set its
    // time of last write. Renaming it changes none of what the stamp holds.
    BY_HANDLE_FILE_INFORMATION info;
    if (!informationOf(h->temp, info)) {
        const DWORD err = ::GetLastError();
        ::DeleteFileW(h->temp.c_str());
        failWith(err);
    }
    // The old file is let go only now, for the replace: Windows replaces no file that is
    // open, not even by the program replacing it.
    closeQuietly(h->held);
    // Atomic on NTFS: at every moment the catalog is the old file or the new one, whole.
    for (std::size_t attempt = 0;;) {
        if (::MoveFileExW(h->temp.c_str(), h->target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return stampOf(info);
        DWORD err = ::GetLastError();
        // A file open in another program is refused with 5 (or 32), though it may be
        // written: the program that has it open may let go in a moment.
        const bool refused = err == ERROR_ACCESS_DENIED || isSharingConflict(err);
        if (refused && waitBeforeTryingAgain(attempt)) {
            // The file is no longer held meanwhile: another program that replaced it in
            // the while must not lose its version to this one.
            BY_HANDLE_FILE_INFORMATION now;
            if (h->heldStamp && informationOf(h->target, now) && stampOf(now) != *h->heldStamp) {
                ::DeleteFileW(h->temp.c_str());
                throw VersionChanged();
            }
            continue;
        }
        // Still refused: say that another program holds the file, where that is the reason.
        if (refused && heldByAnotherProgram(h->target))
            err = ERROR_SHARING_VIOLATION;
        ::DeleteFileW(h->temp.c_str());
        failWith(err);
    }
}

std::optional<FileStamp> createNew(const std::string& path) {
    const std::wstring wide = widen(path);
    HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                             nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        BY_HANDLE_FILE_INFORMATION info;
        const bool folder = (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS ||
                             err == ERROR_ACCESS_DENIED) &&
                            informationOf(wide, info) &&
                            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        if (folder)
            throw EInOutError(ERROR_ACCESS_DENIED); // no file can be made there
        if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS)
            return std::nullopt;
        failWith(err);
    }
    const bool flushed = ::FlushFileBuffers(h) != 0;
    const DWORD err = ::GetLastError();
    ::CloseHandle(h);
    if (!flushed)
        failWith(err);
    BY_HANDLE_FILE_INFORMATION info;
    if (!informationOf(wide, info))
        failWithLastError();
    return stampOf(info);
}

std::optional<FileStamp> currentStamp(const std::string& path) noexcept {
    try {
        BY_HANDLE_FILE_INFORMATION info;
        if (!informationOf(widen(path), info))
            return std::nullopt;
        return stampOf(info);
    } catch (...) {
        return std::nullopt;
    }
}

bool timeMayRepeat(const FileStamp& stamp) noexcept {
    constexpr std::int64_t kCoarsest = 2 * 10'000'000; // in 100 ns, as the stamp: FAT's 2 s
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    const auto nowTicks =
        static_cast<std::int64_t>((std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime);
    // A second more for times rounded up, and for the clock of a network share that is a
    // little ahead of this one's.
    return stamp.modified > nowTicks - kCoarsest - 10'000'000;
}

Entry entryAt(const std::string& path) noexcept {
    try {
        // The attributes of a link are its own: a link is not followed.
        const DWORD there = ::GetFileAttributesW(widen(path).c_str());
        if (there == INVALID_FILE_ATTRIBUTES)
            return Entry::None;
        if (there & FILE_ATTRIBUTE_DIRECTORY)
            return Entry::Folder;
        if (there & FILE_ATTRIBUTE_READONLY)
            return Entry::ReadOnlyFile;
        return Entry::Other;
    } catch (...) {
        return Entry::None; // a name that is not UTF-8 names nothing
    }
}

bool existsAsFile(const std::string& path) noexcept {
    try {
        BY_HANDLE_FILE_INFORMATION info;
        return informationOf(widen(path), info) &&
               !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    } catch (...) {
        return false;
    }
}

std::string executablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            failWithLastError();
        if (n < path.size()) {
            path.resize(n);
            return narrow(path);
        }
        path.resize(path.size() * 2); // cut short: try a longer buffer
    }
}

std::optional<std::string> listSeparatorSetting() {
    // At most four characters and the terminating null, by the documentation of the setting.
    wchar_t buffer[8] = {};
    const int n = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SLIST, buffer,
                                    static_cast<int>(std::size(buffer)));
    if (n <= 1)
        return std::nullopt;
    return narrow(std::wstring(buffer, static_cast<std::size_t>(n - 1)));
}

} // namespace platform::os
