/*
 * Serves one record store to Qt views in two shapes, converting between catalog rows and model
 * rows on the way. Reads map the model row with catalogRow() and decode the store's CP1251 text at
 * each call, so nothing here can go stale. Changes travel the other way: Observers maps catalog
 * rows with modelRow() for each model and raises Qt's signals. Each begin call must come before
 * the store changes and its end call after, because views rely on the old row count until then.
 */
#include "forms/catalogmodel.h"

#include "regional/regional.h"

// The store is held by reference and must outlive the model.
CatalogModel::CatalogModel(const catalog::RecordStore& store, Kind kind, QObject* parent)
    : QAbstractTableModel(parent), store_(store), kind_(kind) {}

int CatalogModel::modelRow(int catalogRow) const {
    // For the film list, catalog row 5 is model row 4, and header row 0 becomes -1, which is no
    // valid row, so callers deal with it first.
    return kind_ == Kind::FilmList ? catalogRow - 1 : catalogRow;
}

int CatalogModel::catalogRow(int modelRow) const {
    return kind_ == Kind::FilmList ? modelRow + 1 : modelRow;
}

int CatalogModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    // A store holding just its header row gives an empty film list.
    return kind_ == Kind::FilmList ? store_.rowCount() - 1 : store_.rowCount();
}

int CatalogModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return kind_ == Kind::FilmList ? 2 : catalog::kColumnCount;
}

QVariant CatalogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const int row = catalogRow(index.row());
    if (kind_ == Kind::FilmList)
        return regional::fromCp1251(store_.filmCell(row, index.column()));
    return regional::fromCp1251(store_.row(row)[index.column()]);
}

QVariant CatalogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The record table gets Qt's default headers, numbered from 1.
    if (kind_ != Kind::FilmList || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return regional::fromCp1251(store_.filmCell(0, section));
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter); // the header texts carry their own indent
    return {};
}

Qt::ItemFlags CatalogModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The number column is fixed: it shows, but can never become current.
    if (kind_ == Kind::FilmList && index.column() == 0)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void CatalogModel::Observers::beginReset() {
    for (auto* m : models_)
        m->beginResetModel();
}

void CatalogModel::Observers::endReset() {
    for (auto* m : models_)
        m->endResetModel();
}

void CatalogModel::Observers::beginInsertRows(int first, int last) {
    for (auto* m : models_)
        m->beginInsertRows({}, m->modelRow(first), m->modelRow(last));
}

void CatalogModel::Observers::endInsertRows() {
    for (auto* m : models_)
        m->endInsertRows();
}

void CatalogModel::Observers::beginRemoveRows(int first, int last) {
    for (auto* m : models_)
        m->beginRemoveRows({}, m->modelRow(first), m->modelRow(last));
}

void CatalogModel::Observers::endRemoveRows() {
    for (auto* m : models_)
        m->endRemoveRows();
}

void CatalogModel::Observers::rowsChanged(int first, int last) {
    for (auto* m : models_) {
        int from = first;
        if (m->kind_ == Kind::FilmList && from == 0) {
            emit m->headerDataChanged(Qt::Horizontal, 0, 1);
            if (last == 0)
                continue;
            // A change of rows 0 to 3 signals the header, then model rows 0 to 2; for row 0 alone
            // the range would end at -1, hence the skip above.
            from = 1;
        }
        emit m->dataChanged(m->index(m->modelRow(from), 0),
                            m->index(m->modelRow(last), m->columnCount() - 1));
    }
}
