/* A preloadable library that makes chosen system calls fail, so that tests can see what
 * the program does on a disk that fails or fills up without needing such a disk.
 *
 *   LD_PRELOAD=libbrelvo_failinject.so
 *   FAILINJECT_CALL=write      the call to fail: read, write, fsync, rename or link
 *   FAILINJECT_AFTER=3         let this many matching calls succeed, fail every later one
 *                              (a full disk stays full); 0 when unset
 *   FAILINJECT_TIMES=1         fail only this many matching calls after those, then let
 *                              every later one pass again (an error that passes); every
 *                              later call fails when unset
 *   FAILINJECT_ERRNO=28        the errno of the failure (28 is ENOSPC); EIO when unset
 *   FAILINJECT_MATCH=base.txt  count only calls on paths containing this text (for read,
 *                              write and fsync, the path the descriptor was opened with);
 *                              every call counts when unset
 *   FAILINJECT_BYTES=100000    for write only, instead of FAILINJECT_AFTER: a disk with this
 *                              much room left. Writes are cut short to what still fits, as
 *                              a real disk does; once nothing fits they fail with the errno
 *   FAILINJECT_PIECE=65536     for read: each matching call hands over at most this many
 *                              bytes, as a network file system may
 *   FAILINJECT_SIGNAL=9        instead of failing the call, the process gets this signal
 *                              there (9: killed at that very moment)
 *
 * Without FAILINJECT_CALL every call passes straight through.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <signal.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static long matchingCalls;

static int pathMatches(const char* path) {
    const char* match = getenv("FAILINJECT_MATCH");
    return match == NULL || *match == '\0' || (path != NULL && strstr(path, match) != NULL);
}

static int descriptorMatches(int fd) {
    const char* match = getenv("FAILINJECT_MATCH");
    if (match == NULL || *match == '\0')
        return 1;
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n < 0)
        return 0;
    path[n] = '\0';
    return strstr(path, match) != NULL;
}

static int isChosen(const char* call) {
    const char* chosen = getenv("FAILINJECT_CALL");
    return chosen != NULL && strcmp(chosen, call) == 0;
}

/* Counts a matching call of the chosen kind; true when it is one to fail, with errno set. */
static int shouldFail(int matches) {
    if (!matches)
        return 0;
    const char* after = getenv("FAILINJECT_AFTER");
    const long passed = after ? atol(after) : 0;
    const char* times = getenv("FAILINJECT_TIMES");
    const long call = matchingCalls++;
    if (call < passed || (times != NULL && call >= passed + atol(times)))
        return 0;
    const char* signal = getenv("FAILINJECT_SIGNAL");
    if (signal != NULL && *signal != '\0')
        raise(atoi(signal));
    const char* err = getenv("FAILINJECT_ERRNO");
    errno = err ? atoi(err) : EIO;
    return 1;
}

/* The real call, looked up once. (POSIX's way to turn dlsym's answer into a function
 * pointer without a cast that ISO C frowns on.) */
#define LOOK_UP(real, name)                                                                        \
    if (!real)                                                                                     \
    *(void**)(&real) = dlsym(RTLD_NEXT, name)

ssize_t read(int fd, void* buf, size_t count) {
    static ssize_t (*real)(int, void*, size_t);
    LOOK_UP(real, "read");
    if (!isChosen("read") || !descriptorMatches(fd))
        return real(fd, buf, count);
    if (shouldFail(1))
        return -1;
    const char* piece = getenv("FAILINJECT_PIECE");
    if (piece != NULL && (long long)count > atoll(piece))
        count = (size_t)atoll(piece);
    return real(fd, buf, count);
}

ssize_t write(int fd, const void* buf, size_t count) {
    static ssize_t (*real)(int, const void*, size_t);
    static long long room = -1;
    LOOK_UP(real, "write");
    if (!isChosen("write") || !descriptorMatches(fd))
        return real(fd, buf, count);
    const char* bytes = getenv("FAILINJECT_BYTES");
    if (bytes == NULL)
        return shouldFail(1) ? -1 : real(fd, buf, count);
    if (room < 0)
        room = atoll(bytes);
    if (room == 0) {
        const char* err = getenv("FAILINJECT_ERRNO");
        errno = err ? atoi(err) : ENOSPC;
        return -1;
    }
    if ((long long)count > room)
        count = (size_t)room;
    const ssize_t n = real(fd, buf, count);
    if (n > 0)
        room -= n;
    return n;
}

int fsync(int fd) {
    static int (*real)(int);
    LOOK_UP(real, "fsync");
    if (isChosen("fsync") && shouldFail(descriptorMatches(fd)))
        return -1;
    return real(fd);
}

int rename(const char* from, const char* to) {
    static int (*real)(const char*, const char*);
    LOOK_UP(real, "rename");
    if (isChosen("rename") && shouldFail(pathMatches(from) || pathMatches(to)))
        return -1;
    return real(from, to);
}

int link(const char* from, const char* to) {
    static int (*real)(const char*, const char*);
    LOOK_UP(real, "link");
    if (isChosen("link") && shouldFail(pathMatches(from) || pathMatches(to)))
        return -1;
    return real(from, to);
}
