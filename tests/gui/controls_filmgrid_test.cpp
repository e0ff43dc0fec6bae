// The film list: when its click event fires, which row becomes current, and what the
// keys, the wheel and changes of the row count do to the current row.

#include "controls/filmgrid.h"
#include "gui_input.h"
#include "gui_testmain.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <memory>

using controls::FilmGrid;

namespace {

// The film list as the catalog keeps it: rows 1..records hold films, the last one is the
// empty entry row. A load replaces everything at once; films are added and removed by row.
class FilmsModel : public QAbstractTableModel {
public:
    explicit FilmsModel(int records) : names_(makeNames(records)) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(names_.size()) + 1;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 2;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || index.row() >= names_.size())
            return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
        return index.column() == 0 ? QStringLiteral(" %1").arg(index.row() + 1)
                                   : QStringLiteral(" ") + names_[index.row()];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section == 0 ? QStringLiteral("№") : QStringLiteral("Название");
    }

    void load(int records) {
        beginResetModel();
        names_ = makeNames(records);
        endResetModel();
    }
    void add(const QString& name) {
        beginInsertRows({}, int(names_.size()), int(names_.size()));
        names_ << name;
        endInsertRows();
    }
    // Removes films first..last, counted as grid rows.
    void remove(int first, int last) {
        beginRemoveRows({}, first - 1, last - 1);
        names_.remove(first - 1, last - first + 1);
        endRemoveRows();
    }

private:
    static QStringList makeNames(int records) {
        QStringList names;
        for (int r = 1; r <= records; ++r)
            names << QStringLiteral("Фильм %1").arg(r);
        return names;
    }
    QStringList names_;
};

// Records the key events that reach it, to see what the grid lets through.
class KeyWitness : public QObject {
public:
    QList<int> keys;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent*>(event)->key();
        return false;
    }
};

} // namespace

class FilmGridTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window_;
    FilmsModel model_{30};
    FilmGrid* grid_ = nullptr;
    QLineEdit* before_ = nullptr;
    QLineEdit* after_ = nullptr;
    std::unique_ptr<QSignalSpy> clicks_;

    QPoint cell(int row, int column) {
        return grid_->visualRect(model_.index(row - 1, column)).center();
    }
    void press(int row, int column, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        guitest::mouse(QTest::MousePress, grid_->viewport(), cell(row, column), mods);
    }
    void release(int row, int column) {
        guitest::mouse(QTest::MouseRelease, grid_->viewport(), cell(row, column));
    }
    int clicks() const { return int(clicks_->count()); }

