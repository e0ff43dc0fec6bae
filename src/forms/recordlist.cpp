#include "forms/recordlist.h"

#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <algorithm>

#include "controls/application.h"

namespace {

// The window as it was designed, in pixels: the client area and its controls' boxes.
constexpr QSize kClientSize{561, 345};
constexpr QPoint kLabel1Place{8, 10};
constexpr QRect kTableBox{8, 28, 545, 273};
constexpr QRect kGoBox{376, 312, 81, 25};
constexpr QRect kCloseBox{472, 312, 81, 25};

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
    sgList = new QTableView(Panel1);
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
