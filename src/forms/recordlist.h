#pragma once
// What the windows that list some of the catalog's records share (the lent disks, every
// match of a search): a line above a table of the records, sortable by any column, and
// "Перейти", Enter or a double-click to hand the chosen record back to the main window,
// "Закрыть" or Escape to close. Other buttons of a window stand left of "Перейти". Home
// and End go to the first and the last film; Shift+F10 or the menu key opens a menu of
// the sorts, as the keyboard's way to the headers.

#include <QString>
#include <span>
#include <vector>

#include "controls/form.h"
#include "core/recordstore.h"
#include "forms/recordlistmodel.h"

class QFrame;
class QLabel;
class QPushButton;
class QTableView;

class RecordListForm : public controls::Form {
    Q_OBJECT
public:
    ~RecordListForm() override;

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QTableView* sgList = nullptr;
    QPushButton* btGo = nullptr;
    QPushButton* btClose = nullptr;

    // The record row of the chosen film once the window closed with "Перейти"; 0 otherwise.
    int chosenRow() const { return chosenRow_; }

    void btGoClick();
    void btCloseClick();

protected:
    // records: the catalog's record store; listName: what a screen reader calls the table;
    // sortColumn: the column the table is first sorted by, from the top.
    RecordListForm(const catalog::RecordStore& records,
                   std::span<const RecordListModel::Column> columns, const QString& listName,
                   int sortColumn, QWidget* parent);

    // A button of the window's own, placed left of those already there.
    void addButton(QPushButton* button);
    // The line above the table.
    void setSummary(const QString& text);
    // Shows the rows, sorted as the table is sorted now, with model row `current` current
    // (the last one when there are fewer).
    void showRows(const std::vector<int>& rows, int current);
    // The model row of the current row, or -1.
    int currentRow() const;

    void showEvent(QShowEvent* event) override;
    QWidget* firstFocus() const override;
    void layOutControls() override;

    const catalog::RecordStore& records_;
    RecordListModel* model_ = nullptr;
    int chosenRow_ = 0;

private:
    // After a sort: the current row selected and scrolled into view.
    void showCurrent();
    // The menu that sorts the table from the keyboard (Shift+F10, the menu key) as the
    // headers do: by any of its columns, in either order.
    void showSortMenu(QPoint at);

    std::vector<QPushButton*> ownButtons_;
};
