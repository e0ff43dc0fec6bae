#pragma once
// Where errno is the source of a failure (POSIX systems), the Windows-numbered code the
// messages are built on.

namespace platform {

// The code Windows gives for the same cause as the errno of a failed file operation.
// ENOENT gives 2; callers that know the folder itself is missing pass missingFolder so
// that it gives 3. An errno with no Windows counterpart gets a code of its own, clear of
// the Windows ones, so that the message still tells the system's number.
int ioCodeFromErrno(int err, bool missingFolder = false);

// The first of the codes of their own, for errnos Windows has no counterpart for.
inline constexpr int kUnmappedErrnoBase = 0x20000000;

} // namespace platform
