#include "platform/errors.h"

#include <cerrno>

namespace platform {

EInOutError::EInOutError(int code) : Exception(ioErrorText(code)), ErrorCode(code) {}

std::string ioErrorText(int code) {
    switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
    }
}

int ioCodeFromErrno(int err, bool missingFolder) {
    switch (err) {
    case ENOENT: return missingFolder ? 3 : 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return 5;
    case EWOULDBLOCK: return kSharingViolation;
    case ENOSPC:
    case EDQUOT: return 112;
    case EINVAL: return 87;        // the parameter is incorrect
    case ENAMETOOLONG: return 206; // the file name is too long
    case EIO: return 1117;  // the request could not be performed because of an I/O device error
    case EFBIG: return 223; // the file size exceeds the limit allowed
    case ENOMEM: return 8;  // not enough memory
    default:
        // Codes of their own, clear of the Windows ones, so the message still tells the
        // operating system's number.
        return 0x20000000 | err;
    }
}

} // namespace platform
