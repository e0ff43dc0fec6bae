#pragma once
// The film list: a grid whose row 0 is a fixed header row (shown by the horizontal header,
// so that it stays in place while scrolling) and whose column 0 is a fixed column. Rows
// are counted as the catalog counts them: row 1 is the model's first row.
//
// selectionClick() fires exactly when the classic grid's click event did: on the release
// of a left press on a name cell of row 1 or below (the press makes the row current at
// once), and whenever Up, Down, Page Up/Down, Ctrl+Page Up/Down, Ctrl+Home, Ctrl+End or
// one wheel notch moves the current row to another row (never when the program itself
// moves it, and never when the row count changes). The current row is a row number, as in
// the classic grid: it stays where it is when rows are added or removed, and moves up to
// the new last row only when the grid becomes shorter than it. Enter is left to the window.

#include <QTableView>

class QHelpEvent;
class QItemSelectionModel;

namespace controls {

class FilmGrid : public QTableView {
    Q_OBJECT
public:
    explicit FilmGrid(QWidget* parent = nullptr);

    // How far in from a number cell's left edge its text begins.
    static constexpr int kTextIndent = 2;

    // The current row, 1..rowCount() - 1 (the entry row is the last).
    int currentRow() const;
    void setCurrentRow(int row);
    // The grid's row count, the header row included.
    int rowCount() const;

    void setModel(QAbstractItemModel* model) override;

signals:
    void selectionClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    int lastRow() const { return rowCount() - 1; }
    int topVisibleRow() const;
    int fullyVisibleRows() const;
    // Makes row current (clamped); selectionClick() only when asked and the row changed.
    void moveTo(int row, bool byUser);
    // Puts the view's current index and highlight on row_, clamped to the rows there are.
    void showCurrentRow(bool scroll);
    bool handleMouse(QMouseEvent* event);
    bool handleWheel(QWheelEvent* event);
    // The whole text of a cell too narrow for it, as a tool tip.
    bool showWholeText(QHelpEvent* event);
    // Puts the row the scroll bar stands on whole at the top of the view.
    void keepTopRowWhole();

    QList<QMetaObject::Connection> modelConnections_;
    QItemSelectionModel* headerSelection_ = nullptr;
    int row_ = 1;
    bool clickPending_ = false;
    int wheelAngle_ = 0;
};

} // namespace controls
