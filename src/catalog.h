#pragma once
// The catalog in memory and on disk: the records, the one store that serves as both the
// record table and the film list, the actor list rule, the state shared by the main
// window's handlers, and the catalog file (reading a line, reading the file, the rewrite).
//
// Record fields are bytes in Windows-1251, never converted to numbers or dates.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace catalog {

enum Column : int { colNum, colName, colKol, colRol, colDate, colText, colOut, colDatOut };
inline constexpr int kColumnCount = 8;

// Widths of the fields in a catalog line, in column order; they are also the limits of
// the values, so that every line stays 165 characters long.
inline constexpr std::array<int, kColumnCount> kFieldWidths{4, 35, 3, 35, 10, 50, 20, 8};
inline constexpr int kLineLength = 165;
// A record number has at most four digits.
inline constexpr int kMaxRecords = 9999;

inline constexpr char kCatalogFileName[] = "base.txt";
// The catalog as it was when the program read it, kept beside it once a rewrite of the run
// has replaced it (Catalog::BackupPath).
inline constexpr char kBackupFileName[] = "base.bak";

// base.bak still holds an older catalog than the one this run read: it could not be brought
// up to date. code: why, numbered as on Windows.
struct StaleBackup {
    int code = 0;
};

struct RecordView;
class ActorList;

struct Record {
    std::string Num, Name, Kol, Rol, Date, Text, Out, DatOut;

    Record() = default;
    Record(std::string num, std::string name = {}, std::string kol = {}, std::string rol = {},
           std::string date = {}, std::string text = {}, std::string out = {},
           std::string datOut = {});
    Record(const RecordView& view);

    std::string& operator[](int column);
    const std::string& operator[](int column) const;
    bool operator==(const Record&) const = default;
};

// A record as the store holds it: its eight fields as views of the store's own bytes,
// valid until the store next changes. A Record can be read as one anywhere.
struct RecordView {
    std::string_view Num, Name, Kol, Rol, Date, Text, Out, DatOut;

    RecordView() = default;
    RecordView(const Record& record);

    std::string_view& operator[](int column);
    std::string_view operator[](int column) const;
    bool operator==(const RecordView&) const = default;
};

// A record and a view are equal when their fields are (each converts to the other, so the
// comparison is spelt out).
bool operator==(const RecordView& view, const Record& record);
bool operator==(const Record& record, const RecordView& view);

// --- The catalog line -------------------------------------------------------------------

// Removes every leading and trailing byte 0..32. Byte 160 and all others stay.
std::string_view trimControls(std::string_view text);
// The eight fields at their fixed positions, each trimmed. Positions a short line does not
// reach count as spaces; characters after position 165 are ignored.
Record readCatalogLine(std::string_view line);
// What keeps a field from its place in a catalog line.
enum class FieldFault {
    TooWide,   // more characters than the field's width
    LineBreak, // a CR or LF, or a byte 26 where it would start the line: the line would
               // read back as several, or end the catalog
};
struct FieldProblem {
    int column;
    FieldFault fault;
    bool operator==(const FieldProblem&) const = default;
};
// The fields of the record that cannot be written as they are, in column order. Every
// writer of catalog lines refuses a record with any, so that each line it writes is
// exactly 165 characters and CR LF.
std::vector<FieldProblem> unwritableFields(const RecordView& record);
// Appends the record's line and CR LF to out; false, with out as it was, when a field
// cannot be written as it is (what unwritableFields() names).
bool appendCatalogLine(const RecordView& record, std::string& out);
// The 165 characters of the record's line, each field right-aligned in its width, without
// the line break. Refuses (throws RecordNotWritable) a record that cannot be written as it
// is rather than cut or change it.
std::string catalogLine(const RecordView& record);

// What each column is called where the user types it (UTF-8).
extern const char* const kColumnTitles[kColumnCount];

class RecordNotWritable : public platform::Exception {
public:
    RecordNotWritable(int row, std::vector<FieldProblem> problems);
    int row;
    std::vector<FieldProblem> problems;
};

// --- The store --------------------------------------------------------------------------

// Told of every change of the store, so that views over it (the film list, the hidden
// record table) can follow without holding a copy.
class StoreObserver {
public:
    virtual ~StoreObserver() = default;
    virtual void beginReset() {}
    virtual void endReset() {}
    virtual void beginInsertRow(int /*row*/) {}
    virtual void endInsertRow() {}
    virtual void beginRemoveRow(int /*row*/) {}
    virtual void endRemoveRow() {}
    virtual void rowsChanged(int /*first*/, int /*last*/) {}
};

