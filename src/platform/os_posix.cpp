// The file layer's system calls for POSIX systems. Errors leave here as EInOutError with
// the Windows-numbered code that the messages are built on.

#include "platform/os.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "platform/errno_codes.h"
#include "platform/tempname.h"

namespace platform::os {

struct ReadHandle {
    int fd = -1;
    FileStamp stamp;
};

struct WriteHandle {
    std::string target;
    std::string temp;
    std::string folder;
    int fd = -1;       // the temporary file
    int targetFd = -1; // the existing target, held locked while it is replaced
};

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

namespace {

bool folderExists(const std::string& path) {
    struct stat st {};
    return ::stat(folderOf(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

[[noreturn]] void fail(int err, const std::string& path) {
    throw EInOutError(ioCodeFromErrno(err, err == ENOENT && !folderExists(path)));
}

void closeQuietly(int& fd) noexcept {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Another copy of the program that reads or writes the file holds a lock on it; a write
// must not go on meanwhile, nor a read while someone writes.
void lockOrFail(int fd, int operation) {
    while (::flock(fd, operation | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            throw EInOutError(kSharingViolation);
        throw EInOutError(ioCodeFromErrno(errno));
    }
}

// A replacement cut short by a crash or a kill leaves its temporary file behind. Whoever
// holds the lock on the file being replaced is the only one replacing it, so every such
// file found then is abandoned and goes; anything that fails here is left as it is.
void removeAbandonedTemporaries(const std::string& folder, const std::string& base) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (isTemporaryName(entry->d_name, base))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

FileStamp stampOf(const struct stat& st) {
    FileStamp s;
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.file = static_cast<std::uint64_t>(st.st_ino);
    s.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    s.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

// The file that path names once the symbolic links in its last part are followed: the
// file to replace, in its own folder, so that the link stays a link. A link that points
// nowhere yet names the file it would point to.
std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0)
            fail(errno, current);
        link.resize(static_cast<std::size_t>(n));
        current = !link.empty() && link.front() == '/' ? link : joinPath(folderOf(current), link);
    }
    throw EInOutError(ioCodeFromErrno(ELOOP));
}

// What a file system or the user's rights may refuse when a new file is to take an old
// one's owner, mode and attributes: FAT has no owners or modes (FUSE gives ENOSYS), some
// systems no extended attributes, and only root may give a file away. The new file is
// then written without them; any other failure is one of the disk's.
bool mayGoWithout(int err) {
    return err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP || err == EPERM || err == EINVAL;
}

// Extended attributes (access control lists are kept as such) that the system lets this
// user read on the old file and set on the new one; what it refuses is left behind.
void copyExtendedAttributes(int oldFd, int newFd) {
    std::vector<char> names;
    for (;;) {
        const ssize_t size = ::flistxattr(oldFd, nullptr, 0);
        if (size <= 0)
            return; // none, or none the system keeps
        names.resize(static_cast<std::size_t>(size));
        const ssize_t n = ::flistxattr(oldFd, names.data(), names.size());
        if (n >= 0) {
            names.resize(static_cast<std::size_t>(n));
            break;
        }
        if (errno != ERANGE)
            return;
        // The list grew between the two calls: ask again.
    }
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        const ssize_t size = ::fgetxattr(oldFd, name, nullptr, 0);
        if (size < 0)
            continue;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t n = ::fgetxattr(oldFd, name, value.data(), value.size());
        if (n < 0)
            continue;
        if (::fsetxattr(newFd, name, value.data(), static_cast<std::size_t>(n), 0) != 0 &&
            !mayGoWithout(errno) && errno != EACCES)
            throw EInOutError(ioCodeFromErrno(errno));
    }
}

// A rename must survive a power cut too. File systems that cannot sync a folder say so
// with EINVAL; the new file is in place either way.
void syncFolder(const std::string& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    const int rc = ::fsync(dir);
    const int err = errno;
    ::close(dir);
    if (rc != 0 && err != EINVAL && err != ENOTSUP)
        throw EInOutError(ioCodeFromErrno(err));
}

// The new file takes what the old one had and this user may give it: its owner and group
// (root always can; anyone else only a group of their own, also when the owner is someone
// else's), its extended attributes (access control lists among them) and its permission
// bits. The owner goes first, since changing it may clear the set-id bits, and the mode
// last, since an access control list sets the permission bits too.
void keepOwnerModeAndAttributes(int oldFd, int newFd, const struct stat& old) {
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        if (::fchown(newFd, old.st_uid, old.st_gid) != 0) {
            if (!mayGoWithout(errno))
                throw EInOutError(ioCodeFromErrno(errno));
            // The group alone, where this user belongs to it.
            if (::fchown(newFd, static_cast<uid_t>(-1), old.st_gid) != 0 && !mayGoWithout(errno))
                throw EInOutError(ioCodeFromErrno(errno));
        }
    }
    copyExtendedAttributes(oldFd, newFd);
    if (::fchmod(newFd, old.st_mode & 07777) != 0 && !mayGoWithout(errno))
        throw EInOutError(ioCodeFromErrno(errno));
}

// The temporary file beside h.target, made only by this call, with the given mode (the
// user's umask applies).
void createTemporary(WriteHandle& h, mode_t mode) {
    const std::string base = nameOf(h.target);
    for (int attempt = 0;; ++attempt) {
        h.temp = joinPath(h.folder, temporaryNameFor(base));
        h.fd = ::open(h.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (h.fd >= 0)
            return;
        if (errno != EEXIST || attempt > 100)
            fail(errno, h.target);
    }
}

} // namespace

void HandleDeleter::operator()(ReadHandle* h) const noexcept {
    closeQuietly(h->fd);
    delete h;
}

void HandleDeleter::operator()(WriteHandle* h) const noexcept {
    if (h->fd >= 0) {
        closeQuietly(h->fd);
        ::unlink(h->temp.c_str());
    }
    closeQuietly(h->targetFd);
    delete h;
}

ReadHandlePtr openForReading(const std::string& path) {
    ReadHandlePtr h(new ReadHandle);
    // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
    h->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (h->fd < 0)
        fail(errno, path);
    struct stat st {};
    if (::fstat(h->fd, &st) != 0)
        fail(errno, path);
    if (!S_ISREG(st.st_mode))
        throw EInOutError(5);
    if (::fcntl(h->fd, F_SETFL, ::fcntl(h->fd, F_GETFL) & ~O_NONBLOCK) != 0)
        fail(errno, path);
    lockOrFail(h->fd, LOCK_SH);
    // Read once the lock is held: no copy of the program can be writing the file now.
    if (::fstat(h->fd, &st) != 0)
        fail(errno, path);
    h->stamp = stampOf(st);
    return h;
}

std::size_t read(ReadHandle& h, char* data, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(h.fd, data, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            throw EInOutError(ioCodeFromErrno(errno));
    }
}

FileStamp stamp(const ReadHandle& h) noexcept {
    return h.stamp;
}

void closeReading(ReadHandlePtr h) {
    const int fd = h->fd;
    h->fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        throw EInOutError(ioCodeFromErrno(errno));
}

WriteHandlePtr beginReplace(const std::string& target, const std::optional<FileStamp>& expected) {
    WriteHandlePtr h(new WriteHandle);
    h->target = followLinks(target);
    h->folder = folderOf(h->target);

    mode_t mode = 0666; // a new file: the user's umask applies at creation
    bool keepOwnerAndMode = false;
    struct stat held {};
    if (struct stat st{}; ::stat(h->target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            throw EInOutError(5);
        // A file without any write permission bit is read-only for everyone, root too,
        // even though root could write it.
        if ((st.st_mode & 0222) == 0)
            throw EInOutError(5);
        if (::access(h->target.c_str(), W_OK) != 0)
            fail(errno, target);
        h->targetFd = ::open(h->target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (h->targetFd < 0)
            fail(errno, target);
        lockOrFail(h->targetFd, LOCK_EX);
        if (::fstat(h->targetFd, &held) != 0)
            fail(errno, target);
        if (!S_ISREG(held.st_mode))
            throw EInOutError(5);
        if (expected) {
            // The file held must still be the one at the path (another copy may have put a
            // new one in place before the lock was ours), and the version last seen.
            struct stat now {};
            const bool inPlace = ::stat(h->target.c_str(), &now) == 0 &&
                                 now.st_dev == held.st_dev && now.st_ino == held.st_ino;
            if (!inPlace || stampOf(held) != *expected)
                throw VersionChanged();
        }
        mode = held.st_mode & 07777;
        keepOwnerAndMode = true;
    } else if (errno != ENOENT) {
        fail(errno, target);
    }
    // A file that has gone since it was read leaves nothing on disk to lose: the catalog in
    // memory is written as a new file.

    if (keepOwnerAndMode)
        removeAbandonedTemporaries(h->folder, nameOf(h->target));
    createTemporary(*h, mode);
    if (keepOwnerAndMode)
        keepOwnerModeAndAttributes(h->targetFd, h->fd, held);
    return h;
}

WriteHandlePtr beginReplaceName(const std::string& target, const std::string& like) {
    WriteHandlePtr h(new WriteHandle);
    h->target = target;
    h->folder = folderOf(target);
    struct Model {
        int fd;
        ~Model() { closeQuietly(fd); }
    } model{::open(like.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    struct stat st {};
    const bool seen = model.fd >= 0 && ::fstat(model.fd, &st) == 0 && S_ISREG(st.st_mode);
    removeAbandonedTemporaries(h->folder, nameOf(target));
    createTemporary(*h, seen ? st.st_mode & 07777 : 0666);
    if (seen)
        keepOwnerModeAndAttributes(model.fd, h->fd, st);
    return h;
}

void writeAll(WriteHandle& h, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(h.fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EInOutError(ioCodeFromErrno(errno));
        }
        if (n == 0)
            throw EInOutError(ioCodeFromErrno(ENOSPC));
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

FileStamp commitReplace(WriteHandlePtr h) {
    // Any throw below drops h, whose deleter removes the temporary file.
    if (::fsync(h->fd) != 0)
        throw EInOutError(ioCodeFromErrno(errno));
    // The stamp of the complete file; renaming it does not change it.
    struct stat st {};
    if (::fstat(h->fd, &st) != 0)
        throw EInOutError(ioCodeFromErrno(errno));
    const int fd = h->fd;
    h->fd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        ::unlink(h->temp.c_str());
        throw EInOutError(ioCodeFromErrno(errno));
    }
    if (::rename(h->temp.c_str(), h->target.c_str()) != 0) {
        const int err = errno;
        ::unlink(h->temp.c_str());
        throw EInOutError(ioCodeFromErrno(err));
    }
    try {
        syncFolder(h->folder);
    } catch (const EInOutError& e) {
        throw ReplacedNotDurable(e.ErrorCode, stampOf(st));
    }
    return stampOf(st);
}

std::optional<FileStamp> createNew(const std::string& path) {
    const std::string target = followLinks(path);
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        struct stat st {};
        if (errno == EEXIST && ::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            throw EInOutError(5); // a folder of that name: no file can be made there
        if (errno == EEXIST)
            return std::nullopt;
        fail(errno, target);
    }
    struct stat st {};
    const bool ok = ::fsync(fd) == 0 && ::fstat(fd, &st) == 0;
    const int err = errno;
    if (::close(fd) != 0 && ok && errno != EINTR)
        throw EInOutError(ioCodeFromErrno(errno));
    if (!ok)
        throw EInOutError(ioCodeFromErrno(err));
    syncFolder(folderOf(target));
    return stampOf(st);
}

std::optional<FileStamp> currentStamp(const std::string& path) noexcept {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return stampOf(st);
}

bool timeMayRepeat(const FileStamp& stamp) noexcept {
    constexpr std::int64_t kCoarsest = 2'000'000'000; // in nanoseconds, as the stamp
    struct timespec now {};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return true;
    const std::int64_t nowNs = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    // A second more for times rounded up, and for a clock of the file system that is a
    // little ahead of this one's (a network share, a FUSE driver).
    return stamp.modified > nowNs - kCoarsest - 1'000'000'000;
}

Entry entryAt(const std::string& path) noexcept {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return Entry::None;
    if (S_ISDIR(st.st_mode))
        return Entry::Folder;
    if (S_ISREG(st.st_mode) && ((st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0))
        return Entry::ReadOnlyFile;
    return Entry::Other;
}

bool existsAsFile(const std::string& path) noexcept {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string executablePath() {
    std::string buffer(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0)
        throw EInOutError(ioCodeFromErrno(errno));
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

std::optional<std::string> listSeparatorSetting() {
    // POSIX locales have no list separator: the caller goes by the decimal mark.
    return std::nullopt;
}

} // namespace platform::os
