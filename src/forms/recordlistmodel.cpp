#include "forms/recordlistmodel.h"

#include <QLocale>
#include <algorithm>
#include <numeric>

#include "regional/dategiven.h"
#include "regional/regional.h"

namespace {

// A date as its cell shows it. A date never given is stored as the date field leaves it,
// its separators between blank positions (trimmed at loading): the cell stays empty.
QString dateCell(const QString& stored) {
    const bool given =
        std::any_of(stored.cbegin(), stored.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    return given ? stored : QString();
}

} // namespace

RecordListModel::RecordListModel(std::span<const Column> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns), collator_(QLocale::system()) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

int RecordListModel::columnOf(int field) const {
    for (std::size_t c = 0; c < columns_.size(); ++c)
        if (columns_[c].field == field)
            return int(c);
    return -1;
}

void RecordListModel::load(const catalog::RecordStore& store, const std::vector<int>& rows,
                           int sortColumn, Qt::SortOrder order) {
    beginResetModel();
    entries_.clear();
    entries_.reserve(rows.size());
    const bool dates = std::any_of(columns_.begin(), columns_.end(), [](const Column& c) {
        return c.sortBy == SortBy::Date || c.field == kDaysSinceGiven;
    });
    const QString format = regional::shortDateFormat();
    const QChar separator = regional::dateSeparator();
    const QDate today = QDate::currentDate();
    for (const int r : rows) {
        Entry e;
        e.row = r;
        if (dates) {
            e.date = regional::readDateGiven(
                regional::fromCp1251(store.field(r, catalog::colDatOut)), format, separator);
            if (e.date)
                e.days = e.date->daysTo(today);
        }
        e.cells.reserve(columns_.size());
        for (const Column& c : columns_) {
            if (c.field == kDaysSinceGiven)
                e.cells.push_back(e.days ? QString::number(*e.days) : QString());
            else if (c.sortBy == SortBy::Date)
                e.cells.push_back(dateCell(regional::fromCp1251(store.field(r, c.field))));
            else
                e.cells.push_back(regional::fromCp1251(store.field(r, c.field)));
        }
        entries_.push_back(std::move(e));
    }
    order_.resize(entries_.size());
    std::iota(order_.begin(), order_.end(), 0);
    if (sortColumn >= 0 && sortColumn < columnCount())
        arrange(sortColumn, order);
    endResetModel();
}

int RecordListModel::recordRow(int modelRow) const {
    return modelRow >= 0 && modelRow < rowCount() ? entries_[order_[modelRow]].row : 0;
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(order_.size());
}

int RecordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Entry& e = entries_[order_[index.row()]];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return e.cells[index.column()];
    case Qt::TextAlignmentRole: return QVariant(columns_[index.column()].alignment);
    default: return {};
    }
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return section >= 0 && section < columnCount() ? QString::fromUtf16(columns_[section].title)
                                                       : QVariant();
    // A column clicked for the first time sorts from the top: A to Я, oldest first, the
    // most days first.
    if (role == Qt::InitialSortOrderRole)
        return section >= 0 && section < columnCount() && columns_[section].sortBy == SortBy::Days
                   ? int(Qt::DescendingOrder)
                   : int(Qt::AscendingOrder);
    return {};
}

Qt::ItemFlags RecordListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void RecordListModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount())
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

namespace {

// Windows orders Latin names before Cyrillic ones in every language, the Russian order of
// ICU (Qt's collator on Linux) the other way round: names that start with a Cyrillic letter
// go after the others, so that the list reads the same on both systems.
bool startsCyrillic(const QString& text) {
    return !text.isEmpty() && text.front().script() == QChar::Script_Cyrillic;
}

} // namespace

void RecordListModel::arrange(int column, Qt::SortOrder order) {
    const SortBy sortBy = columns_[column].sortBy;
    // Texts are compared by the collator itself, as the actor list compares them: its sort
    // keys do not order as its comparisons do on every system (on Windows they left names
    // of one person in no stable order and mixed Latin with Cyrillic), and a few thousand
    // names sort quickly enough either way.
    const auto before = [&](int a, int b) -> bool {
        const Entry& x = entries_[a];
        const Entry& y = entries_[b];
        switch (sortBy) {
        case SortBy::Text:
            if (startsCyrillic(x.cells[column]) != startsCyrillic(y.cells[column]))
                return startsCyrillic(y.cells[column]);
            if (const int c = collator_.compare(x.cells[column], y.cells[column]); c != 0)
                return c < 0;
            break;
        case SortBy::Date:
            // As in the days' column: rows with no date stay at the bottom either way.
            if (x.date.has_value() != y.date.has_value())
                return x.date.has_value() != (order == Qt::DescendingOrder);
            if (x.date && *x.date != *y.date)
                return *x.date < *y.date;
            if (!x.date) {
                if (const int c = x.cells[column].compare(y.cells[column]); c != 0)
                    return c < 0;
            }
            break;
        case SortBy::Days:
            // Empty cells stay at the bottom either way: the longest-lent disks at the top
            // are what this column is clicked for.
            if (x.days.has_value() != y.days.has_value())
                return x.days.has_value() != (order == Qt::DescendingOrder);
            if (x.days && *x.days != *y.days)
                return *x.days < *y.days;
            break;
        case SortBy::Number: break;
        }
        return x.row < y.row;
    };
    // Descending is the exact reverse of ascending, ties included (rows with no date aside).
    if (order == Qt::AscendingOrder)
        std::sort(order_.begin(), order_.end(), before);
    else
        std::sort(order_.begin(), order_.end(), [&](int a, int b) { return before(b, a); });
}