// One store for the record table and the film list. It always has N + 2 rows for N
// records: row 0 holds no record (the film list shows its header there), rows 1..N the
// records in file order, row N + 1 the empty entry row. The film list's cells are derived
// from the records: one space followed by Num, and by Name.
//
// A catalog file is taken whole: the store keeps its bytes, and each loaded record is the
// place of its line in them and its number; its other fields are trimmed out of the line
// when they are read. Records stored since (Add, Change) are kept beside them. So loading
// a large catalog makes no string per field and looks at little more than each line's end
// and number, and nothing is converted until a view or an edit asks for it.
class RecordStore {
public:
    RecordStore();

    int rowCount() const { return static_cast<int>(rows_.size()); }
    int recordCount() const { return rowCount() - 2; }
    int entryRow() const { return rowCount() - 1; }

    // Reading a record of row r (0..rowCount()-1); row 0 and the entry row read empty.
    RecordView row(int r) const;
    // One field of that record.
    std::string_view field(int r, int column) const;
    // Appends row r's catalog line and CR LF to out; false, with out as it was, when the
    // record cannot be written as it is (appendCatalogLine()).
    bool appendLine(int r, std::string& out) const;
    // The film list's cell: the header in row 0, " " + Num / " " + Name in record rows,
    // nothing in the entry row.
    std::string filmCell(int r, int column) const;
    void setHeader(std::string numberHeader, std::string nameHeader);

    // Stores the record in the entry row and grows the tables by a new empty entry row.
    void append(Record record);
    // What a loaded text holds that the store does not keep, so that a rewrite from memory
    // would lose it; the first such place in the text.
    struct Unkept {
        enum class Kind {
            Nothing,
            ForeignCharacter, // a character without a byte in Windows-1251 (a UTF-8 file)
            LongLine,         // more than spaces past position 165
            TextAfterEnd,     // more than blank text after a byte 26 that ends the catalog
        };
        Kind kind = Kind::Nothing;
        int line = 0;   // the line of the file, from 1
        int row = 0;    // ForeignCharacter: the record's row and the field's column
        int column = 0;
    };
    // Appends a record for each line of a catalog file's text (read by the rules of the
    // file layer) whose field positions are not blank, each field trimmed, and offers each
    // record's actor to actors as it goes (the line is then still at hand). The store keeps
    // the text. foreign: the places in text of characters that stand for ones the code page
    // lacks, in order.
    Unkept appendFileText(platform::Bytes text, ActorList& actors,
                          const std::vector<std::size_t>& foreign = {});
    // Stores the record in row r, 1 <= r <= recordCount().
    void replace(int r, Record record);
    // Removes row r, 1 <= r <= recordCount(); the rows below move up and take the numbers
    // of their new rows.
    void remove(int r);

    // The text of the last appendFileText(), or nothing.
    std::shared_ptr<const platform::Bytes> lastText() const {
        return texts_.empty() ? nullptr : texts_.back();
    }

    void setObserver(StoreObserver* observer) { observer_ = observer; }
    StoreObserver* observer() const { return observer_; }

private:
    // Where a row's record is: a line of a loaded text, or among the records stored since
    // loading. A loaded record's fields other than the number are found in its line when
    // they are read.
    struct Row {
        std::uint32_t text = 0;      // which of texts_
        std::int32_t stored = -1;    // the index in stored_, or -1 for a loaded record
        std::size_t line = 0;        // loaded: where the line starts in its text
        std::uint8_t lineLength = 0; // of its first 165 characters
        // A loaded record's number, here rather than in the text so that renumbering it
        // never touches the text (a short line may not reach four characters).
        std::array<char, 4> num{};
        std::uint8_t numLength = 0;
        // Whether the loaded line is in its written form (the number aside), found out by
        // the first rewrite: the line never changes, and every later one copies it or not.
        enum class Form : std::uint8_t { Unknown, Written, Other };
        mutable Form form = Form::Unknown;
    };
    std::string_view loadedLine(const Row& row) const;
    bool inWrittenForm(const Row& row) const;
    std::string_view loadedField(const Row& row, int column) const;
    void store(Row& row, Record record);
    void release(Row& row);

    std::vector<Row> rows_;
    // The texts records were loaded from; shared, so that a catalog can keep the last one
    // as the content it read without a copy.
    std::vector<std::shared_ptr<const platform::Bytes>> texts_;
    std::vector<Record> stored_;
    std::vector<std::int32_t> freeStored_; // places in stored_ that no row uses
    std::string header_[2];
    StoreObserver* observer_ = nullptr;
};

