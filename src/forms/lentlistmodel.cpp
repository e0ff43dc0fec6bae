#include "forms/lentlistmodel.h"

#include <QLocale>
#include <algorithm>
#include <numeric>

#include "regional/dategiven.h"
#include "regional/regional.h"

const std::array<LentListModel::Column, 4> LentListModel::kColumns{{
    {u"№", catalog::colNum, 40, SortBy::Number, Qt::AlignRight | Qt::AlignVCenter},
    {u"Название фильма", catalog::colName, 246, SortBy::Text, Qt::AlignLeft | Qt::AlignVCenter},
    {u"Кому", catalog::colOut, 160, SortBy::Text, Qt::AlignLeft | Qt::AlignVCenter},
    {u"Дата", catalog::colDatOut, 70, SortBy::Date, Qt::AlignLeft | Qt::AlignVCenter},
}};

int LentListModel::givenToColumn() {
    for (std::size_t c = 0; c < kColumns.size(); ++c)
        if (kColumns[c].field == catalog::colOut)
            return int(c);
    return 0;
}

LentListModel::LentListModel(QObject* parent)
    : QAbstractTableModel(parent), collator_(QLocale::system()) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

void LentListModel::load(const catalog::RecordStore& store, const std::vector<int>& rows) {
    beginResetModel();
    entries_.clear();
    entries_.reserve(rows.size());
    const QString format = regional::shortDateFormat();
    const QChar separator = regional::dateSeparator();
    for (const int r : rows) {
        Entry e;
        e.row = r;
        for (std::size_t c = 0; c < kColumns.size(); ++c)
            e.cells[c] = regional::fromCp1251(store.field(r, kColumns[c].field));
        e.date = regional::readDateGiven(regional::fromCp1251(store.field(r, catalog::colDatOut)),
                                         format, separator);
        entries_.push_back(std::move(e));
    }
    order_.resize(entries_.size());
    std::iota(order_.begin(), order_.end(), 0);
    arrange(givenToColumn(), Qt::AscendingOrder);
    endResetModel();
}

int LentListModel::recordRow(int modelRow) const {
    return modelRow >= 0 && modelRow < rowCount() ? entries_[order_[modelRow]].row : 0;
}

int LentListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(order_.size());
}

int LentListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(kColumns.size());
}

QVariant LentListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Entry& e = entries_[order_[index.row()]];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return e.cells[index.column()];
    case Qt::TextAlignmentRole: return QVariant(kColumns[index.column()].alignment);
    default: return {};
    }
}

QVariant LentListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return section >= 0 && section < columnCount() ? QString::fromUtf16(kColumns[section].title)
                                                       : QVariant();
    // A column clicked for the first time sorts from the top: A to Я, oldest first.
    if (role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder);
    return {};
}

Qt::ItemFlags LentListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void LentListModel::sort(int column, Qt::SortOrder order) {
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

void LentListModel::arrange(int column, Qt::SortOrder order) {
    const SortBy sortBy = kColumns[column].sortBy;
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
            if (x.date.has_value() != y.date.has_value())
                return x.date.has_value();
            if (x.date && *x.date != *y.date)
                return *x.date < *y.date;
            if (!x.date) {
                if (const int c = x.cells[column].compare(y.cells[column]); c != 0)
                    return c < 0;
            }
            break;
        case SortBy::Number: break;
        }
        return x.row < y.row;
    };
    // Descending is the exact reverse of ascending, ties included.
    if (order == Qt::AscendingOrder)
        std::sort(order_.begin(), order_.end(), before);
    else
        std::sort(order_.begin(), order_.end(), [&](int a, int b) { return before(b, a); });
}
