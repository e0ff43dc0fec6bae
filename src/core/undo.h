#pragma once
// The catalog's changes as steps that can be taken back and made again. A step keeps what
// the store held before it and after it, whole records rather than what the user typed, so
// that taking it back gives every byte back: a changed record's date of change, a deleted
// record's row and the numbers of the records below it.

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "core/record.h"
#include "core/recordstore.h"

namespace catalog {

// What a step was to the user; the menu names it.
enum class StepKind { Add, Change, Delete, Return, Import };

class UndoHistory {
public:
    // Records appended from row on (an Add appends one, an Import many).
    struct Appended {
        int row = 0;
        std::vector<Record> records;
    };
    // The record of row, replaced (a Change, a Return).
    struct Replaced {
        int row = 0;
        Record before;
        Record after;
    };
    // The record of row, removed; the rows below were renumbered, and numbers holds those
    // of them whose numbers were not their rows' numbers, which the renumbering took away.
    struct Removed {
        int row = 0;
        Record record;
        std::vector<RecordStore::RowNumber> numbers;
    };
    struct Step {
        StepKind kind = StepKind::Add;
        std::variant<Appended, Replaced, Removed> change;
    };

    // Each of these changes the store and keeps the change as the newest step; what could
    // have been redone is then gone.
    // Appends the records (one step however many there are; none, no step); kind: Add or
    // Import.
    void append(RecordStore& store, std::vector<Record> records, StepKind kind = StepKind::Add);
    // Stores the record into row r; kind: Change or Return.
    void replace(RecordStore& store, int r, Record record, StepKind kind = StepKind::Change);
    // Removes row r (the rows below renumbered, as RecordStore::remove() does).
    void remove(RecordStore& store, int r);

    // The step an undo would take back, and the one a redo would make again; nullptr when
    // there is none.
    const Step* toUndo() const { return done_.empty() ? nullptr : &done_.back(); }
    const Step* toRedo() const { return undone_.empty() ? nullptr : &undone_.back(); }
    // Takes the newest step back in the store: the store holds again exactly the records it
    // held before the step. Returns the step (now the one to redo), or nullptr.
    const Step* undo(RecordStore& store);
    // Makes the step undone last again, with the same records the step made.
    const Step* redo(RecordStore& store);

    // The row whose record an undo (a redo) of the step leaves in place, for the film list to
    // make current; 0 when that record is gone (an undone append, a redone delete).
    static int rowAfterUndo(const Step& step);
    static int rowAfterRedo(const Step& step);
    // The name of the film the step touched, as it reads before an undo (a redo) of it.
    static const std::string& nameBeforeUndo(const Step& step);
    static const std::string& nameBeforeRedo(const Step& step);

    // Each listener is called after every change of the steps (a new step, an undo, a redo).
    void addListener(std::function<void()> listener);

private:
    void push(Step step);
    void notify();

    std::vector<Step> done_;
    std::vector<Step> undone_;
    std::vector<std::function<void()>> listeners_;
};

} // namespace catalog
