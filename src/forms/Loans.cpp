#include "forms/Loans.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <algorithm>
#include <vector>

#include "controls/application.h"
#include "forms/lentlistmodel.h"

namespace {

// The window as it was designed, in pixels: the client area and its controls' boxes.
constexpr QSize kClientSize{561, 345};
constexpr QPoint kLabel1Place{8, 10};
constexpr QRect kTableBox{8, 28, 545, 273};
constexpr QRect kGoBox{376, 312, 81, 25};
constexpr QRect kCloseBox{472, 312, 81, 25};

} // namespace

TfmLoans::TfmLoans(const catalog::RecordStore& records, QWidget* parent)
    : controls::Form(parent), records_(records) {
    setWindowTitle(QStringLiteral("Отданные диски"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);

    Label1 = new QLabel(Panel1);
    Label1->setTextFormat(Qt::PlainText);

    model_ = new LentListModel(this);
    sgLent = new QTableView(Panel1);
    sgLent->setModel(model_);
    sgLent->setAccessibleName(QStringLiteral("Отданные диски"));
    sgLent->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgLent->setSelectionMode(QAbstractItemView::SingleSelection);
    sgLent->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgLent->setTabKeyNavigation(false);
    sgLent->setWordWrap(false);
    sgLent->verticalHeader()->hide();
    // Rows of the form font's height, without measuring every row's text.
    sgLent->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgLent->horizontalHeader()->setHighlightSections(false);
    sgLent->horizontalHeader()->setSectionsClickable(true);
    sgLent->setSortingEnabled(true);
    sgLent->horizontalHeader()->setSortIndicator(LentListModel::givenToColumn(), Qt::AscendingOrder);
    for (int c = 0; c < model_->columnCount(); ++c)
        sgLent->horizontalHeader()->resizeSection(c, LentListModel::kColumns[c].width);
    sgLent->horizontalHeader()->setStretchLastSection(true);
    Label1->setBuddy(sgLent);

    btGo = new QPushButton(QStringLiteral("&Перейти"), Panel1);
    btClose = new QPushButton(QStringLiteral("Закрыть"), Panel1);
    btGo->setDefault(true);
    setTabOrder(sgLent, btGo);
    setTabOrder(btGo, btClose);

    connect(btGo, &QPushButton::clicked, this, controls::guarded([this] { btGoClick(); }));
    connect(btClose, &QPushButton::clicked, this, controls::guarded([this] { btCloseClick(); }));
    // A double-click on a row makes it current first: it goes where Enter would.
    connect(sgLent, &QTableView::doubleClicked, this, controls::guarded([this] { btGoClick(); }));

    layOutControls();
}

TfmLoans::~TfmLoans() = default;

QString TfmLoans::summaryText(const catalog::LentSummary& summary) {
    if (summary.films == 0)
        return QStringLiteral("Отдано фильмов: 0.");
    return QStringLiteral("Отдано фильмов: %1, дисков: %2, людям: %3.")
        .arg(summary.films)
        .arg(summary.disks)
        .arg(summary.people);
}

void TfmLoans::refresh() {
    chosenRow_ = 0;
    const std::vector<int> rows = catalog::lentRows(records_);
    Label1->setText(summaryText(catalog::summarizeLent(records_, rows)));
    Label1->setAccessibleName(Label1->text());
    Label1->adjustSize();
    sgLent->horizontalHeader()->setSortIndicator(LentListModel::givenToColumn(), Qt::AscendingOrder);
    model_->load(records_, rows);
    sgLent->verticalHeader()->setDefaultSectionSize(sgLent->fontMetrics().height() + 4);
    btGo->setEnabled(!rows.empty());
    if (!rows.empty()) {
        sgLent->setCurrentIndex(model_->index(0, 0));
        sgLent->scrollToTop();
    }
}

void TfmLoans::layOutControls() {
    // A desktop font larger than the design's grows the buttons and the line above the
    // table; the table keeps its size below them.
    const int labelHeight = std::max(13, Label1->sizeHint().height());
    const QSize caption = btGo->sizeHint().expandedTo(btClose->sizeHint());
    const QSize button = kGoBox.size().expandedTo(caption);
    const int tableTop = kTableBox.top() + (labelHeight - 13);
    Label1->move(kLabel1Place);
    Label1->adjustSize();
    sgLent->setGeometry(QRect(QPoint(kTableBox.left(), tableTop), kTableBox.size()));
    const int buttonsTop = tableTop + kTableBox.height() + (kGoBox.top() - kTableBox.bottom() - 1);
    const int right = kTableBox.left() + kTableBox.width();
    btClose->setGeometry(QRect(QPoint(right - button.width(), buttonsTop), button));
    const int gap = kCloseBox.left() - (kGoBox.left() + kGoBox.width());
    btGo->setGeometry(QRect(QPoint(btClose->x() - gap - button.width(), buttonsTop), button));
    const QSize client(kClientSize.width(),
                       buttonsTop + button.height() + (kClientSize.height() - kGoBox.bottom() - 1));
    Panel1->setGeometry(QRect(QPoint(0, 0), client));
    setFixedSize(client);
}

void TfmLoans::showEvent(QShowEvent* event) {
    controls::Form::showEvent(event);
    // Every opening starts in the table, on its first row.
    if (!event->spontaneous())
        sgLent->setFocus();
}

void TfmLoans::btGoClick() {
    const QModelIndex current = sgLent->currentIndex();
    if (!current.isValid())
        return;
    chosenRow_ = model_->recordRow(current.row());
    done(QDialog::Accepted);
}

void TfmLoans::btCloseClick() {
    done(QDialog::Rejected);
}

QWidget* TfmLoans::firstFocus() const {
    return sgLent;
}
