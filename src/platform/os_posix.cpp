// The file layer's system calls for POSIX systems. Errors leave here as EInOutError with
// the Windows-numbered code that the messages are built on.

#include "platform/os.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::os {

struct ReadHandle {
    int fd = -1;
    std::uint64_t size = 0;
};

struct WriteHandle {
    std::string target;
    std::string temp;
    std::string folder;
    int fd = -1;       // the temporary file
    int targetFd = -1; // the existing target, held locked while it is replaced
};

namespace {

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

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

constexpr std::size_t kSuffixLength = 8;

std::string randomSuffix() {
    static std::mt19937 generator{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s(kSuffixLength, 'x');
    for (auto& c : s)
        c = letters[generator() % (sizeof letters - 1)];
    return s;
}

// The name of a temporary file for a replacement of base: "." + base + "." + 8 letters
// or digits + ".tmp".
bool isTemporaryName(const std::string& name, const std::string& base) {
    const std::string prefix = "." + base + ".";
    const std::string suffix = ".tmp";
    if (name.size() != prefix.size() + kSuffixLength + suffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < prefix.size() + kSuffixLength; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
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

ReadFile openForReading(const std::string& path) {
    ReadFile h(new ReadHandle);
    h->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (h->fd < 0)
        fail(errno, path);
    struct stat st {};
    if (::fstat(h->fd, &st) != 0)
        fail(errno, path);
    if (S_ISDIR(st.st_mode))
        throw EInOutError(5);
    h->size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    lockOrFail(h->fd, LOCK_SH);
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

std::uint64_t fileSize(const ReadHandle& h) noexcept {
    return h.size;
}

void closeReading(ReadFile h) {
    const int fd = h->fd;
    h->fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        throw EInOutError(ioCodeFromErrno(errno));
}

WriteFile beginReplace(const std::string& target) {
    WriteFile h(new WriteHandle);
    h->target = target;
    h->folder = folderOf(target);

    mode_t mode = 0666; // a new file: the user's umask applies at creation
    bool keepMode = false;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw EInOutError(5);
        // A file without any write permission bit is read-only for everyone, root too,
        // even though root could write it.
        if ((st.st_mode & 0222) == 0)
            throw EInOutError(5);
        if (::access(target.c_str(), W_OK) != 0)
            fail(errno, target);
        h->targetFd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        if (h->targetFd < 0)
            fail(errno, target);
        lockOrFail(h->targetFd, LOCK_EX);
        mode = st.st_mode & 07777;
        keepMode = true;
    } else if (errno != ENOENT) {
        fail(errno, target);
    }

    const auto slash = target.find_last_of('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (keepMode)
        removeAbandonedTemporaries(h->folder, base);
    for (int attempt = 0;; ++attempt) {
        h->temp = h->folder + "/." + base + "." + randomSuffix() + ".tmp";
        h->fd = ::open(h->temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (h->fd >= 0)
            break;
        if (errno != EEXIST || attempt > 100)
            fail(errno, target);
    }
    if (keepMode && ::fchmod(h->fd, mode) != 0)
        fail(errno, target);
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

void commitReplace(WriteFile h) {
    // Any throw below drops h, whose deleter removes the temporary file.
    if (::fsync(h->fd) != 0)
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
    // The rename itself must survive a power cut too. File systems that cannot sync a
    // folder say so with EINVAL; the new file is in place either way.
    const int dir = ::open(h->folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        const int rc = ::fsync(dir);
        const int err = errno;
        ::close(dir);
        if (rc != 0 && err != EINVAL && err != ENOTSUP)
            throw EInOutError(ioCodeFromErrno(err));
    }
}

bool isRegularFile(const std::string& path) noexcept {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string executablePath() {
    std::string buffer(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0)
        throw EInOutError(ioCodeFromErrno(errno));
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

} // namespace platform::os
