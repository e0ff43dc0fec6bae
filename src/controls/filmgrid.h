#pragma once
// The film list: a grid whose row 0 is a fixed header row (shown by the horizontal header,
// so that it stays in place while scrolling) and whose column 0 is a fixed column. Rows
// are counted as the catalog counts them: row 1 is the model's first row.
//
// selectionClick() fires exactly when the classic grid's click event did: on the release
// of a left press on a name cell of row 1 or below (the press makes the row current at
// once), and whenever Up, Down, Page Up/Down, Ctrl+Page Up/Down, Ctrl+Home, Ctrl+End or
// one wheel notch moves the current row to another row.

#include <QTableView>

namespace controls {

class FilmGrid : public QTableView {
    Q_OBJECT
public:
    explicit FilmGrid(QWidget* parent = nullptr);

    // The current row, 1..rowCount() - 1 (the entry row is the last).
    int currentRow() const;
    void setCurrentRow(int row);
    // The grid's row count, the header row included.
    int rowCount() const;

signals:
    void selectionClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
};

} // namespace controls
