#include "forms/recordlist.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <algorithm>
#include <functional>

#include "controls/application.h"

namespace {

// The window as it was designed, in pixels: the client area and its controls' boxes.
constexpr QSize kClientSize{561, 345};
constexpr QPoint kLabel1Place{8, 10};
constexpr QRect kTableBox{8, 28, 545, 273};
constexpr QRect kGoBox{376, 312, 81, 25};
constexpr QRect kCloseBox{472, 312, 81, 25};

// The table of a list window. A row is chosen whole, so Home and End go to the first and
// the last film rather than along the row. Shift+F10, the menu key and a right click open
// the menu of sorts, so that the keyboard can choose what a click on a header chooses.
class RecordTable : public QTableView {
public:
    using QTableView::QTableView;

    // Opens the menu of sorts at a point of the screen.
    std::function<void(QPoint)> showSortMenu;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const int rows = model() ? model()->rowCount() : 0;
        if ((action == MoveHome || action == MoveEnd) && rows > 0) {
            const int column = currentIndex().isValid() ? currentIndex().column() : 0;
            return model()->index(action == MoveHome ? 0 : rows - 1, column);
        }
        return QTableView::moveCursor(action, modifiers);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Menu ||
            (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
            // Under the current row, or at the top of the table when there is none.
            const QRect row = visualRect(currentIndex());
            showSortMenu(viewport()->mapToGlobal(row.isValid() ? row.bottomLeft() : QPoint()));
            return;
        }
        QTableView::keyPressEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        // The keys that open the menu are taken as keys, above, on every system: the
        // context-menu event some systems make of the same press would open it twice.
        if (event->reason() == QContextMenuEvent::Mouse)
            showSortMenu(event->globalPos());
        else
            event->ignore();
    }
};

// A menu caption with an access key: its first letter that no other item of the menu has
// taken, taken now. A caption with no such letter has none.
QString withAccessKey(const QString& caption, QString& taken) {
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar letter = caption[i].toLower();
        if (caption[i].isLetter() && !taken.contains(letter)) {
            taken += letter;
            return QString(caption).insert(i, QLatin1Char('&'));
        }
    }
    return caption;
}

} // namespace

RecordListForm::RecordListForm(const catalog::RecordStore& records,
                               std::span<const RecordListModel::Column> columns,
                               const QString& listName, int sortColumn, QWidget* parent)
    : controls::Form(parent), records_(records) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);

    Label1 = new QLabel(Panel1);
    Label1->setTextFormat(Qt::PlainText);

    model_ = new RecordListModel(columns, this);
    auto* table = new RecordTable(Panel1);
    table->showSortMenu = [this](QPoint at) { showSortMenu(at); };
    sgList = table;
    sgList->setModel(model_);
    sgList->setAccessibleName(listName);
    sgList->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgList->setSelectionMode(QAbstractItemView::SingleSelection);
    sgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgList->setTabKeyNavigation(false);
    sgList->setWordWrap(false);
    sgList->verticalHeader()->hide();
    // Rows of the form font's height, without measuring every row's text.
    sgList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgList->horizontalHeader()->setHighlightSections(false);
    sgList->horizontalHeader()->setSectionsClickable(true);
    sgList->setSortingEnabled(true);
    sgList->horizontalHeader()->setSortIndicator(sortColumn, Qt::AscendingOrder);
    for (int c = 0; c < model_->columnCount(); ++c)
        sgList->horizontalHeader()->resizeSection(c, columns[std::size_t(c)].width);
    sgList->horizontalHeader()->setStretchLastSection(true);
    sgList->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sgList->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { showSortMenu(sgList->horizontalHeader()->mapToGlobal(at)); });
    Label1->setBuddy(sgList);
    // The view has followed the sort by now (it heard of it first): Enter must open the film
    // the user sees marked, so the current one is shown, wherever the sort took it.
    connect(model_, &QAbstractItemModel::layoutChanged, this, [this] { showCurrent(); });

    btGo = new QPushButton(QStringLiteral("&Перейти"), Panel1);
    btGo->setAccessibleName(QStringLiteral("Перейти"));
    btClose = new QPushButton(QStringLiteral("Закрыть"), Panel1);
    btClose->setAccessibleName(QStringLiteral("Закрыть"));
    btGo->setDefault(true);
    setTabOrder(sgList, btGo);
    setTabOrder(btGo, btClose);

    connect(btGo, &QPushButton::clicked, this, controls::guarded([this] { btGoClick(); }));
    connect(btClose, &QPushButton::clicked, this, controls::guarded([this] { btCloseClick(); }));
    // A double-click on a row makes it current first: it goes where Enter would.
    connect(sgList, &QTableView::doubleClicked, this, controls::guarded([this] { btGoClick(); }));

    layOutControls();
}

RecordListForm::~RecordListForm() = default;

void RecordListForm::addButton(QPushButton* button) {
    button->setParent(Panel1);
    // In the tab order after the table, before the buttons already there.
    setTabOrder(sgList, button);
    setTabOrder(button, ownButtons_.empty() ? btGo : ownButtons_.back());
    ownButtons_.push_back(button);
    layOutControls();
}