private slots:
    void init() {
        window_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window_.get());
        before_ = new QLineEdit;
        after_ = new QLineEdit;
        grid_ = new FilmGrid;
        model_.load(30);
        grid_->setModel(&model_);
        grid_->setColumnWidth(0, 30);
        grid_->setColumnWidth(1, 150);
        grid_->setFixedSize(201, 209);
        layout->addWidget(before_);
        layout->addWidget(grid_);
        layout->addWidget(after_);
        clicks_ = std::make_unique<QSignalSpy>(grid_, &FilmGrid::selectionClick);
        QVERIFY(guitest::showActive(window_.get()));
        grid_->setFocus();
        QTRY_VERIFY(grid_->hasFocus());
    }
    void cleanup() {
        clicks_.reset();
        window_.reset();
    }

    void settings() {
        QVERIFY(grid_->verticalHeader()->isHidden());
        QCOMPARE(grid_->rowHeight(0), 20);
        QCOMPARE(grid_->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(grid_->rowCount(), 32);
        QCOMPARE(grid_->currentRow(), 1);
        QCOMPARE(grid_->currentIndex(), model_.index(0, 1));
        QCOMPARE(grid_->model()->headerData(1, Qt::Horizontal), QVariant("Название"));
        // Cells cannot be edited.
        guitest::key(grid_, Qt::Key_F2);
        guitest::mouse(QTest::MouseDClick, grid_->viewport(), cell(2, 1));
        QVERIFY(!grid_->viewport()->findChild<QLineEdit*>());
        QCOMPARE(model_.index(1, 1).data().toString(), QStringLiteral(" Фильм 2"));
    }

    // The grid paints its names itself, for speed; they must look exactly as the style
    // paints an item: the current row focused and not, a name cut at the cell's edge, a
    // disabled grid.
    void namesLookAsTheStylePaintsThem() {
        model_.add(QString(40, QChar(0x0416))); // far wider than its column
        grid_->setCurrentRow(31);
        grid_->scrollToBottom();
        const auto names = [&] {
            const QImage shown = grid_->viewport()->grab().toImage();
            const QRect column(grid_->columnViewportPosition(1), 0, grid_->columnWidth(1),
                               grid_->viewport()->height());
            return shown.copy(column);
        };
        const auto styleNames = [&] {
            auto* styled = new QStyledItemDelegate(grid_);
            grid_->setItemDelegateForColumn(1, styled);
            const QImage image = names();
            grid_->setItemDelegateForColumn(1, nullptr);
            delete styled;
            return image;
        };
        for (const char* state : {"focused", "unfocused", "disabled"}) {
            if (QByteArray(state) == "unfocused") {
                after_->setFocus();
                QTRY_VERIFY(after_->hasFocus());
            }
            if (QByteArray(state) == "disabled")
                grid_->setEnabled(false);
            const QImage own = names();
            QVERIFY2(own == styleNames(), state);
            bool drawn = false; // not a blank column that any painting would match
            for (int y = 0; y < own.height() && !drawn; ++y)
                for (int x = 0; x < own.width() && !drawn; ++x)
                    drawn = own.pixel(x, y) != own.pixel(0, 0);
            QVERIFY2(drawn, state);
        }
    }

    void pressOnANameMakesItCurrentAndTheReleaseClicks() {
        press(5, 1);
        QCOMPARE(grid_->currentRow(), 5);
        QCOMPARE(clicks(), 0);
        release(5, 1);
        QCOMPARE(clicks(), 1);
        // Clicking the current row again counts again.
        guitest::mouse(QTest::MouseClick, grid_->viewport(), cell(5, 1));
        QCOMPARE(clicks(), 2);
        // The entry row can be selected too.
        grid_->scrollToBottom();
        guitest::mouse(QTest::MouseClick, grid_->viewport(), cell(31, 1));
        QCOMPARE(grid_->currentRow(), 31);
        QCOMPARE(clicks(), 3);
    }

    void pressesOutsideTheNamesDoNothing() {
        grid_->setCurrentRow(3);
        guitest::mouse(QTest::MouseClick, grid_->viewport(), cell(6, 0));
        guitest::mouse(QTest::MouseClick, grid_->horizontalHeader(),
                       QPoint(grid_->columnViewportPosition(1) + 20, 10));
        guitest::mouse(QTest::MouseClick, grid_->viewport(), cell(6, 1), Qt::NoModifier,
                       Qt::RightButton);
        // Below the last row, with few rows.
        model_.load(2);
        guitest::mouse(QTest::MouseClick, grid_->viewport(), QPoint(60, 20 * 4 + 10));
        QCOMPARE(grid_->currentRow(), 3);
        QCOMPARE(clicks(), 0);
    }

    void dragKeepsTheRowOfThePress() {
        press(2, 1);
        guitest::drag(grid_->viewport(), cell(4, 1));
        guitest::drag(grid_->viewport(), cell(7, 0));
        QCOMPARE(grid_->currentRow(), 2);
        release(7, 1);
        QCOMPARE(grid_->currentRow(), 2);
        QCOMPARE(clicks(), 1);
    }

    void shiftPressKeepsTheCurrentRowButClicks() {
        grid_->setCurrentRow(4);
        press(8, 1, Qt::ShiftModifier);
        QCOMPARE(grid_->currentRow(), 4);
        release(8, 1);
        QCOMPARE(grid_->currentRow(), 4);
        QCOMPARE(clicks(), 1);
    }

    void doubleClickClicksOnce() {
        guitest::mouse(QTest::MouseDClick, grid_->viewport(), cell(6, 1));
        QCOMPARE(grid_->currentRow(), 6);
        QCOMPARE(clicks(), 1);
    }

    void keysMoveTheCurrentRow_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("to");
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        // The grid shows rows 1 to 9 in full at the top, 9 rows of 20 pixels.
        QTest::newRow("Down") << 1 << int(Qt::Key_Down) << none << 2;
        QTest::newRow("Up") << 5 << int(Qt::Key_Up) << none << 4;
        QTest::newRow("Up on row 1") << 1 << int(Qt::Key_Up) << none << 1;
        QTest::newRow("Down on the entry row") << 31 << int(Qt::Key_Down) << none << 31;
        QTest::newRow("Page Down") << 1 << int(Qt::Key_PageDown) << none << 9;
        QTest::newRow("Page Down near the end") << 28 << int(Qt::Key_PageDown) << none << 31;
        QTest::newRow("Page Up") << 20 << int(Qt::Key_PageUp) << none << 12;
        QTest::newRow("Page Up near the top") << 3 << int(Qt::Key_PageUp) << none << 1;
        QTest::newRow("Ctrl+Page Down") << 2 << int(Qt::Key_PageDown) << ctrl << 9;
        QTest::newRow("Ctrl+Page Up") << 5 << int(Qt::Key_PageUp) << ctrl << 1;
        QTest::newRow("Ctrl+Home") << 17 << int(Qt::Key_Home) << ctrl << 1;
        QTest::newRow("Ctrl+End") << 2 << int(Qt::Key_End) << ctrl << 31;
        QTest::newRow("Home") << 5 << int(Qt::Key_Home) << none << 5;
        QTest::newRow("End") << 5 << int(Qt::Key_End) << none << 5;
        QTest::newRow("Left") << 5 << int(Qt::Key_Left) << none << 5;
        QTest::newRow("Right") << 5 << int(Qt::Key_Right) << none << 5;
        QTest::newRow("a letter") << 5 << int(Qt::Key_F) << none << 5;
    }
    void keysMoveTheCurrentRow() {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, to);
        grid_->setCurrentRow(from);
        if (from <= 9)
            grid_->scrollToTop();
        QCOMPARE(clicks(), 0);
        guitest::key(grid_, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(grid_->currentRow(), to);
        QCOMPARE(clicks(), to == from ? 0 : 1);
        // The current row is on screen.
        const QRect shown = grid_->visualRect(grid_->currentIndex());
        QVERIFY(grid_->viewport()->rect().contains(shown));
    }

    void pageKeysUseTheVisibleRows() {
        // Ctrl+Page Up/Down reach the top and the last fully visible row wherever the
        // view is scrolled to; Page Down moves the view with the row.
        grid_->setCurrentRow(15);
        const int top = grid_->rowAt(0) + 1;
        guitest::key(grid_, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(grid_->currentRow(), top);
        guitest::key(grid_, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(grid_->currentRow(), top + 8);
        guitest::key(grid_, Qt::Key_PageDown);
        QCOMPARE(grid_->currentRow(), top + 16);
        QCOMPARE(grid_->rowAt(0) + 1, top + 8);
        QCOMPARE(clicks(), 3);
    }

    // The grid scrolls by whole rows from the top: wherever it is scrolled to, its end
    // too, the top row stands whole under the header (a row cut there left the bottoms of
    // its letters as dots below the header), and the entry row at the end is whole.
    void theTopRowIsAlwaysWhole_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("how");
        for (int records : {30, 50, 9999})
            for (const char* how : {"Ctrl+End", "Page Down", "Down", "wheel", "scroll bar"})
                QTest::addRow("%d records, %s", records, how) << records << QString(how);
    }
    void theTopRowIsAlwaysWhole() {
        QFETCH(int, records);
        QFETCH(QString, how);
        model_.load(records);
        const int entry = records + 1;
        grid_->setCurrentRow(entry - 12);
        grid_->scrollTo(model_.index(entry - 13, 1), QAbstractItemView::PositionAtTop);
        const auto topRowIsWhole = [&] {
            return grid_->rowViewportPosition(grid_->rowAt(0)) == 0;
        };
        QVERIFY(topRowIsWhole());
        while (grid_->currentRow() < entry) {
            if (how == "Ctrl+End")
                guitest::key(grid_, Qt::Key_End, Qt::ControlModifier);
            else if (how == "Page Down")
                guitest::key(grid_, Qt::Key_PageDown);
            else if (how == "Down")
                guitest::key(grid_, Qt::Key_Down);
            else if (how == "wheel")
                guitest::wheel(grid_->viewport(), grid_->viewport()->rect().center(), -1);
            else
                break;
            QVERIFY(topRowIsWhole());
        }
        if (how == "scroll bar")
            grid_->verticalScrollBar()->setValue(grid_->verticalScrollBar()->maximum());
        QVERIFY(topRowIsWhole());
        const QRect entryRow = grid_->visualRect(model_.index(entry - 1, 1));
        QVERIFY(grid_->viewport()->rect().contains(entryRow));
        QVERIFY(guitest::settle());
        QVERIFY(topRowIsWhole());

        // The page keys step by the same rows at the end as anywhere; Ctrl+Page Up goes
        // to the top row.
        grid_->setCurrentRow(entry);
        guitest::key(grid_, Qt::Key_PageUp);
        const int up = entry - grid_->currentRow();
        QCOMPARE(up, 8);
        guitest::key(grid_, Qt::Key_PageDown);
        QCOMPARE(grid_->currentRow(), entry);
        guitest::key(grid_, Qt::Key_End, Qt::ControlModifier);
        const int top = grid_->rowAt(0) + 1;
        guitest::key(grid_, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(grid_->currentRow(), top);
        QVERIFY(topRowIsWhole());
    }

    void tabLeavesAndEnterIsLeftToTheWindow() {
        KeyWitness witness;
        window_->installEventFilter(&witness);
        grid_->setCurrentRow(4);
        guitest::key(grid_, Qt::Key_Return);
        guitest::key(grid_, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(witness.keys, (QList<int>{Qt::Key_Return, Qt::Key_Enter}));
        QCOMPARE(grid_->currentRow(), 4);
        QCOMPARE(clicks(), 0);

        guitest::key(grid_, Qt::Key_Tab);
        QTRY_VERIFY(after_->hasFocus());
        guitest::key(after_, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(grid_->hasFocus());
        guitest::key(grid_, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(before_->hasFocus());
        QCOMPARE(grid_->currentRow(), 4);
        QCOMPARE(clicks(), 0);
    }

    void wheelMovesOneRowPerNotch() {
        const QPoint over = cell(2, 1);
        guitest::wheel(grid_->viewport(), over, -1);
        QCOMPARE(grid_->currentRow(), 2);
        guitest::wheel(grid_->viewport(), over, -2);
        QCOMPARE(grid_->currentRow(), 4);
        QCOMPARE(clicks(), 3);
        guitest::wheel(grid_->viewport(), over, 1);
        QCOMPARE(grid_->currentRow(), 3);
        QCOMPARE(clicks(), 4);
        // At a bound nothing moves.
        grid_->setCurrentRow(1);
        guitest::wheel(grid_->viewport(), over, 1);
        QCOMPARE(grid_->currentRow(), 1);
        QCOMPARE(clicks(), 4);
        // Without the focus the wheel belongs to the focused field.
        after_->setFocus();
        QTRY_VERIFY(after_->hasFocus());
        guitest::wheel(grid_->viewport(), over, -1);
        QCOMPARE(grid_->currentRow(), 1);
        QCOMPARE(clicks(), 4);
    }

    void rowCountChangesKeepTheRowNumber() {
        grid_->setCurrentRow(10);
        // A film added at the end.
        model_.add(QStringLiteral("Новый"));
        QCOMPARE(grid_->currentRow(), 10);
        // The current film removed: the row number now shows the film after it.
        model_.remove(10, 10);
        QCOMPARE(grid_->currentRow(), 10);
        QCOMPARE(grid_->currentIndex(), model_.index(9, 1));
        QCOMPARE(grid_->currentIndex().data().toString(), QStringLiteral(" Фильм 11"));
        // A film above removed: the number stays too.
        model_.remove(3, 3);
        QCOMPARE(grid_->currentRow(), 10);
        // Shorter than the current row: the new last row.
        grid_->setCurrentRow(grid_->rowCount() - 1);
        model_.remove(20, model_.rowCount() - 1);
        QCOMPARE(grid_->rowCount(), 21);
        QCOMPARE(grid_->currentRow(), 20);
        QCOMPARE(grid_->currentIndex(), model_.index(19, 1));
        // A load of fewer films.
        model_.load(3);
        QCOMPARE(grid_->currentRow(), 4);
        QCOMPARE(grid_->currentIndex(), model_.index(3, 1));
        QVERIFY(grid_->selectionModel()->isRowSelected(3, QModelIndex()));
        QCOMPARE(clicks(), 0);
    }

    void numberColumnIsNeverCurrent() {
        grid_->setCurrentRow(3);
        guitest::mouse(QTest::MouseClick, grid_->viewport(), cell(7, 0));
        guitest::key(grid_, Qt::Key_Left);
        guitest::key(grid_, Qt::Key_Home);
        QCOMPARE(grid_->currentIndex(), model_.index(2, 1));
    }
};

BRELVO_GUI_TEST_MAIN(FilmGridTest)
#include "controls_filmgrid_test.moc"
