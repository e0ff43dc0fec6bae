#pragma once
// The lent-disks window: every record whose disks are lent out, with to whom, since when
// and for how many days, sortable by any column (the sort chosen stays until the program
// ends). "Перейти" hands the chosen record back to the main window; "Возврат" marks its
// disks returned.

#include <QString>
#include <functional>

#include "core/catalogsearch.h"
#include "forms/recordlist.h"

class TfmLoans : public RecordListForm {
    Q_OBJECT
public:
    // records: the catalog's record store, read at every opening.
    explicit TfmLoans(const catalog::RecordStore& records, QWidget* parent = nullptr);

    QPushButton* btReturn = nullptr;

    // Marks the disks of the record in the row returned; false when nothing changed (the
    // owner has said why). Set by the owner, which changes the records.
    std::function<bool(int row)> returnFilm;

    // Reads the lent records anew, sorted as the table was last sorted, the first row
    // current.
    void refresh();
    // The line above the table.
    static QString summaryText(const catalog::LentSummary& summary);

    // The current row's disks come back: the row leaves the list, the next one becomes
    // current (the one above at the end).
    void btReturnClick();

private:
    void showLent(int current);
};
