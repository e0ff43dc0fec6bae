/*
 * Carries out an edit in a fixed order: check() asks whether the file may be rewritten,
 * checkEntry() tests a record the user gave, the undo history applies the change to the records in
 * memory, and save() rewrites the file from them. A return before the history call leaves the
 * records as they were; once that call is made, save() follows and its outcome goes to the caller.
 * unsaved_ links one edit to the next and to finish(), which tries a last time to write what still
 * waits.
 */
#include "core/editor.h"

#include <utility>

namespace catalog {

namespace {

using Kind = EditOutcome::Kind;

EditOutcome outcomeOf(Kind kind) {
    EditOutcome outcome;
    outcome.kind = kind;
    return outcome;
}

} // namespace

// Done means "go on" here, not that anything was written; callers test it with saved(). A failure
// of the file layer becomes a Refused outcome instead of leaving as an exception.
EditOutcome Editor::check() const {
    try {
        if (const Refusal why = catalog_.whyNotWritable()) {
            EditOutcome refused = outcomeOf(Kind::Refused);
            refused.refusal = why;
            return refused;
        }
    } catch (const platform::Exception& e) {
        // The file could not even be read to compare (another program holds it whole).
        EditOutcome refused = outcomeOf(Kind::Refused);
        refused.systemError = e.what();
        return refused;
    }
    return outcomeOf(Kind::Done);
}

EditOutcome Editor::checkEntry(int r, const Entry& entry, bool appending) const {
    EditOutcome outcome = outcomeOf(Kind::NotWritable);
    outcome.row = r;
    outcome.appending = appending;
    // One complaint a field: a character the code page lacks says more than the field's width.
    for (int c = 0; c < kColumnCount; ++c) {
        if (entry.foreign[c])
            outcome.problems.push_back({c, FieldFault::ForeignCharacter});
    }
    // A name that is both too wide and holds a foreign character is reported once, as
    // ForeignCharacter.
    for (const FieldProblem& p : unwritableFields(entry.record)) {
        if (!entry.foreign[p.column])
            outcome.problems.push_back(p);
    }
    return outcome.problems.empty() ? outcomeOf(Kind::Done) : outcome;
}

EditOutcome Editor::save(int current) {
    EditOutcome outcome = outcomeOf(Kind::NotSaved);
    outcome.current = current;
    // Whatever stops the save, the change stays in memory, as the window shows it: the next
    // save writes it with the rest.
    unsaved_ = true;
    // The outcome starts as NotSaved and only the Done case raises it, so a refusal, an unwritable
    // record or an exception needs to add no more than its reason.
    try {
        const RewriteOutcome written = catalog_.rewrite(catalog_.records.recordCount());
        switch (written.kind) {
        case RewriteOutcome::Kind::Done:
            unsaved_ = false;
            outcome.kind = Kind::Done;
            outcome.notDurable = written.notDurable;
            outcome.staleBackup = catalog_.takeBackupNotice();
            break;
        case RewriteOutcome::Kind::Refused: outcome.refusal = written.refusal; break;
        case RewriteOutcome::Kind::NotWritable:
            outcome.row = written.row;
            outcome.problems = written.problems;
            break;
        }
    } catch (const platform::Exception& e) {
        outcome.systemError = e.what();
    }
    return outcome;
}

EditOutcome Editor::add(Entry entry) {
    if (entry.record.Name.empty())
        return outcomeOf(Kind::NoName);
    const int r = catalog_.records.entryRow();
    // The number must be set before checkEntry(), which measures it like the other fields: row
    // 10000 gives five digits and is turned down as too wide.
    entry.record.Num = std::to_string(r);
    if (EditOutcome refused = check(); !refused.saved())
        return refused;
    if (EditOutcome unfit = checkEntry(r, entry, true); !unfit.saved())
        return unfit;
    // Copied now, because the next line moves the record into the history.
    const std::string actor = entry.record.Rol;
    catalog_.history.append(catalog_.records, {std::move(entry.record)});
    catalog_.actors.offer(actor);
    return save(0);
}

EditOutcome Editor::change(int r, Entry entry) {
    entry.record.Num = std::to_string(r);
    if (EditOutcome refused = check(); !refused.saved())
        return refused;
    if (EditOutcome unfit = checkEntry(r, entry, false); !unfit.saved())
        return unfit;
    catalog_.history.replace(catalog_.records, r, std::move(entry.record));
    return save(r);
}

EditOutcome Editor::remove(int r) {
    if (EditOutcome refused = check(); !refused.saved())
        return refused;
    // The records below move up and take the numbers of their rows; a number that needs
    // five digits cannot be written.
    RecordStore& records = catalog_.records;
    // Deleting the last row renumbers nothing, so it passes whatever the count. With a limit of
    // 9999 and 10001 records, deleting row 5 would leave a record numbered 10000 and is refused.
    if (r < records.recordCount() && records.recordCount() - 1 > kMaxRecords)
        return outcomeOf(Kind::NumbersTooLong);
    catalog_.history.remove(records, r);
    return save(0);
}

EditOutcome Editor::returnFilm(int r, const std::string& emptyDateGiven) {
    if (EditOutcome refused = check(); !refused.saved())
        return refused;
    Record record(catalog_.records.row(r));
    record.Out.clear();
    record.DatOut = emptyDateGiven;
    catalog_.history.replace(catalog_.records, r, std::move(record), StepKind::Return);
    return save(r);
}

EditOutcome Editor::import(std::vector<Record> records) {
    if (EditOutcome refused = check(); !refused.saved())
        return refused;
    // No step is recorded and no file written for an empty import; a change still waiting from an
    // earlier save goes on waiting.
    if (records.empty())
        return outcomeOf(Kind::Done);
    // The actors first, while the records are at hand: the step takes them over.
    for (const Record& record : records)
        catalog_.actors.offer(record.Rol);
    catalog_.history.append(catalog_.records, std::move(records), StepKind::Import);
    return save(0);
}

EditOutcome Editor::step(bool redo) {
    UndoHistory& history = catalog_.history;
    // Asked before check(), so an empty history answers NothingToDo even when the file may not be
    // rewritten. It also ensures that the step dereferenced below exists.
    if (!(redo ? history.toRedo() : history.toUndo()))
        return outcomeOf(Kind::NothingToDo);
    if (EditOutcome refused = check(); !refused.saved())
        return refused;
    const UndoHistory::Step* taken =
        redo ? history.redo(catalog_.records) : history.undo(catalog_.records);
    return save(redo ? UndoHistory::rowAfterRedo(*taken) : UndoHistory::rowAfterUndo(*taken));
}

EditOutcome Editor::undo() {
    return step(false);
}

EditOutcome Editor::redo() {
    return step(true);
}

EditOutcome Editor::finish() {
    EditOutcome outcome = outcomeOf(Kind::NothingToDo);
    if (unsaved_) {
        outcome = check();
        if (outcome.saved())
            outcome = save(0);
        else
            outcome.kind = Kind::NotSaved; // the records hold it still; the file never will
    }
    // Runs whether or not the last save worked, and after it. The notice is fetched again only
    // when save() brought none, so one already in the outcome is not overwritten.
    catalog_.endRun();
    if (!outcome.staleBackup)
        outcome.staleBackup = catalog_.takeBackupNotice();
    return outcome;
}

} // namespace catalog
