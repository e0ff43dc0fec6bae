#include "forms/Loans.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QDate>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

#include "controls/application.h"
#include "regional/regional.h"

namespace {

using regional::fromCp1251;

enum LentColumn { lcNum, lcName, lcOut, lcDate, kLentColumns };

// A date given as the user's short date format reads it: day, month and year in the
// format's order between its separators, blanks in unfilled positions, a two-digit year
// within the eighty years before and the twenty after this one. Anything else is no date.
std::optional<QDate> readDateGiven(const QString& stored, const QString& format, QChar separator) {
    const QStringList parts = stored.split(separator);
    if (parts.size() != 3)
        return std::nullopt;
    const qsizetype dayAt = format.indexOf(QLatin1Char('d'));
    const qsizetype monthAt = format.indexOf(QLatin1Char('M'));
    const qsizetype yearAt = format.indexOf(QLatin1Char('y'));
    if (dayAt < 0 || monthAt < 0 || yearAt < 0)
        return std::nullopt;
    // Which part is which: their order in the format.
    const auto place = [&](qsizetype at) {
        return int(at > dayAt) + int(at > monthAt) + int(at > yearAt);
    };
    int values[3] = {};
    qsizetype yearDigits = 0;
    for (int i = 0; i < 3; ++i) {
        const QString part = parts[i].trimmed();
        if (part.isEmpty() || part.size() > 4)
            return std::nullopt;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        values[i] = part.toInt();
        if (i == place(yearAt))
            yearDigits = part.size();
    }
    const int day = values[place(dayAt)];
    const int month = values[place(monthAt)];
    int year = values[place(yearAt)];
    if (yearDigits <= 2) {
        const int thisYear = QDate::currentDate().year();
        year += thisYear / 100 * 100;
        if (year > thisYear + 20)
            year -= 100;
    }
    const QDate date(year, month, day);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

} // namespace

// The lent records as the table shows them, in the order of the column sorted by.
class LentListModel : public QAbstractTableModel {
public:
    explicit LentListModel(QObject* parent) : QAbstractTableModel(parent) {
        collator_.setCaseSensitivity(Qt::CaseInsensitive);
    }

    void load(const catalog::RecordStore& store, const std::vector<int>& rows) {
        beginResetModel();
        entries_.clear();
        entries_.reserve(rows.size());
        const QString format = regional::shortDateFormat();
        const QChar separator = regional::dateSeparator();
        for (const int r : rows) {
            Entry e;
            e.row = r;
            e.cells[lcNum] = fromCp1251(store.field(r, catalog::colNum));
            e.cells[lcName] = fromCp1251(store.field(r, catalog::colName));
            e.cells[lcOut] = fromCp1251(store.field(r, catalog::colOut));
            e.cells[lcDate] = fromCp1251(store.field(r, catalog::colDatOut));
            e.date = readDateGiven(e.cells[lcDate], format, separator);
            entries_.push_back(std::move(e));
        }
        nameKeys_.clear();
        outKeys_.clear();
        order_.resize(entries_.size());
        std::iota(order_.begin(), order_.end(), 0);
        arrange(lcOut, Qt::AscendingOrder);
        endResetModel();
    }

