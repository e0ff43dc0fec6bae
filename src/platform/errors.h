#pragma once
// Failures that the program reports to the user. Every handler lets these escape to the
// application object, which shows them in the error message box and carries on.

#include <stdexcept>
#include <string>

namespace platform {

// The root of the program's own failures. what() is UTF-8 text meant for the user.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failed file operation. ErrorCode is numbered as on Windows (2 file not found,
// 5 access denied, 32 in use by another program, 112 disk full, ...), because those are
// the numbers the messages and the users' habits are built on.
class EInOutError : public Exception {
public:
    explicit EInOutError(int code);
    int ErrorCode;

protected:
    // A failure with the code whose text says more than the code's own text.
    EInOutError(int code, const std::string& text);
};

// The message text for an I/O error code, without a trailing period.
std::string ioErrorText(int code);

// A file that was to be replaced is no longer the version this program read or wrote:
// another program changed it meanwhile, and replacing it would destroy that change.
class VersionChanged : public Exception {
public:
    VersionChanged() : Exception("the file was changed by another program") {}
};

// The code for "another program holds the file" (a sharing violation on Windows).
inline constexpr int kSharingViolation = 32;

} // namespace platform
