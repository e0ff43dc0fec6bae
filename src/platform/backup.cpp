#include "platform/backup.h"

#include "platform/files.h"
#include "platform/os.h"

namespace platform {

namespace {
// What a failure that is no system call's (no memory for a name) is reported as: Windows'
// "not enough memory".
constexpr int kNotEnoughMemory = 8;
} // namespace

BackupOutcome writeBackup(const std::string& backup, std::string_view bytes,
                          const std::string& original) noexcept {
    using Kind = BackupOutcome::Kind;
    try {
        switch (os::entryAt(backup)) {
        case os::Entry::Folder: return {Kind::LeftAlone};
        case os::Entry::ReadOnlyFile:
            if (!sameFile(backup, original))
                return {Kind::LeftAlone};
            break;
        case os::Entry::None:
        case os::Entry::Other: break;
        }
        os::WriteHandlePtr h = os::beginReplaceName(backup, original);
        os::writeAll(*h, bytes.data(), bytes.size());
        try {
            os::commitReplace(std::move(h));
        } catch (const os::ReplacedNotDurable&) {
            // The backup is in place; only a power cut now could take its name from it.
        }
        return {Kind::Written};
    } catch (const EInOutError& e) {
        return {Kind::Failed, e.ErrorCode};
    } catch (...) {
        return {Kind::Failed, kNotEnoughMemory};
    }
}

} // namespace platform