    int recordRow(int modelRow) const {
        return modelRow >= 0 && modelRow < rowCount() ? entries_[order_[modelRow]].row : 0;
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(order_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : kLentColumns;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const Entry& e = entries_[order_[index.row()]];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return e.cells[index.column()];
        case Qt::TextAlignmentRole:
            return index.column() == lcNum ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                           : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal)
            return {};
        static const QString titles[kLentColumns] = {
            QStringLiteral("№"), QStringLiteral("Название фильма"), QStringLiteral("Кому"),
            QStringLiteral("Дата")};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return section >= 0 && section < kLentColumns ? titles[section] : QVariant();
        // A column clicked for the first time sorts from the top: A to Я, oldest first.
        if (role == Qt::InitialSortOrderRole)
            return int(Qt::AscendingOrder);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    void sort(int column, Qt::SortOrder order) override {
        if (column < 0 || column >= kLentColumns)
            return;
        // The current row stays on its record, wherever the sort takes it.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        std::vector<int> entryOf;
        entryOf.reserve(before.size());
        for (const QModelIndex& index : before)
            entryOf.push_back(order_[index.row()]);
        arrange(column, order);
        std::vector<int> placeOf(order_.size());
        for (std::size_t i = 0; i < order_.size(); ++i)
            placeOf[order_[i]] = int(i);
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            after << index(placeOf[entryOf[i]], before[i].column());
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

private:
    struct Entry {
        int row = 0;
        QString cells[kLentColumns];
        std::optional<QDate> date;
    };

    // Sort keys make a few thousand names quick to sort: comparing two keys compares bytes,
    // where the collator would study both texts again at every comparison.
    const std::vector<QCollatorSortKey>& keysOf(int column) {
        std::vector<QCollatorSortKey>& keys = column == lcName ? nameKeys_ : outKeys_;
        if (keys.empty()) {
            keys.reserve(entries_.size());
            for (const Entry& e : entries_)
                keys.push_back(collator_.sortKey(e.cells[column]));
        }
        return keys;
    }

    // Orders the rows by the column, ties by record number; descending is the exact reverse.
    void arrange(int column, Qt::SortOrder order) {
        const auto before = [&](int a, int b) -> bool {
            const Entry& x = entries_[a];
            const Entry& y = entries_[b];
            switch (column) {
            case lcName:
            case lcOut: {
                const auto& keys = keysOf(column);
                const int c = keys[a].compare(keys[b]);
                if (c != 0)
                    return c < 0;
                break;
            }
            case lcDate:
                // Dates first, in their order; texts that read as no date after them.
                if (x.date.has_value() != y.date.has_value())
                    return x.date.has_value();
                if (x.date && *x.date != *y.date)
                    return *x.date < *y.date;
                if (!x.date) {
                    const int c = x.cells[lcDate].compare(y.cells[lcDate]);
                    if (c != 0)
                        return c < 0;
                }
                break;
            default: break;
            }
            return x.row < y.row;
        };
        if (column == lcName || column == lcOut)
            keysOf(column);
        if (order == Qt::AscendingOrder)
            std::sort(order_.begin(), order_.end(), before);
        else
            std::sort(order_.begin(), order_.end(), [&](int a, int b) { return before(b, a); });
    }

    QCollator collator_{QLocale::system()};
    std::vector<Entry> entries_;
    std::vector<int> order_; // the entry shown in each row
    std::vector<QCollatorSortKey> nameKeys_, outKeys_;
};

namespace {

// The window as it was designed, in pixels: the client area and its controls' boxes.
constexpr QSize kClientSize{561, 345};
constexpr QPoint kLabel1Place{8, 10};
constexpr QRect kTableBox{8, 28, 545, 273};
constexpr QRect kGoBox{376, 312, 81, 25};
constexpr QRect kCloseBox{472, 312, 81, 25};
// The columns' widths: a number, the film's name, the name of a person, a date.
constexpr int kColumnWidths[kLentColumns] = {40, 246, 160, 70};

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
    sgLent->horizontalHeader()->setSortIndicator(lcOut, Qt::AscendingOrder);
    for (int c = 0; c < kLentColumns; ++c)
        sgLent->horizontalHeader()->resizeSection(c, kColumnWidths[c]);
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
    sgLent->horizontalHeader()->setSortIndicator(lcOut, Qt::AscendingOrder);
    model_->load(records_, rows);
    sgLent->verticalHeader()->setDefaultSectionSize(sgLent->fontMetrics().height() + 4);
    btGo->setEnabled(!rows.empty());
    if (!rows.empty()) {
        sgLent->setCurrentIndex(model_->index(0, lcNum));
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
