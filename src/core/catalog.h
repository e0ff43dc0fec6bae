#pragma once
// The catalog in memory and on disk: the record store and the actor list, the state
// shared by the main window's handlers, and the catalog file: reading it, and the rewrite
// that replaces only the version this program last read or wrote.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/actorlist.h"
#include "core/record.h"
#include "core/recordstore.h"
#include "core/undo.h"
#include "platform/files.h"

namespace catalog {

inline constexpr char kCatalogFileName[] = "base.txt";
// The catalog as it was when the program read it, kept beside it once a rewrite of the run
// has replaced it (Catalog::BackupPath).
inline constexpr char kBackupFileName[] = "base.bak";

// base.bak still holds an older catalog than the one this run read: it could not be brought
// up to date. code: why, numbered as on Windows.
struct StaleBackup {
    int code = 0;
};

// Why the catalog file may not be rewritten from memory: a value that the window puts into
// words.
struct Refusal {
    enum class Kind {
        None,
        Unread,             // the loading could not open the file at all
        Incomplete,         // the loading failed part-way: some records were never read
        Unkept,             // the file holds what the records do not (unkept: what, where)
        UnreadableEncoding, // from `line` on, the file's text is in no encoding read here
        Changed,            // another program changed the file since this one read or wrote it
    };
    Refusal() = default;
    // A constructor rather than an aggregate's braces, so that a refusal may be spelt with
    // its kind alone wherever nothing more is to be said.
    Refusal(Kind kind, RecordStore::Unkept unkept = {}, int line = 0)
        : kind(kind), unkept(unkept), line(line) {}

    Kind kind = Kind::None;
    RecordStore::Unkept unkept;
    int line = 0;
    explicit operator bool() const { return kind != Kind::None; }
    bool operator==(const Refusal&) const = default;
};

// What a rewrite did, when the file layer raised no I/O error of its own.
struct RewriteOutcome {
    enum class Kind {
        Done,        // the new file is in place
        Refused,     // the file untouched: `refusal` says why
        NotWritable, // the file untouched: the record of `row` cannot be written (`problems`)
    };
    Kind kind = Kind::Done;
    Refusal refusal;
    int row = 0;
    std::vector<FieldProblem> problems;
    // Done, but the system could not make the new file's name survive a power cut: why,
    // numbered as on Windows; 0 when it could.
    int notDurable = 0;
    bool done() const { return kind == Kind::Done; }
};

class Catalog {
public:
    RecordStore records; // the record table sgTabl2 and the film list sgTabl
    ActorList actors;    // the items of the actor combo box
    // The steps of this run that changed the records, to be taken back and made again.
    UndoHistory history;

    int CurRow = 0;
    int EditMode = 0;
    std::string BasePath;
    platform::TextFile BaseFile; // open only inside loading or a rewrite
    // Where the catalog file as this run read it is kept once a rewrite has replaced it
    // (the program's "base.bak" beside the catalog); no backup when empty.
    std::string BackupPath;

    // Reads the catalog file at BasePath into the store, from row CurRow on, applying the
    // actor rule to each record. Blank lines carry no record. On a failure the records
    // read so far stay, each in a complete row, and the error propagates; the catalog is
    // then incomplete and refuses every later rewrite. A file in UTF-8 (another editor saved
    // it so) is read by characters and held in Windows-1251. A file that holds what the
    // records do not (text past a byte 26 that ends it, more than spaces past position 165,
    // a CR or LF alone inside a line, characters Windows-1251 lacks) is shown, but refuses
    // every rewrite; so does one in an encoding this program does not read, shown up to
    // the line where its text stops making sense.
    void loadRecords();
    // Creates the empty catalog file, as no file existed. False when a file has appeared
    // there meanwhile (another copy of the program made it): it is left alone, for
    // loadRecords() to read.
    bool createEmptyFile();
    // False after a loading that failed: the records in memory are not the whole catalog.
    bool complete() const { return loaded_ == Loaded::Whole; }

