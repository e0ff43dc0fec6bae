#include "platform/errno_codes.h"

#include <cerrno>

namespace platform {

int ioCodeFromErrno(int err, bool missingFolder) {
    switch (err) {
    case ENOENT: return missingFolder ? 3 : 2; // file / path not found
    case ENOTDIR: return 3;                    // a part of the path is a file: path not found
    case EMFILE:
    case ENFILE:
        return 4; // too many open files
    // Access denied. A folder opened as a file, and a read-only file system, give it on
    // Windows too.
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return 5;
    case EBADF: return 6;   // the handle is invalid
    case ENOMEM: return 8;  // not enough memory
    case EXDEV: return 17;  // cannot move the file to a different disk drive
    case ENODEV: return 20; // the system cannot find the device specified
#ifdef ENOMEDIUM
    case ENOMEDIUM: return 21; // the device is not ready (no medium in the drive)
#endif
    case ESPIPE:
        return 25; // the drive cannot locate a specific area
    // Another program holds the file: a lock, or a running program's image.
    case EWOULDBLOCK:
    case ETXTBSY: return 32;
    case ENOSPC:
    case EDQUOT: return 112; // not enough space on the disk
    case ENXIO: return 55;   // the device does not exist
    case ENOSYS:
    case EOPNOTSUPP: return 50;    // the request is not supported
    case EEXIST: return 80;        // the file exists
    case EINVAL: return 87;        // the parameter is incorrect
    case EPIPE: return 109;        // the pipe has been ended
    case EILSEQ: return 123;       // the file name syntax is incorrect
    case ENOTEMPTY: return 145;    // the directory is not empty
    case ENOLCK: return 167;       // unable to lock a region of a file
    case EBUSY: return 170;        // the requested resource is in use
    case ENAMETOOLONG: return 206; // the file name is too long
    case EFBIG:
    case EOVERFLOW: return 223; // the file size exceeds the limit allowed
    case EINTR:
    case ECANCELED: return 995; // the operation was aborted
    case EIO: return 1117;      // an I/O device error
#ifdef EREMOTEIO
    case EREMOTEIO: return 1117;
#endif
    case EMLINK: return 1142;   // too many links to the file
    case EDEADLK: return 33;    // another process has locked a portion of the file
    case ESTALE: return 59;     // an unexpected network error
    case ETIMEDOUT: return 121; // the semaphore timeout period has expired
#ifdef EUCLEAN
    case EUCLEAN: return 1392; // the file or directory is corrupted and unreadable
#endif
    case ELOOP: return 1921; // the name of the file cannot be resolved by the system
    default: return kUnmappedErrnoBase | err;
    }
}

} // namespace platform