void RecordListForm::setSummary(const QString& text) {
    Label1->setText(text);
    Label1->setAccessibleName(text);
    Label1->adjustSize();
}

void RecordListForm::showRows(const std::vector<int>& rows, int current) {
    const QHeaderView* header = sgList->horizontalHeader();
    model_->load(records_, rows, header->sortIndicatorSection(), header->sortIndicatorOrder());
    sgList->verticalHeader()->setDefaultSectionSize(sgList->fontMetrics().height() + 4);
    btGo->setEnabled(!rows.empty());
    if (!rows.empty()) {
        sgList->setCurrentIndex(model_->index(std::clamp(current, 0, int(rows.size()) - 1), 0));
        showCurrent();
    }
}

int RecordListForm::currentRow() const {
    const QModelIndex current = sgList->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void RecordListForm::showCurrent() {
    const QModelIndex current = sgList->currentIndex();
    if (!current.isValid())
        return;
    sgList->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
    sgList->scrollTo(current);
}

void RecordListForm::showSortMenu(QPoint at) {
    QHeaderView* header = sgList->horizontalHeader();
    QMenu menu(this);
    // The two orders have their letters first; the columns take the first free ones.
    QString taken = QStringLiteral("ву");
    auto* columns = new QActionGroup(&menu);
    for (int c = 0; c < model_->columnCount(); ++c) {
        QAction* item = menu.addAction(withAccessKey(
            model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), taken));
        item->setCheckable(true);
        item->setChecked(c == header->sortIndicatorSection());
        item->setData(c);
        columns->addAction(item);
    }
    menu.addSeparator();
    auto* orders = new QActionGroup(&menu);
    QAction* ascending = menu.addAction(QStringLiteral("По &возрастанию"));
    QAction* descending = menu.addAction(QStringLiteral("По &убыванию"));
    for (QAction* item : {ascending, descending}) {
        item->setCheckable(true);
        orders->addAction(item);
    }
    (header->sortIndicatorOrder() == Qt::AscendingOrder ? ascending : descending)->setChecked(true);

    const QAction* chosen = menu.exec(at);
    if (!chosen)
        return;
    int column = header->sortIndicatorSection();
    Qt::SortOrder order = header->sortIndicatorOrder();
    if (chosen == ascending || chosen == descending) {
        order = chosen == ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    } else if (chosen->data().toInt() != column) {
        // Another column sorts in the order its header's first click gives.
        column = chosen->data().toInt();
        order = Qt::SortOrder(
            model_->headerData(column, Qt::Horizontal, Qt::InitialSortOrderRole).toInt());
    }
    // The table sorts as after a click on the header, the current film kept.
    header->setSortIndicator(column, order);
}

void RecordListForm::layOutControls() {
    // A desktop font larger than the design's grows the buttons and the line above the
    // table; the table keeps its size below them.
    const int labelHeight = std::max(13, Label1->sizeHint().height());
    QSize caption = btGo->sizeHint().expandedTo(btClose->sizeHint());
    for (const QPushButton* b : ownButtons_)
        caption = caption.expandedTo(b->sizeHint());
    const QSize button = kGoBox.size().expandedTo(caption);
    const int tableTop = kTableBox.top() + (labelHeight - 13);
    Label1->move(kLabel1Place);
    Label1->adjustSize();
    sgList->setGeometry(QRect(QPoint(kTableBox.left(), tableTop), kTableBox.size()));
    const int buttonsTop = tableTop + kTableBox.height() + (kGoBox.top() - kTableBox.bottom() - 1);
    const int right = kTableBox.left() + kTableBox.width();
    const int gap = kCloseBox.left() - (kGoBox.left() + kGoBox.width());
    btClose->setGeometry(QRect(QPoint(right - button.width(), buttonsTop), button));
    btGo->setGeometry(QRect(QPoint(btClose->x() - gap - button.width(), buttonsTop), button));
    QPushButton* leftOf = btGo;
    for (QPushButton* b : ownButtons_) {
        b->setGeometry(QRect(QPoint(leftOf->x() - gap - button.width(), buttonsTop), button));
        leftOf = b;
    }
    const QSize client(kClientSize.width(),
                       buttonsTop + button.height() + (kClientSize.height() - kGoBox.bottom() - 1));
    Panel1->setGeometry(QRect(QPoint(0, 0), client));
    setFixedSize(client);
}

void RecordListForm::showEvent(QShowEvent* event) {
    controls::Form::showEvent(event);
    // Every opening starts in the table.
    if (!event->spontaneous())
        sgList->setFocus();
}

void RecordListForm::btGoClick() {
    const QModelIndex current = sgList->currentIndex();
    if (!current.isValid())
        return;
    chosenRow_ = model_->recordRow(current.row());
    done(QDialog::Accepted);
}

void RecordListForm::btCloseClick() {
    done(QDialog::Rejected);
}

QWidget* RecordListForm::firstFocus() const {
    return sgList;
}
