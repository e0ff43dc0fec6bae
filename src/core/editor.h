#pragma once
// Every change of the catalog goes through here: add, change, delete, return, import, undo
// and redo. Each checks that the file may be rewritten, changes the records, keeps the step
// for undo, rewrites the file and says what happened as a value, which the window puts into
// words. A rule that holds for every change belongs here.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/catalog.h"
#include "core/record.h"
#include "core/undo.h"

namespace catalog {

// A record as the user gave it, in Windows-1251, with the fields whose text held characters
// that the code page lacks (the conversion stood in for them).
struct Entry {
    Record record;
    std::array<bool, kColumnCount> foreign{};
};

// What an edit did.
struct EditOutcome {
    enum class Kind {
        Done,           // the records changed, and base.txt holds them
        NotSaved,       // the records changed, base.txt does not hold them: why is `refusal`,
                        // `row` with `problems`, or `systemError`. The next save writes them,
                        // or failing that the end of the run.
        Refused,        // nothing changed: the file may not be rewritten (`refusal`), or could
                        // not even be looked at (`systemError`)
        NotWritable,    // nothing changed: the record given for `row` cannot be stored as it
                        // is (`problems`; `appending` for a new record)
        NoName,         // nothing changed: a new record without a film's name
        NumbersTooLong, // nothing changed: a delete would leave records numbered past 9999
        NothingToDo,    // nothing changed: no step to undo or redo
    };
    Kind kind = Kind::Done;
    Refusal refusal;
    int row = 0;
    bool appending = false;
    std::vector<FieldProblem> problems;
    // The file layer's message for a failure of its own (a full disk, a file held).
    std::string systemError;
    // Done, but the system could not confirm that the new file survives a power cut: why.
    int notDurable = 0;
    // base.bak still holds an older catalog than the run's: to be told once.
    std::optional<StaleBackup> staleBackup;
    // The row whose record the change leaves in place, for the film list to make current;
    // 0 when none does (an undone add, a redone delete).
    int current = 0;

    bool changed() const { return kind == Kind::Done || kind == Kind::NotSaved; }
    bool saved() const { return kind == Kind::Done; }
};

class Editor {
public:
    explicit Editor(Catalog& catalog) : catalog_(catalog) {}

    // A new record in the entry row, numbered as its row; its actor joins the actor list.
    EditOutcome add(Entry entry);
    // The record of row r (1..recordCount()) replaced; it keeps the row's number.
    EditOutcome change(int r, Entry entry);
    // Row r removed; the rows below move up and take the numbers of their rows.
    EditOutcome remove(int r);
    // The disks of row r's film back: whom they were lent to and when, emptied. The date
    // given is stored as emptyDateGiven, as an empty date field stores it.
    EditOutcome returnFilm(int r, const std::string& emptyDateGiven);
    // The records appended at the entry row, as one step; their actors join the list. A
    // refusal comes before anything changes, also when there are no records.
    EditOutcome import(std::vector<Record> records);
    EditOutcome undo();
    EditOutcome redo();
    // At the end of the run: writes what memory holds and base.txt does not (a save that
    // failed), with the same check that no other program changed the file; NotSaved when it
    // still cannot, and NothingToDo when nothing was waiting. Then makes the backup that the
    // run's saves could not.
    EditOutcome finish();

    // True while the records hold a change that base.txt does not.
    bool unsaved() const { return unsaved_; }

private:
    // Nothing changed yet: whether the file may be rewritten; Done when it may.
    EditOutcome check() const;
    EditOutcome checkEntry(int r, const Entry& entry, bool appending) const;
    // The records have changed: the file is rewritten from them.
    EditOutcome save(int current);
    // A step taken back or made again.
    EditOutcome step(bool redo);

    Catalog& catalog_;
    bool unsaved_ = false;
};

} // namespace catalog
