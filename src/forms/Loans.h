#pragma once
// The lent-disks window: every record whose disks are lent out, with to whom and since
// when, sortable by any column. It reads the records as they are in memory and changes
// nothing; "Перейти" hands the chosen record back to the main window.

#include <QString>

#include "core/recordstore.h"
#include "core/catalogsearch.h"
#include "controls/form.h"

class QFrame;
class QLabel;
class QPushButton;
class QTableView;
class LentListModel;

class TfmLoans : public controls::Form {
    Q_OBJECT
public:
    // records: the catalog's record store, read at every opening.
    explicit TfmLoans(const catalog::RecordStore& records, QWidget* parent = nullptr);
    ~TfmLoans() override;

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QTableView* sgLent = nullptr;
    QPushButton* btGo = nullptr;
    QPushButton* btClose = nullptr;

    // Reads the lent records anew, sorted by the given-to name, the first row current.
    void refresh();
    // The record row of the chosen film once the window closed with "Перейти"; 0 otherwise.
    int chosenRow() const { return chosenRow_; }
    // The line above the table.
    static QString summaryText(const catalog::LentSummary& summary);

    void btGoClick();
    void btCloseClick();

protected:
    void showEvent(QShowEvent* event) override;
    QWidget* firstFocus() const override;
    void layOutControls() override;

private:
    const catalog::RecordStore& records_;
    LentListModel* model_ = nullptr;
    int chosenRow_ = 0;
};