// --- The actor list rule ----------------------------------------------------------------

// The test of the actor list: v is added when it is not empty and no item has exactly the
// same bytes (no folding of case, no trimming). The items are hashed so that loading a
// large catalog stays linear; their sorted order belongs to the combo box that shows them.
class ActorList {
public:
    // True when v was added (the caller then shows it at its sorted place).
    bool offer(std::string_view v) { return !add(v).empty(); }
    // The same, giving the list's own copy of the item added (valid as long as the list),
    // or an empty view when v was not added.
    std::string_view add(std::string_view v);
    bool contains(std::string_view v) const;
    std::size_t size() const { return items_.size(); }
    // The items in the order they were added (0 <= i < size()).
    std::string_view item(std::size_t i) const { return items_[i].bytes; }
    // Makes room for n more items, so that offering them moves nothing.
    void reserve(std::size_t n);

private:
    // Loading offers every record's actor: an open table of small slots (which stays in
    // the processor's cache for a large catalog) over the items in the order they came,
    // with the items' bytes in a few large blocks, makes no allocation per item and finds
    // most of them at the first slot.
    struct Item {
        std::uint64_t hash;
        std::string_view bytes;
    };
    static std::uint64_t hashOf(std::string_view v);
    // The slot that holds v, or the free one where it belongs.
    std::size_t slotOf(std::string_view v, std::uint64_t hash) const;
    void rehash(std::size_t slots);
    std::string_view keep(std::string_view v);

    std::vector<Item> items_;
    // 1 + the index of an item in items_, or 0 for a free slot; a power of two of them, at
    // most three quarters in use.
    std::vector<std::uint32_t> slots_;
    std::vector<std::unique_ptr<char[]>> blocks_; // the items' bytes; they never move
    std::size_t blockLeft_ = 0;
};

// --- The catalog with its file and the shared state -------------------------------------

class Catalog {
public:
    RecordStore records; // the record table sgTabl2 and the film list sgTabl
    ActorList actors;    // the items of the actor combo box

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
    // characters Windows-1251 lacks) is shown, but refuses every rewrite.
    void loadRecords();
    // Creates the empty catalog file, as no file existed. False when a file has appeared
    // there meanwhile (another copy of the program made it): it is left alone, for
    // loadRecords() to read.
    bool createEmptyFile();
    // False after a loading that failed: the records in memory are not the whole catalog.
    bool complete() const { return loaded_ == Loaded::Whole; }

    // Why the catalog file may not be rewritten from memory now (UTF-8, for the user), or
    // nothing when it may: a loading that failed would destroy the records never read, a
    // file that holds more than its records would lose the rest, and a file that another
    // program changed since this one read or wrote it would lose that change. May read the
    // file to decide (see fileChangedSinceKnown()), and throws EInOutError when it cannot.
    std::string whyNotWritable() const;
    // Replaces the catalog file by the records of rows 1..n. Refuses, before touching the
    // file, a record that cannot be written (RecordNotWritable), a catalog that was not
    // read whole or holds more than its records, or whose text would read back as UTF-8
    // (platform::Exception), and a file that another program changed since this one last
    // read or wrote it (platform::FileChanged).
    // When the new file is in place but the system could not make that durable, the error
    // (CatalogNotDurable) still leaves the new file the version this catalog knows.
    // After the first rewrite of the run that replaced the file, BackupPath is made to
    // hold the catalog as it was read (platform::writeBackup), from the bytes in memory: an
    // empty or missing catalog has none. A backup that cannot be made then is tried again
    // after each later rewrite, and by endRun(); it never fails or stops the rewrite.
    void rewrite(int n);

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
    std::string whyNotFromMemory() const;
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
    // Set by loading a file that holds more than its records: the message of the refusal.
    std::string unkept_;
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

// A rewrite whose new file is in place, whose last step (the sync of the folder, which
// makes the new name survive a power cut) failed.
class CatalogNotDurable : public platform::EInOutError {
public:
    explicit CatalogNotDurable(int code);
};

// The messages of a refused rewrite (UTF-8): after a loading that failed part-way, after
// one that could not open the file at all, and when another program changed the file.
extern const char kIncompleteCatalogMessage[];
extern const char kUnreadCatalogMessage[];
extern const char kChangedCatalogMessage[];
// A rewrite refused because its Windows-1251 text would be read as UTF-8 by the next loading.
extern const char kReadsAsUtf8Message[];

} // namespace catalog
