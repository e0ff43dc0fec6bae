#pragma once
// A backup beside a file: its bytes as they once were, in a file of their own. The rules
// stand here, the same on every system; the calls they rest on are the system's (os.h).

#include <string>
#include <string_view>

namespace platform {

struct BackupOutcome {
    enum class Kind {
        Written,   // the backup holds the bytes
        LeftAlone, // what stands at its name is no file to replace (see writeBackup)
        Failed,    // the backup is as it was: code says why, numbered as on Windows
    };
    Kind kind = Kind::Failed;
    int code = 0;
};

// Puts bytes at the name backup, in place of what was there: through a temporary file beside
// it that is complete and on the disk before it takes the name, so that the backup is at
// every moment the old one or the new one whole. The new file takes the permission bits,
// owner and attributes of original, the file it is the backup of. A read-only file at the
// name is a backup the user means to keep, and a folder is no backup: both are left alone.
// A link or any other file there is replaced, never followed or written into; so is a
// read-only one that is original itself, under a second name, which is no backup at all.
// Temporary files of the backup that an earlier attempt left go first, and this one leaves
// none. Another program that has the backup open for a moment is waited for, as for a
// file being replaced. Never throws: a backup that cannot be made leaves the caller's work
// as it was.
BackupOutcome writeBackup(const std::string& backup, std::string_view bytes,
                          const std::string& original) noexcept;

} // namespace platform
