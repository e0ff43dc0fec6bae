#pragma once
// The main window's words for what the catalog decides: why a rewrite is refused, a record
// that does not fit its line, a save the system could not confirm, a backup left stale,
// what an import from a table did. The core returns these as values; their texts stand
// here, in one place.

#include <QString>
#include <vector>

#include "core/catalog.h"
#include "core/editor.h"
#include "core/tableformat.h"
#include "core/tableimport.h"
#include "core/undo.h"

namespace catalogmessages {

// What a column is called where the user types it.
QString columnTitle(int column);
// Why the catalog file is not rewritten (refusal is not None).
QString refusal(const catalog::Refusal& why);
// A record that cannot be written as a catalog line, its fields named.
QString recordNotWritable(int row, const std::vector<catalog::FieldProblem>& problems);
// The changes are in base.txt, but the system could not confirm they survive a power cut.
QString notDurable(int code);
// base.bak still holds an older catalog than the one the run started with.
QString staleBackup(int code);
// After an import from a table: how many films were added, the rows that were not (ten
// of them named, with their lines and why), where it stopped, the columns left out; or why
// the table was refused whole.
QString importSummary(const tableimport::Result& result);
// The report table's "Что сделано" for one row: "не добавлена: ..." or what fitting changed.
QString reportWhatDone(const tableimport::RowReport& row);
// Why a table is not written where the user chose (refusal is not None).
QString tableRefused(tableformat::Refusal refusal);

// One window of words: a plain message, or an error box.
struct Message {
    QString text;
    bool error = false;
};
// What the user is to read after an edit of the catalog, in the order to show it: why
// nothing changed, why the file does not hold the change, or what the system could not
// confirm, and that base.bak is stale.
std::vector<Message> ofEdit(const catalog::EditOutcome& outcome);
// At the end of the run, of changes that base.txt still does not hold, and of the backup.
std::vector<Message> atEnd(const catalog::EditOutcome& outcome);

// The menu's undo and redo items for the step they would take (nullptr: none).
QString undoItemText(const catalog::UndoHistory::Step* step);
QString redoItemText(const catalog::UndoHistory::Step* step);

// No catalog file at the first start.
QString noCatalogFile();
// A search that found nothing; the text shortened to fit the message window.
QString notFound(const QString& text);

} // namespace catalogmessages
