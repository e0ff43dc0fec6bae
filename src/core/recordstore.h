#pragma once
// The one store of records: it serves as both the record table and the film list, and
// keeps a loaded catalog file's bytes rather than a string per field.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "platform/files.h"

namespace catalog {

class ActorList;

// Told of every change of the store, so that views over it (the film list, the hidden
// record table) can follow without holding a copy. Rows come and go in runs: an import of
// thousands of rows is one notice, which a view follows at the cost of one.
class StoreObserver {
public:
    virtual ~StoreObserver() = default;
    virtual void beginReset() {}
    virtual void endReset() {}
    virtual void beginInsertRows(int /*first*/, int /*last*/) {}
    virtual void endInsertRows() {}
    virtual void beginRemoveRows(int /*first*/, int /*last*/) {}
    virtual void endRemoveRows() {}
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
    // The same for each of the records in turn, told to the observer as one run of rows.
    void append(std::span<const Record> records);
    // What a loaded text holds that the store does not keep, so that a rewrite from memory
    // would lose it; the first such place in the text.
    struct Unkept {
        enum class Kind {
            Nothing,
            ForeignCharacter, // a character without a byte in Windows-1251 (a UTF-8 file)
            LineBreakInside,  // a CR or LF inside a line of a file whose lines end otherwise
            LongLine,         // more than spaces past position 165
            TextAfterEnd,     // more than blank text after a byte 26 that ends the catalog
        };
        Kind kind = Kind::Nothing;
        int line = 0; // the line of the file, from 1
        int row = 0;  // ForeignCharacter: the record's row and the field's column
        int column = 0;
        bool operator==(const Unkept&) const = default;
    };
    // Appends a record for each line of a catalog file's text (read by the rules of the
    // file layer: platform::lineAt() from the start, up to a byte 26 that starts a line)
    // whose field positions are not blank, each field trimmed, and offers each record's
    // actor to actors as it goes (the line is then still at hand). The store keeps the text.
    // foreign: the places in text of characters that stand for ones the code page lacks, in order.
    // endsBefore, where given, is asked of each line longer than 165 bytes (its text and its line
    // number, from 1): true makes the text end before that line, as if it stood no more in it.
    Unkept appendFileText(platform::Bytes text, ActorList& actors,
                          const std::vector<std::size_t>& foreign = {},
                          const std::function<bool(std::string_view, int)>& endsBefore = {});
    // Stores the record in row r, 1 <= r <= recordCount().
    void replace(int r, Record record);
    // Removes row r, 1 <= r <= recordCount(); the rows below move up and take the numbers
    // of their new rows.
    void remove(int r);
    // A number a row had that was not its row's: what remove() renumbered and an insert()
    // that takes the removal back gives back.
    struct RowNumber {
        int row;
        std::string number;
        bool operator==(const RowNumber&) const = default;
    };
    // Removes the last n records (0 <= n <= recordCount()), as n removals of the last one
    // would, told to the observer as one run of rows.
    void removeLast(int n);
    // The numbers of the rows from `from` on that differ from their rows' numbers.
    std::vector<RowNumber> unusualNumbers(int from) const;
    // Puts the record into row r, 1 <= r <= entryRow(): the reverse of remove(r). The rows
    // from r + 1 on take the numbers of their rows, but for those in numbers, which take
    // the number given there (their rows counted after the insert).
    void insert(int r, Record record, const std::vector<RowNumber>& numbers = {});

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
    void setNumber(int r, std::string number);

    std::vector<Row> rows_;
    // The texts records were loaded from; shared, so that a catalog can keep the last one
    // as the content it read without a copy.
    std::vector<std::shared_ptr<const platform::Bytes>> texts_;
    std::vector<Record> stored_;
    std::vector<std::int32_t> freeStored_; // places in stored_ that no row uses
    std::string header_[2];
    StoreObserver* observer_ = nullptr;
};

} // namespace catalog