    // Why the catalog file may not be rewritten from memory now, or nothing when it may: a
    // loading that failed would destroy the records never read, a
    // file that holds more than its records would lose the rest, and a file that another
    // program changed since this one read or wrote it would lose that change. May read the
    // file to decide (see fileChangedSinceKnown()), and throws EInOutError when it cannot.
    Refusal whyNotWritable() const;
    // Replaces the catalog file by the records of rows 1..n. Refuses, before touching the
    // file, a record that cannot be written, a catalog that was not read whole or holds more
    // than its records, and a file that another program changed since this one last read or
    // wrote it. When the new file is in place but the system could not make that durable,
    // the new file is the version this catalog knows all the same (notDurable). The file
    // layer's own failures (a full disk, a file held) throw EInOutError.
    // After the first rewrite of the run that replaced the file, BackupPath is made to
    // hold the catalog as it was read (platform::writeBackup), from the bytes in memory: an
    // empty or missing catalog has none. A backup that cannot be made then is tried again
    // after each later rewrite, and by endRun(); it never fails or stops the rewrite.
    RewriteOutcome rewrite(int n);

    // At the end of the run: makes the backup that the run's rewrites could not.
    void endRun();
    // What the user is to hear of the backup, once a run: that it still holds an older
    // catalog, when it could not be made at two rewrites in a row, or at a rewrite and at
    // the end. Nothing otherwise, and nothing once it has been taken.
    std::optional<StaleBackup> takeBackupNotice();

private:
    // After each rewrite that put a new file in place.
    void replaced();
    // Writes the backup when it is due; atEnd: for the last time this run.
    void keepTheCatalogAsRead(bool atEnd);

    enum class Loaded { Whole, NotOpened, Partly };
    Loaded loaded_ = Loaded::Whole;
    // Why the file may not be rewritten from what memory holds, whatever is on disk now.
    Refusal whyNotFromMemory() const;
    // The version of the file last read or written; a rewrite replaces only that one. The
    // stamp alone cannot always tell: a same-size write within the same tick of a coarse
    // clock (FAT keeps times in 2 seconds) leaves it as it was, and a touch changes it
    // though the bytes stay. So the hash of the bytes is kept, and where the stamp says
    // "maybe" the bytes decide.
    struct KnownVersion {
        platform::FileStamp stamp;
        std::uint64_t hash = 0;
        // The bytes read, until their hash is first needed: most loadings never need it,
        // and hashing a large catalog would cost the loading a sixth of its time.
        std::shared_ptr<const platform::Bytes> unhashed;
        bool timeMayRepeat = false; // another write could still have left the same stamp
        // When the bytes were last found the same: a comparison made moments ago stands
        // for the rewrite that follows it in the same operation.
        std::chrono::steady_clock::time_point compared{};
    };
    void remember(const platform::FileStamp& stamp, std::uint64_t hash,
                  std::shared_ptr<const platform::Bytes> unhashed = nullptr) const;
    std::uint64_t knownHash() const;
    // True when the file at BasePath is no longer the known version (a file gone is not
    // changed: there is nothing on disk to lose). Reads the file when the stamp says
    // "maybe", and takes its new stamp when the bytes are the same.
    bool fileChangedSinceKnown() const;
    // Found out by the bytes, so also by const checks.
    mutable std::optional<KnownVersion> known_;
    // Set by loading a file that holds more than its records, or is in an encoding not read.
    Refusal unkept_;
    // Whether a rewrite of this run has replaced the file read.
    bool rewritten_ = false;
    // The catalog file's bytes as this run read them, until the backup holds them; nothing
    // when there is nothing worth keeping (an empty or missing file) or it is kept.
    std::shared_ptr<const platform::Bytes> readAtStart_;
    // A rewrite has replaced the file read, and the backup does not hold it yet.
    bool backupDue_ = false;
    bool backupFailedBefore_ = false;
    bool backupToldOf_ = false;
    std::optional<StaleBackup> backupNotice_;
};

} // namespace catalog
